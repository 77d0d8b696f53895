#!/bin/sh
# The full-screen player under a window manager: its window covers the
# screen above a normal window; Esc ends it and the resume record is written;
# in game mode, with the movie holding the keys, holding Esc ends it.
#   fullscreen.sh FULLSCREEN_PLAYER WINDOWED_PLAYER MOVIE
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/player_lib.sh"
vdn_require_x
vdn_start_x --wm || exit 1

program=$(vdn_program_folder "$1" "$2") || vdn_fail "no program folder"
full="$program/$(basename "$1")"
windowed="$program/$(basename "$2")"
movie=$3
ini="$program/vdnset.ini"
printf '[Veldorine 3]\r\nResumePlay=1\r\nNotPlayInfoDisplay=1\r\n' >"$ini"

"$windowed" "$movie" 2>"$VDN_TMP/windowed.log" &
vdn_track $!
normal=$(vdn_window_of $! '^Veldorine 3 SE$' 20) || vdn_fail "the normal window did not appear"

"$full" "$movie" 2>"$VDN_TMP/full.log" &
pid=$!
vdn_track $pid
window=$(vdn_window_of $pid '' 20) || vdn_fail "the full-screen window did not appear"
sleep 1
set -- $(xwininfo -root | sed -n 's/^ *Width: *//p; s/^ *Height: *//p')
[ "$(vdn_outer_geometry "$window")" = "0 0 $1 $2" ] ||
    vdn_fail "the full-screen window is at $(vdn_outer_geometry "$window"), the screen is $1 x $2"
case "$(xprop -id "$window" _NET_WM_STATE)" in
*_NET_WM_STATE_SKIP_TASKBAR*) ;;
*) vdn_fail "the full-screen window would have a task-bar entry" ;;
esac
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ',')
position() {
    index=0
    for id in $stacking; do
        [ $((id)) -eq $(($1)) ] && { echo $index; return; }
        index=$((index + 1))
    done
    echo -1
}
[ "$(position "$window")" -gt "$(position "$normal")" ] || vdn_fail "the full-screen window is not above: $stacking"

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Escape
vdn_wait_exit $pid 10
status=$?
[ $status -eq 0 ] || vdn_fail "Esc: the full-screen player ended with status $status"
[ "$(vdn_ini_value "$ini" FilePath)" = "file://$movie" ] || vdn_fail "resume record holds '$(vdn_ini_value "$ini" FilePath)'"
[ -n "$(vdn_ini_value "$ini" Position)" ] || vdn_fail "no resume position"

# Game mode: a click gives the movie the keys; a held Esc still leaves.
printf '[Veldorine 3]\r\nGameMode=1\r\n' >"$ini"
"$full" "$movie" 2>"$VDN_TMP/game.log" &
pid=$!
vdn_track $pid
window=$(vdn_window_of $pid '' 20) || vdn_fail "the game-mode window did not appear"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 200 200 click 1
sleep 0.3
xdotool keydown Escape
sleep 0.4
xdotool keyup Escape
vdn_wait_exit $pid 10
status=$?
[ $status -eq 0 ] || vdn_fail "a held Esc in game mode: the player ended with status $status"

echo "PASS"
