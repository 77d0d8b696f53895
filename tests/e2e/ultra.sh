#!/bin/sh
# The tool-window build under a window manager: a utility window kept out
# of the task bar, with the caption " " while the title-bar display is off and
# the playback caption while it is on.
#   ultra.sh ULTRA_PLAYER MOVIE
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/player_lib.sh"
vdn_require_x
vdn_start_x --wm || exit 1

program=$(vdn_program_folder "$1") || vdn_fail "no program folder"
player="$program/$(basename "$1")"
movie="$VDN_TMP/demo.swf"
cp "$2" "$movie"
ini="$program/vdnset.ini"

printf '[Veldorine 3]\r\nNotPlayInfoDisplay=1\r\n' >"$ini"
"$player" "$movie" 2>"$VDN_TMP/quiet.log" &
pid=$!
vdn_track $pid
window=$(vdn_window_of $pid '^ $' 20) || vdn_fail "no window captioned ' '"
type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE | sed 's/.*= //')
case "$type" in
_NET_WM_WINDOW_TYPE_UTILITY*) ;;
*) vdn_fail "window type $type" ;;
esac
case "$(xprop -id "$window" _NET_WM_STATE)" in
*_NET_WM_STATE_SKIP_TASKBAR*) ;;
*) vdn_fail "the tool window would have a task-bar entry" ;;
esac
case "$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)" in
*_NET_WM_ACTION_CLOSE*) ;;
*) vdn_fail "the tool window cannot be closed" ;;
esac
set -- $(vdn_outer_geometry "$window")
[ "$3 $4" = "453 360" ] || vdn_fail "the tool window is $3 x $4"
sleep 1
[ "$(vdn_caption "$window")" = " " ] || vdn_fail "the caption became '$(vdn_caption "$window")'"
kill $pid

printf '[Veldorine 3]\r\n' >"$ini"
"$player" "$movie" 2>"$VDN_TMP/playing.log" &
vdn_track $!
vdn_window_of $! '^demo\.swf \[[0-9]+/120\]$' 20 >/dev/null || vdn_fail "no playback caption"

echo "PASS"
