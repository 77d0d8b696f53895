#!/bin/sh
# Game mode in the windowed player: once the movie has the keyboard, a held
# right arrow reaches its script (Key.isDown) and moves its box to the right.
#   game_mode.sh PLAYER ARROW_GAME_WRITER
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/player_lib.sh"
vdn_require_x
command -v convert >/dev/null 2>&1 || { echo "SKIP: imagemagick is not installed" >&2; exit 77; }
vdn_start_x --wm || exit 1

program=$(vdn_program_folder "$1") || vdn_fail "no program folder"
player="$program/$(basename "$1")"
movie="$VDN_TMP/arrow game.swf"
"$2" "$movie" || vdn_fail "the game movie was not written"
printf '[Veldorine 3]\r\nGameMode=1\r\n' >"$program/vdnset.ini"

"$player" "$movie" 2>"$VDN_TMP/player.log" &
pid=$!
vdn_track $pid
window=$(vdn_window_of $pid 'arrow game\.swf' 20) || vdn_fail "no player window: $(cat "$VDN_TMP/player.log")"

# The left edge of the red box in the window, in pixels.
box_left() {
    import -window "$window" "$VDN_TMP/shot.png" 2>/dev/null || return 1
    convert "$VDN_TMP/shot.png" -fuzz 20% -fill white +opaque red -format '%@' info: | sed 's/^[0-9]*x[0-9]*+\([0-9]*\)+.*/\1/'
}

# A click on the movie gives it the keyboard, as game mode lets it keep.
xdotool mousemove --window "$window" 240 300 click 1
sleep 0.5
before=$(box_left) || vdn_fail "no picture of the window"
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 0.3
after=$(box_left) || vdn_fail "no picture of the window"
[ -n "$before" ] && [ -n "$after" ] || vdn_fail "no red box in the picture ($before, $after)"
[ "$after" -ge $((before + 20)) ] || vdn_fail "the box stayed at $before (now $after): the movie did not see the key"
echo "PASS"
