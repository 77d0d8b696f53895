#!/bin/sh
# A button in the windowed player: the pointer over it shows its over state,
# a press its down state, as xdotool moves and clicks the real mouse.
#   button_click.sh PLAYER BUTTON_MOVIE_WRITER
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/player_lib.sh"
vdn_require_x
command -v convert >/dev/null 2>&1 || { echo "SKIP: imagemagick is not installed" >&2; exit 77; }
vdn_start_x --wm || exit 1

program=$(vdn_program_folder "$1") || vdn_fail "no program folder"
player="$program/$(basename "$1")"
movie="$VDN_TMP/button.swf"
"$2" "$movie" || vdn_fail "the button movie was not written"

"$player" "$movie" 2>"$VDN_TMP/player.log" &
pid=$!
vdn_track $pid
window=$(vdn_window_of $pid 'button\.swf' 20) || vdn_fail "no player window: $(cat "$VDN_TMP/player.log")"

# How many pixels of the window are near this colour.
pixels_of() {
    import -window "$window" "$VDN_TMP/shot.png" 2>/dev/null || return 1
    convert "$VDN_TMP/shot.png" -fuzz 20% -fill black +opaque "$1" -fill white -opaque "$1" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The button's colour once the window has settled: the one it shows most of.
button_colour() {
    sleep 0.5
    for colour in red lime blue; do
        count=$(pixels_of $colour) || return 1
        [ "$count" -gt 1000 ] && { echo $colour; return 0; }
    done
    echo none
}

geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
width=${geometry%x*}
height=${geometry#*x}
# Away from the button, then over its middle (the stage is centred).
xdotool mousemove --window "$window" 5 5
[ "$(button_colour)" = red ] || vdn_fail "the idle button is not red"
xdotool mousemove --window "$window" $((width / 2)) $((height / 2))
[ "$(button_colour)" = lime ] || vdn_fail "the button under the pointer is not green"
xdotool mousedown 1
[ "$(button_colour)" = blue ] || vdn_fail "the pressed button is not blue"
xdotool mouseup 1
[ "$(button_colour)" = lime ] || vdn_fail "the released button is not green again"
echo "PASS"
