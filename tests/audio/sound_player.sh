#!/bin/sh
# A movie with sound in the windowed player: whether or not the machine has
# an audio device, the player keeps running, says at most once that sounds
# are not heard, and the script's sound ends on time (its onSoundComplete
# shows a red box about a second in).
#   sound_player.sh PLAYER SOUND_MOVIE_WRITER
set -u
e2e="$(dirname "$0")/../e2e"
. "$e2e/lib.sh"
. "$e2e/player_lib.sh"
vdn_require_x
command -v convert >/dev/null 2>&1 || { echo "SKIP: imagemagick is not installed" >&2; exit 77; }
vdn_start_x --wm || exit 1

program=$(vdn_program_folder "$1") || vdn_fail "no program folder"
player="$program/$(basename "$1")"
movie="$VDN_TMP/sound movie.swf"
"$2" "$movie" || vdn_fail "the sound movie was not written"

"$player" "$movie" 2>"$VDN_TMP/player.log" &
pid=$!
vdn_track $pid
window=$(vdn_window_of $pid 'sound movie\.swf' 20) || vdn_fail "no player window: $(cat "$VDN_TMP/player.log")"

red_pixels() {
    import -window "$window" "$VDN_TMP/shot.png" 2>/dev/null || { echo 0; return; }
    convert "$VDN_TMP/shot.png" -fuzz 20% -fill black +opaque red -fill white -opaque red -format '%[fx:int(mean*w*h)]' info:
}

[ "$(red_pixels)" -lt 100 ] || vdn_fail "the box shows before the sound has ended"
tries=0
while [ "$(red_pixels)" -lt 100 ]; do
    tries=$((tries + 1))
    [ $tries -le 40 ] || vdn_fail "the sound never ended: $(cat "$VDN_TMP/player.log")"
    sleep 0.25
done
kill -0 $pid 2>/dev/null || vdn_fail "the player is gone: $(cat "$VDN_TMP/player.log")"
silent=$(grep -c "sounds are not heard" "$VDN_TMP/player.log")
[ "$silent" -le 1 ] || vdn_fail "the missing device was reported $silent times"
echo "PASS"
