#!/usr/bin/env bash
# The real program on a real X server, bare or under a window manager: the main window opens
# borderless, 470 x 302 and centred; a press on the bare background with the left or the right
# button drags it by the pointer's travel, and once the button is up the window stays put while the
# pointer moves on; the lit close glyph ends the process with status 0.
# Usage: WindowsOnXvfb.sh path/to/quorvalinth [openbox]
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")
program=$1
window_manager=${2:-}
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- ${log##*/}:"; tail -n 20 "$log"; }
    done
    echo "0 passed, 1 failed"
    exit 1
}
# Runs "$@" every tenth of a second until it succeeds, for at most 20 s: what the program does
# after an input shows up later on a busy machine, and only a test that fails waits that long.
eventually() {
    local deadline=$((SECONDS + 20))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
display_named() { [[ -s $work/display ]]; }
eventually display_named || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
export DISPLAY=":$(head -n1 "$work/display")"

if [[ -n $window_manager ]]; then
    # Its packaged defaults: a home of its own, so no user's settings count.
    HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
        "$window_manager" --sm-disable >"$work/window-manager.log" 2>&1 &
    wm_pid=$!
    manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    eventually manager_running || fail "$window_manager did not take the screen"
fi

# Loopback only: the suggested range must never reach a real network.
QUORVALINTH_LOCAL_ADDRESS=127.0.1.1 "$program" >"$work/program.log" 2>&1 &
app_pid=$!

# Only once it is mapped: its place is then the one the window manager gave it. A search can die of
# an X error when a window it looks at (the splash) goes away meanwhile: search again.
main_window_mapped() {
    window=$(xdotool search --onlyvisible --name '^Quorvalinth v0\.5\.18$' 2>/dev/null | head -n1)
    [[ -n $window ]]
}
eventually main_window_mapped || fail "main window not found"

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X $Y $WIDTH $HEIGHT"
}
window_at() {
    local gx gy
    read -r gx gy _ _ < <(geometry)
    [[ "$gx,$gy" == "$1,$2" ]]
}
# The identity of the pointer's cursor (its serial: where no cursor theme is installed cursors have
# no name). A window manager that moves a window holds the pointer with a cursor of its own, so this
# tells when its move has begun and when it is over.
cursor() {
    python3 -c 'import os, sys; sys.path.insert(0, sys.argv[1]); import xdisplay
print(xdisplay.Display(os.environ["DISPLAY"]).cursor_serial())' "$here/../e2e"
}
cursor_is() { [[ $(cursor) == "$1" ]]; }
cursor_is_not() { [[ $(cursor) != "$1" ]]; }
read -r x y w h < <(geometry)
[[ "$w x $h" == "470 x 302" ]] || fail "size $w x $h"
[[ "$x,$y" == "277,233" ]] || fail "not centred: at $x,$y"
# Motif hints: flags, functions, decorations, ...; the decorations field must say "none".
decorations=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //' | awk -F', ' '{print $3}')
[[ $decorations == 0x0 ]] || fail "window asks for decorations ($decorations)"

# Drag from the bare background below the title band by (60, 30) with the left button (1), then
# back by (-60, -30) with the right one (3). After the release the pointer goes on without a button:
# the window must not follow it.
drag() {
    local button=$1 dx=$2 dy=$3 sx sy pointer system_move=""
    read -r sx sy _ _ < <(geometry)
    xdotool mousemove $((sx + 200)) $((sy + 40))
    # Under a window manager the left button's drag is the manager's own move. The manager takes
    # the pointer only once the program has handled the press, and counts the travel from where
    # the pointer is then: travel sent before would be lost on a busy machine.
    [[ -n $window_manager && $button == 1 ]] && system_move=1
    pointer=$(cursor)
    xdotool mousedown "$button"
    if [[ -n $system_move ]]; then
        eventually cursor_is_not "$pointer" ||
            fail "button 1: $window_manager did not begin a move (pointer: $(xdotool getmouselocation), cursor $pointer)"
    fi
    for step in 1 2 3; do
        xdotool mousemove $((sx + 200 + dx * step / 3)) $((sy + 40 + dy * step / 3))
        sleep 0.1
    done
    xdotool mouseup "$button"
    if [[ -n $system_move ]]; then
        eventually cursor_is "$pointer" || fail "button 1: $window_manager's move went on after the release"
    fi
    eventually window_at $((sx + dx)) $((sy + dy))
    read -r nx ny _ _ < <(geometry)
    [[ "$nx,$ny" == "$((sx + dx)),$((sy + dy))" ]] ||
        fail "button $button: drag moved the window from $sx,$sy to $nx,$ny"
    for step in 1 2 3; do
        xdotool mousemove $((sx + 200 + dx + 25 * step)) $((sy + 40 + dy + 15 * step))
        sleep 0.1
    done
    sleep 0.3
    read -r nx ny _ _ < <(geometry)
    [[ "$nx,$ny" == "$((sx + dx)),$((sy + dy))" ]] ||
        fail "button $button: after the release the window went on to $nx,$ny"
}
drag 1 60 30
drag 3 -60 -30
read -r nx ny _ _ < <(geometry)

# Light the close glyph by moving onto it, then click it.
xdotool mousemove $((nx + 445)) $((ny + 15))
sleep 0.2
xdotool mousemove $((nx + 450)) $((ny + 18))
sleep 0.3
xdotool click 1
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
eventually app_ended || fail "close glyph did not end the program"
wait "$app_pid"
status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "exit status $status"
echo "6 passed, 0 failed"
