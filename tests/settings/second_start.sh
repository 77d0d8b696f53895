#!/bin/sh
# A second settings tool started while one runs shows "already running" in
# a message box and ends when it is closed, without a window of its own and
# without touching the settings file; the first one stays as it was.
#   second_start.sh TOOL
set -u
tool=$1
. "$(dirname "$0")/../e2e/lib.sh"
vdn_require_x
vdn_start_x --wm || exit 1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

caption="Veldorine 3 設定ツール"
program="$VDN_TMP/program folder"
mkdir -p "$program"
cp "$tool" "$program/Veldorine3set"

# Every top-level window with the tool's caption and the process it belongs to.
windows_of() {
    pattern="^$(printf '%s' "$caption" | sed 's/[][\\.*^$(){}?+|]/\\&/g')\$"
    for window in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
        [ "$(xprop -id "$window" _NET_WM_PID 2>/dev/null | sed 's/.*= //')" = "$1" ] && echo "$window"
    done
}

"$program/Veldorine3set" 2>"$VDN_TMP/first.log" &
first=$!
vdn_track $first
vdn_wait_window "$caption" 20 >/dev/null || fail "the first tool's window did not appear"
first_window=$(windows_of $first)
[ -n "$first_window" ] || fail "no window of the first tool"

"$program/Veldorine3set" 2>"$VDN_TMP/second.log" &
second=$!
vdn_track $second
left=200
until [ -n "$(windows_of $second)" ]; do
    vdn_tick $left || fail "the second tool showed nothing"
    left=$((left - 1))
done
sleep 1
box=$(windows_of $second)
[ "$(echo "$box" | wc -l)" -eq 1 ] || fail "the second tool shows more than its message: $box"
# The box is a small dialog, not the settings window (311 x 310 pixels).
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "the second tool's window is no message box"

xdotool windowfocus --sync "$box" key Return
vdn_wait_exit $second 10
status=$?
[ $status -ne 124 ] || fail "the second tool did not end after its message"
[ $status -eq 0 ] || fail "the second tool ended with status $status"

kill -0 $first 2>/dev/null || fail "the first tool ended"
[ "$(windows_of $first)" = "$first_window" ] || fail "the first tool's window changed"
[ ! -e "$program/vdnset.ini" ] || fail "a settings file was written"
echo "PASS"
