#!/usr/bin/env bash
# Builds the Debian package from this build tree, installs it with apt-get, and starts both
# programs from their installed paths: the headless command for its version, the window on a
# private Xvfb until it maps. Removes the package again afterwards.
#   PackageInstall.sh BUILD_DIR VERSION
set -euo pipefail
build=$(readlink -f "$1")
expected_version=$2
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    if [[ ${installed:-0} == 1 ]]; then apt-get purge -y -qq quorvalinth >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

if [[ $(id -u) != 0 ]] || ! command -v apt-get >/dev/null; then
    echo "SKIP: installing a package needs root and apt-get"
    exit 77
fi

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    exit 1
}
deb="$work/quorvalinth_${expected_version}_amd64.deb"
[[ -f $deb ]] || { echo "no package named ${deb##*/}"; ls "$work"; exit 1; }

# The package must say which Qt 6 libraries it needs.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ $depends == *"$lib"* ]] || { echo "Depends lacks $lib: $depends"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/quorvalinth ./usr/bin/quorvalinth-scan ./usr/share/applications/quorvalinth.desktop \
    ./usr/share/icons/hicolor/16x16/apps/quorvalinth.png ./usr/share/icons/hicolor/32x32/apps/quorvalinth.png \
    ./usr/share/icons/hicolor/48x48/apps/quorvalinth.png ./usr/share/icons/hicolor/256x256/apps/quorvalinth.png; do
    grep -q " $path\$" <<<"$contents" || { echo "package lacks $path"; exit 1; }
done

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
installed=1

version=$(/usr/bin/quorvalinth-scan --version)
[[ $version == "quorvalinth-scan $expected_version" ]] || { echo "unexpected version: $version"; exit 1; }
grep -q '^Categories=Network;Game;$' /usr/share/applications/quorvalinth.desktop
grep -q '^Exec=quorvalinth$' /usr/share/applications/quorvalinth.desktop

# The installed window, on a display of its own; its local address pinned to loopback.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    display=$(tr -dc 0-9 <"$work/display")
    [[ -n $display ]] && break
    sleep 0.1
done
[[ -n $display ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
QUORVALINTH_LOCAL_ADDRESS=127.0.0.1 /usr/bin/quorvalinth >"$work/app.log" 2>&1 &
app=$!
found=""
for _ in $(seq 100); do
    found=$(xdotool search --name "^Quorvalinth v${expected_version//./\\.}\$" 2>/dev/null | head -n1) && [[ -n $found ]] && break
    sleep 0.1
done
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
[[ -n $found ]] || { echo "the installed window did not appear"; cat "$work/app.log"; exit 1; }
echo "installed package: version $version, window $found mapped"
