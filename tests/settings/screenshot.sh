#!/bin/sh
# Takes a picture of the settings window as a user sees it: the real program
# in a private X server with a window manager, with the settings file the
# caller gives (none: the defaults).
#   tests/settings/screenshot.sh BIN_FOLDER OUT.png [SETTINGS_FILE]
# BIN_FOLDER is the build's bin/, which holds Veldorine3set.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
vdn_require_x
command -v import >/dev/null 2>&1 || { echo "SKIP: import is not installed" >&2; exit 77; }

bin=$1
out=$2
vdn_start_x --wm || exit 1
# A program folder of its own, so that neither a settings file nor a lock
# of another run changes what the window shows.
mkdir -p "$VDN_TMP/bin"
cp "$bin/Veldorine3set" "$VDN_TMP/bin/"
[ $# -ge 3 ] && cp "$3" "$VDN_TMP/bin/vdnset.ini"
"$VDN_TMP/bin/Veldorine3set" &
vdn_track $!
vdn_wait_window "Veldorine 3 設定ツール" 10 >/dev/null || exit 1
sleep 1
import -window root -crop 600x600+0+0 "$out"
