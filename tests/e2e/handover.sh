#!/bin/sh
# Two windowed players with NotMultiStart and NotPlayInfoDisplay: the second
# one asks the first to close, the first runs its exit procedure (its resume
# record is written) and ends, and the second keeps the caption the first had.
#   handover.sh PLAYER MOVIE
set -u
player=$1
movie=$2
. "$(dirname "$0")/lib.sh"
vdn_require_x
vdn_start_x --wm || exit 1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The players keep their settings beside the program file, so each test
# run gets a program folder of its own.
program="$VDN_TMP/program folder"
mkdir -p "$program"
cp "$player" "$program/Veldorine3SE"
printf '[Veldorine 3]\r\nNotMultiStart=1\r\nNotPlayInfoDisplay=1\r\nResumePlay=1\r\n' >"$program/vdnset.ini"

"$program/Veldorine3SE" "$movie" 2>"$VDN_TMP/first.log" &
first=$!
vdn_track $first
first_window=$(vdn_wait_window "Veldorine 3 SE" 20) || fail "the first player's window did not appear"

"$program/Veldorine3SE" 2>"$VDN_TMP/second.log" &
second=$!
vdn_track $second

# The first player ends by itself, through its ordinary close.
vdn_wait_exit $first 10
status=$?
[ $status -ne 124 ] || fail "the first player did not close"
[ $status -eq 0 ] || fail "the first player ended with status $status"

second_window=$(vdn_wait_window "Veldorine 3 SE" 20) || fail "the second player's window did not appear"
[ "$second_window" != "$first_window" ] || fail "the first player's window is still there"
pid=$(xprop -id "$second_window" _NET_WM_PID | sed 's/.*= //')
[ "$pid" = "$second" ] || fail "the window captioned 'Veldorine 3 SE' belongs to process $pid, not $second"

# The caption stays: the second player shows no playback information.
sleep 1
caption=$(vdn_caption "$second_window")
[ "$caption" = "Veldorine 3 SE" ] || fail "the second player's caption became '$caption'"

# The first player's exit procedure wrote its resume record before the
# second one read it.
grep -q "^FilePath=file://$movie" "$program/vdnset.ini" ||
    fail "the first player's exit left no resume record: $(cat "$program/vdnset.ini")"
echo "PASS"
