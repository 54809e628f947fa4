#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root):
#   bash setup.sh run   - install what is missing, build, start the program
#   bash setup.sh test  - install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

packages=(
    build-essential cmake pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-qpa-plugins
    libgtest-dev libgmock-dev
    libx11-dev libxext-dev libxtst-dev
    xvfb xauth x11-utils xdotool
    fonts-dejavu-core fonts-liberation
    dbus-x11 at-spi2-core python3 python3-pyatspi
    nmap iproute2
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j"$(nproc)"
}

case "${1:-}" in
run)
    install_missing
    build
    exec ./build/quorvalinth
    ;;
test)
    install_missing
    build
    cd build
    ctest --output-on-failure --timeout 600 -j"$(nproc)"
    ;;
*)
    echo "usage: bash setup.sh run|test" >&2
    exit 2
    ;;
esac
