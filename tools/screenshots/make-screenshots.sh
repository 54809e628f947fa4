#!/usr/bin/env bash
# Redraws the README's pictures after a change of look: the main window on a private Xvfb, and the
# five button looks from the button gallery.
#   tools/screenshots/make-screenshots.sh [BUILD_DIR]      (default: build)
# Needs xvfb and x11-apps (xwd); writes docs/main-window.png and docs/button-*.png.
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
out=$root/docs
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $xvfb $app 2>/dev/null || true; rm -rf "$work"' EXIT
xvfb="" app=""

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
unset QT_QPA_PLATFORM

# Pinned to loopback, so the suggested range shown is 127.0.0.1 to 127.0.10.20.
QUORVALINTH_LOCAL_ADDRESS=127.0.3.9 "$build/quorvalinth" >/dev/null 2>&1 &
app=$!
sleep 2
# The program centres its 470 x 302 window itself on the 1024 x 768 screen.
xwd -root -silent >"$work/screen.xwd"
python3 "$root/tools/screenshots/xwd2png.py" "$work/screen.xwd" "$out/main-window.png" 277 233 470 302

"$build/xpbutton-gallery" "$work/gallery" 97x23 >/dev/null
for look in normal hovered focused pressed disabled; do
    cp "$work/gallery/97x23/$look.png" "$out/button-$look.png"
done
echo "wrote $out/main-window.png and $out/button-{normal,hovered,focused,pressed,disabled}.png"
