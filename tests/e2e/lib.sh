# Shell functions for the end-to-end tests: a private X server, windows
# found by their exact caption, and cleaning up whatever was started.
# Source it from sh or bash:  . tests/e2e/lib.sh
#
#   vdn_start_x [--wm]        start Xvfb on a free display (and jwm); export DISPLAY,
#                             QT_QPA_PLATFORM=xcb and a runtime folder of the run's own
#   vdn_track PID             stop PID at exit too (a player started with &)
#   vdn_wait_window CAPTION [SECONDS]
#                             print the id of the window with exactly CAPTION
#   vdn_wait_window_gone CAPTION [SECONDS]
#   vdn_caption WINDOW        print the window's caption (_NET_WM_NAME, else WM_NAME)
#   vdn_wait_exit PID [SECONDS]
#                             wait for PID to end and return its status (124: timeout)
#   vdn_require_x             exit 77 (ctest's skip) when Xvfb or xdotool is missing
#
# Every function returns non-zero on failure or timeout; nothing exits
# except vdn_require_x. vdn_start_x installs an EXIT trap that stops every
# tracked process and removes the temporary folder.

VDN_PIDS=""
VDN_TMP=""

vdn_cleanup() {
    for vdn_pid in $VDN_PIDS; do
        kill "$vdn_pid" 2>/dev/null
    done
    for vdn_pid in $VDN_PIDS; do
        wait "$vdn_pid" 2>/dev/null
    done
    VDN_PIDS=""
    if [ -n "$VDN_TMP" ]; then
        rm -rf "$VDN_TMP"
        VDN_TMP=""
    fi
}

vdn_track() {
    VDN_PIDS="$1 $VDN_PIDS"
}

vdn_require_x() {
    for vdn_tool in Xvfb xdotool xprop; do
        if ! command -v "$vdn_tool" >/dev/null 2>&1; then
            echo "SKIP: $vdn_tool is not installed" >&2
            exit 77
        fi
    done
}

# Sleeps a tenth of a second; counts down $1 tenths, failing at zero.
vdn_tick() {
    sleep 0.1
    [ "$1" -gt 0 ]
}

vdn_start_x() {
    VDN_TMP=$(mktemp -d) || return 1
    trap vdn_cleanup EXIT
    trap 'exit 130' INT TERM
    # Xvfb picks a free display itself and writes its number once it
    # accepts connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$VDN_TMP/display" 2>"$VDN_TMP/xvfb.log" &
    vdn_track $!
    vdn_left=100
    while [ ! -s "$VDN_TMP/display" ]; do
        vdn_tick $vdn_left || { cat "$VDN_TMP/xvfb.log" >&2; return 1; }
        vdn_left=$((vdn_left - 1))
    done
    DISPLAY=":$(cat "$VDN_TMP/display")"
    export DISPLAY
    # The programs under test talk to this server and keep their instance
    # locks in a runtime folder of this run's own.
    mkdir -p "$VDN_TMP/runtime" && chmod 700 "$VDN_TMP/runtime" || return 1
    XDG_RUNTIME_DIR="$VDN_TMP/runtime"
    QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR QT_QPA_PLATFORM
    [ "${1-}" = "--wm" ] || return 0

    # jwm with an empty configuration: frames and EWMH hints, no tray.
    printf '<?xml version="1.0"?>\n<JWM></JWM>\n' >"$VDN_TMP/jwmrc"
    jwm -f "$VDN_TMP/jwmrc" 2>"$VDN_TMP/jwm.log" &
    vdn_track $!
    vdn_left=100
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        vdn_tick $vdn_left || { cat "$VDN_TMP/jwm.log" >&2; return 1; }
        vdn_left=$((vdn_left - 1))
    done
}

# xprop prints a text property as "NAME = "text"", with '"' and '\'
# escaped by a backslash.
vdn_caption() {
    for vdn_property in _NET_WM_NAME WM_NAME; do
        vdn_line=$(LC_ALL=C.UTF-8 xprop -id "$1" -notype "$vdn_property" 2>/dev/null) || return 1
        case "$vdn_line" in
        *' = "'*)
            printf '%s\n' "$vdn_line" | sed -e 's/^[^"]*"//' -e 's/"$//' -e 's/\\\(.\)/\1/g'
            return 0
            ;;
        esac
    done
    return 1
}

# The first window whose caption is exactly $1, or nothing. xdotool's
# search reads only WM_NAME, takes a regular expression and ignores letter
# case, so it only narrows the field to windows whose WM_NAME is like $1
# (Qt writes the same text into WM_NAME and _NET_WM_NAME); the caption
# itself is compared here.
vdn_find_window() {
    vdn_pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$(){}?+|]/\\&/g')\$"
    for vdn_window in $(xdotool search --name "$vdn_pattern" 2>/dev/null); do
        if [ "$(vdn_caption "$vdn_window")" = "$1" ]; then
            echo "$vdn_window"
            return 0
        fi
    done
    return 1
}

vdn_wait_window() {
    vdn_left=$((${2:-10} * 10))
    until vdn_find_window "$1"; do
        vdn_tick $vdn_left || return 1
        vdn_left=$((vdn_left - 1))
    done
}

vdn_wait_window_gone() {
    vdn_left=$((${2:-10} * 10))
    while vdn_find_window "$1" >/dev/null; do
        vdn_tick $vdn_left || return 1
        vdn_left=$((vdn_left - 1))
    done
}

vdn_wait_exit() {
    vdn_left=$((${2:-10} * 10))
    while kill -0 "$1" 2>/dev/null; do
        vdn_tick $vdn_left || return 124
        vdn_left=$((vdn_left - 1))
    done
    wait "$1"
}
