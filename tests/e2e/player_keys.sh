#!/bin/sh
# The windowed player driven from the keyboard under a window manager: Space
# stops and plays, Shift 4 5 J jumps to frame 45 as the caption shows, U opens
# the URL window under the main window, T starts the settings tool, Esc
# exits and writes the resume record, and a second start without a movie
# continues at that frame.
#   player_keys.sh PLAYER MOVIE
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/player_lib.sh"
vdn_require_x
vdn_start_x --wm || exit 1

program=$(vdn_program_folder "$1") || vdn_fail "no program folder"
player="$program/$(basename "$1")"
movie="$VDN_TMP/movies/demo movie.swf"
mkdir -p "$VDN_TMP/movies"
cp "$2" "$movie"
ini="$program/vdnset.ini"
printf '[Veldorine 3]\r\nResumePlay=1\r\n' >"$ini"

"$player" "$movie" 2>"$VDN_TMP/first.log" &
first=$!
vdn_track $first
window=$(vdn_window_of $first '^demo movie\.swf \[[0-9]+/120\]$' 20) || vdn_fail "no playback caption"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# Space stops: the frame stays; Space again plays: it moves on.
sleep 0.5
xdotool key space
sleep 0.3
stopped=$(vdn_frame_of "$window")
sleep 0.6
[ "$(vdn_frame_of "$window")" = "$stopped" ] || vdn_fail "Space did not stop the movie at $stopped"
xdotool key space
sleep 0.6
[ "$(vdn_frame_of "$window")" != "$stopped" ] || vdn_fail "Space did not play the movie again"

# The jump stops at the frame typed.
xdotool key shift 4 5 j
left=30
until [ "$(vdn_caption "$window")" = "demo movie.swf [45/120]" ]; do
    vdn_tick $left || vdn_fail "Shift 4 5 J: the caption reads '$(vdn_caption "$window")'"
    left=$((left - 1))
done

# The URL window: right under the main window, as wide as it.
xdotool key u
url=""
left=30
while [ -z "$url" ]; do
    for candidate in $(xdotool search --onlyvisible --pid $first 2>/dev/null); do
        [ "$candidate" = "$window" ] || url=$candidate
    done
    [ -n "$url" ] || vdn_tick $left || vdn_fail "U showed no URL window"
    left=$((left - 1))
done
sleep 0.5
set -- $(vdn_outer_geometry "$window")
main_x=$1 main_y=$2 main_w=$3 main_h=$4
set -- $(vdn_outer_geometry "$url")
[ "$1 $2 $3" = "$main_x $((main_y + main_h)) $main_w" ] ||
    vdn_fail "URL window at $*, main window at $main_x $main_y $main_w $main_h"

# Back in the main window the URL window goes away.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
left=30
while xdotool search --onlyvisible --pid $first 2>/dev/null | grep -qx "$url"; do
    vdn_tick $left || vdn_fail "the URL window stayed when the main window was activated"
    left=$((left - 1))
done

# T starts the settings tool from the player's own folder.
printf '#!/bin/sh\ntouch "%s"\n' "$VDN_TMP/settings tool started" >"$program/Veldorine3set"
chmod +x "$program/Veldorine3set"
xdotool key t
left=30
until [ -e "$VDN_TMP/settings tool started" ]; do
    vdn_tick $left || vdn_fail "T did not start the settings tool"
    left=$((left - 1))
done

xdotool key Escape
vdn_wait_exit $first 10
status=$?
[ $status -eq 0 ] || vdn_fail "Esc: the player ended with status $status"
[ "$(vdn_ini_value "$ini" FilePath)" = "file://$movie" ] || vdn_fail "resume record holds '$(vdn_ini_value "$ini" FilePath)'"
[ "$(vdn_ini_value "$ini" Position)" = 45 ] || vdn_fail "resume position is '$(vdn_ini_value "$ini" Position)'"

# Without a movie the next start goes on from frame 45 and plays.
"$player" 2>"$VDN_TMP/second.log" &
second=$!
vdn_track $second
window=$(vdn_window_of $second '^demo movie\.swf \[[0-9]+/120\]$' 20) || vdn_fail "the second start resumed nothing"
frame=$(vdn_frame_of "$window")
[ "$frame" -ge 45 ] && [ "$frame" -lt 100 ] || vdn_fail "the second start shows frame $frame"
sleep 0.5
[ "$(vdn_frame_of "$window")" -gt "$frame" ] || vdn_fail "the resumed movie does not play"

echo "PASS"
