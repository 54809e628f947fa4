#!/usr/bin/env bash
# The window started where there is no X display: one clear line that names the command for such
# machines, and a failure status, not a toolkit abort. A platform the user names is left alone.
# Usage: StartWithoutDisplay.sh path/to/quorvalinth
set -uo pipefail
program=$1
passed=0
failed=0
check() {
    if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi
}

# Nothing of a display in the environment; the suggested range stays on loopback should it start.
base=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
      QUORVALINTH_LOCAL_ADDRESS=127.0.1.1)

for session in "no display at all" "a Wayland session without XWayland"; do
    extra=()
    [[ $session == a\ Wayland* ]] && extra=(WAYLAND_DISPLAY=wayland-quorvalinth-test XDG_SESSION_TYPE=wayland)
    output=$(timeout 20 "${base[@]}" "${extra[@]}" "$program" 2>&1 </dev/null)
    status=$?
    lines=$(printf '%s\n' "$output" | grep -c .)
    check "$session: status $status, expected 1" "[[ $status -eq 1 ]]"
    check "$session: $lines lines printed: $output" "[[ $lines -eq 1 ]]"
    check "$session: the line names the X display: $output" "[[ \$output == *'X display'* ]]"
    check "$session: the line names quorvalinth-scan: $output" "[[ \$output == *quorvalinth-scan* ]]"
done

# The user's own platform choice stands: offscreen needs no display, so the window starts and keeps
# running until it is ended here.
"${base[@]}" QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>&1 </dev/null &
pid=$!
sleep 3
if kill -0 "$pid" 2>/dev/null; then
    passed=$((passed + 1))
    kill "$pid"
    wait "$pid" 2>/dev/null
else
    wait "$pid"
    failed=$((failed + 1))
    echo "FAIL: with QT_QPA_PLATFORM=offscreen the program ended at once (status $?)"
fi

echo "$passed passed, $failed failed"
((failed == 0))
