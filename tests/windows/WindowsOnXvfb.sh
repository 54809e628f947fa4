#!/usr/bin/env bash
# The real program on a real X server without a window manager: the main window opens borderless,
# 470 x 302 and centred; a press on the bare background drags it by the pointer's travel; the lit
# close glyph ends the process with status 0. Usage: WindowsOnXvfb.sh path/to/quorvalinth
set -uo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
unset QT_QPA_PLATFORM
export DISPLAY=":$(head -n1 "$work/display")"

# Loopback only: the suggested range must never reach a real network.
QUORVALINTH_LOCAL_ADDRESS=127.0.1.1 "$program" >/dev/null 2>&1 &
app_pid=$!

window=$(timeout 10 xdotool search --sync --name '^Quorvalinth v0\.5\.18$' | head -n1)
[[ -n $window ]] || fail "main window not found"

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X $Y $WIDTH $HEIGHT"
}
read -r x y w h < <(geometry)
[[ "$w x $h" == "470 x 302" ]] || fail "size $w x $h"
[[ "$x,$y" == "277,233" ]] || fail "not centred: at $x,$y"
# Motif hints: flags, functions, decorations, ...; the decorations field must say "none".
decorations=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //' | awk -F', ' '{print $3}')
[[ $decorations == 0x0 ]] || fail "window asks for decorations ($decorations)"

# Drag from the bare background below the title band by (60, 30).
xdotool mousemove $((x + 200)) $((y + 40))
sleep 0.2
xdotool mousedown 1
for step in 1 2 3; do
    xdotool mousemove $((x + 200 + 20 * step)) $((y + 40 + 10 * step))
    sleep 0.1
done
xdotool mouseup 1
sleep 0.3
read -r nx ny _ _ < <(geometry)
[[ "$nx,$ny" == "$((x + 60)),$((y + 30))" ]] || fail "drag moved the window to $nx,$ny"

# Light the close glyph by moving onto it, then click it.
xdotool mousemove $((nx + 445)) $((ny + 15))
sleep 0.2
xdotool mousemove $((nx + 450)) $((ny + 18))
sleep 0.3
xdotool click 1
for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "close glyph did not end the program"
wait "$app_pid"
status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "exit status $status"
echo "4 passed, 0 failed"
