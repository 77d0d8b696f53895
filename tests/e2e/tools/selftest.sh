#!/bin/sh
# The end-to-end tools on real windows, with and without a window manager:
# windows found by exact caption, captions read back, x11close closing
# exactly the one named and waiting for it.
#   selftest.sh X11CLOSE TEST_WINDOW
set -u
x11close=$1
test_window=$2
. "$(dirname "$0")/../lib.sh"
vdn_require_x

failures=0
check() {
    description=$1
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}

# A window named as Qt names its windows: WM_NAME and _NET_WM_NAME alike,
# unless $2 gives another WM_NAME.
open_window() {
    "$test_window" --net-name "$1" --wm-name "${2-$1}" >/dev/null &
    vdn_track $!
}

run() {
    mode=$1
    echo "== $mode"
    if [ "$mode" = jwm ]; then
        vdn_start_x --wm || { echo "FAILED: X server with jwm did not start"; return 1; }
    else
        vdn_start_x || { echo "FAILED: X server did not start"; return 1; }
    fi
    open_window 'Veldorine 3 SE '
    open_window 'veldorine 3 se'
    open_window 'Say "hi" \ bye'
    open_window 'Veldorine 3 SE'
    open_window 'Veldorine 3 SE' 'Veldorine 3 SE (old name)'

    window=$(vdn_wait_window 'Veldorine 3 SE' 5)
    check "window found by its exact caption" [ -n "$window" ]
    check "caption read back" [ "$(vdn_caption "$window")" = 'Veldorine 3 SE' ]
    quoted=$(vdn_wait_window 'Say "hi" \ bye' 5)
    check "caption with quotes and a backslash found and read back" \
        [ "$(vdn_caption "$quoted")" = 'Say "hi" \ bye' ]
    renamed=$(xdotool search --name '^Veldorine 3 SE \(old name\)$')
    check "the caption is _NET_WM_NAME where it differs from WM_NAME" \
        [ "$(vdn_caption "$renamed")" = 'Veldorine 3 SE' ]

    # Two windows bear the caption: one x11close for each.
    "$x11close" 'Veldorine 3 SE' && "$x11close" 'Veldorine 3 SE'
    check "x11close closes the windows and reports them gone" [ $? -eq 0 ]
    check "the windows are gone when x11close returns" vdn_wait_window_gone 'Veldorine 3 SE' 0
    "$x11close" 'Veldorine 3 SE' 2>/dev/null
    check "x11close reports a missing window" [ $? -eq 1 ]
    check "near misses are left open" vdn_wait_window 'Veldorine 3 SE ' 0
    check "letter case counts" vdn_wait_window 'veldorine 3 se' 0
    vdn_cleanup
}

run bare
run jwm
trap - EXIT
[ "$failures" -eq 0 ]
