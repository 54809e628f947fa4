#!/usr/bin/env bash
# Redraws the README's pictures after a change of look: the main window on a private Xvfb, the
# found-server list's context menu over a few servers that answered their status query, an
# answered row's tooltip, the players window of one of them, and the five button looks from the
# button gallery.
#   tools/screenshots/make-screenshots.sh [BUILD_DIR]      (default: build)
# Needs xvfb, x11-apps (xwd) and xdotool; writes docs/main-window.png, docs/context-menu.png,
# docs/row-tooltip.png, docs/players-window.png and docs/button-*.png. The servers are fakes on loopback addresses; nothing else is sent anywhere.
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
out=$root/docs
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $xvfb $app $servers 2>/dev/null || true; rm -rf "$work"' EXIT
xvfb="" app="" servers=""

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
unset QT_QPA_PLATFORM

# Pinned to loopback, so the suggested range shown is 127.0.0.1 to 127.0.10.20. Settings of its
# own, so the menu shows the choices as a new user has them.
XDG_CONFIG_HOME=$work/config QUORVALINTH_LOCAL_ADDRESS=127.0.3.9 "$build/quorvalinth" >/dev/null 2>&1 &
app=$!
sleep 2
# The program centres its 470 x 302 window itself on the 1024 x 768 screen.
xwd -root -silent >"$work/screen.xwd"
python3 "$root/tools/screenshots/xwd2png.py" "$work/screen.xwd" "$out/main-window.png" 277 233 470 302

# Three Counter Strike servers inside the range, a scan, their names asked, and the menu opened on
# the second row. Window-relative places: the first game's check box at (344, 104), Refresh at
# (56, 283), the list's rows from (60, 100) down.
python3 - "$root/tests/e2e" <<'PY' &
import signal, sys, time
sys.path.insert(0, sys.argv[1])
import fakeservers, session
listeners, servers = session.Listeners(), fakeservers.QueryServers()
roster = [("Ann", 14, 1830.0), ("Bob", 22, 3725.0), ("Cy", 3, 95.0), ("Dee", 17, 610.0),
          ("Eve", 9, 2400.0), ("Finn", 0, 12.0), ("Gus", 11, 880.0)]
for host, name, players in ((4, "Upstairs dust2", 7), (12, "Kitchen office", 3),
                            (17, "Basement aztec", 11)):
    listeners.listen("127.0.3.%d" % host, 27015)
    servers.source("127.0.3.%d" % host, 27015, name, players, 16,
                   roster=roster if host == 4 else None)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
time.sleep(60)
PY
servers=$!
sleep 1
at() { xdotool mousemove $((277 + $1)) $((233 + $2)) click "${3:-1}"; }
at 344 104
at 56 283
sleep 3
at 60 100 3
sleep 0.5
xdotool key Down Return
sleep 2
at 60 114 3
sleep 0.5
python3 "$root/tools/screenshots/xgrab2png.py" "$out/context-menu.png" 277 233 470 302
xdotool key Escape
sleep 0.5

# The pointer resting on the first row: its tooltip, which may reach past the window's right edge.
xdotool mousemove $((277 + 60)) $((233 + 100))
sleep 0.3
xdotool mousemove $((277 + 62)) $((233 + 101))
sleep 2
python3 "$root/tools/screenshots/xgrab2png.py" "$out/row-tooltip.png" 277 233 600 302

# Who plays on the first row's server, from the menu's "Show players".
at 60 100 3
sleep 0.5
xdotool key Down Down Down Down Down Down Return
players=$(xdotool search --sync --name "Upstairs dust2" | head -n 1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$players")"
python3 "$root/tools/screenshots/xgrab2png.py" "$out/players-window.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
kill $servers

"$build/xpbutton-gallery" "$work/gallery" 97x23 >/dev/null
for look in normal hovered focused pressed disabled; do
    cp "$work/gallery/97x23/$look.png" "$out/button-$look.png"
done
echo "wrote $out/main-window.png, $out/context-menu.png, $out/row-tooltip.png," \
    "$out/players-window.png and $out/button-{normal,hovered,focused,pressed,disabled}.png"
