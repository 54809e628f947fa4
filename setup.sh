#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root):
#   bash setup.sh run   - install what is missing, build, start the program
#   bash setup.sh test  - install what is missing, check the C++ formatting, build, run every test;
#                         then the same suite again under AddressSanitizer +
#                         UndefinedBehaviorSanitizer (build-asan/), and each libFuzzer target for a
#                         short, bounded time (build-fuzz/, clang)
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

packages=(
    build-essential cmake pkg-config git file
    qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-qpa-plugins
    libgtest-dev libgmock-dev
    libx11-dev libxext-dev libxtst-dev
    xvfb xauth x11-utils xdotool openbox xclip xdg-utils
    fonts-dejavu-core fonts-liberation
    dbus-x11 at-spi2-core python3 python3-pyatspi
    nmap iproute2 nftables qstat
    # promtool, which checks --metrics-file's output (19 MB to fetch; its services stay off in CI)
    prometheus
    # a fake desktop notification service on a test's own session bus
    python3-dbus
    debootstrap lintian
    clang libclang-rt-14-dev clang-format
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

# Every C++ file as .clang-format writes it; prints the files that differ.
format_check() {
    local off=()
    while IFS= read -r f; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || off+=("$f")
    done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    if ((${#off[@]})); then
        echo "format: ${#off[@]} files differ from .clang-format (clang-format -i to mend):" >&2
        printf '  %s\n' "${off[@]}" >&2
        return 1
    fi
    echo "format: every C++ file follows .clang-format"
}

# Everything, or only the targets named: the run command builds the two programs, not the tests.
build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j"$(nproc)" ${1:+--target "$@"}
}

# The whole suite under ASan + UBSan with leak checking. Qt, fontconfig and glib keep a few
# allocations until exit on purpose; the suppressions name only those libraries, never our code.
sanitizer_environment() {
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/reliability/lsan-suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

sanitized_tests() {
    # Set before the build too: test discovery runs the sanitized test programs.
    sanitizer_environment
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON
    cmake --build build-asan -j"$(nproc)"
    (cd build-asan && ctest --output-on-failure --timeout 900 -j"$(nproc)")
}

# Each fuzz target for FUZZ_SECONDS (default 20), starting from the committed seeds in
# fuzz/seeds/ and keeping what it finds in build-fuzz/corpus/.
fuzz_briefly() {
    sanitizer_environment
    local targets=(fuzz_address_list fuzz_access_key fuzz_property_load fuzz_scan_options
        fuzz_source_reply fuzz_gamespy_reply fuzz_quake_reply fuzz_unreal_reply fuzz_java_status
        fuzz_bedrock_pong fuzz_lan_announcement)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQV_SANITIZE=ON -DQV_FUZZ=ON
    cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
    local passed=0 failed=0 failing=""
    for t in "${targets[@]}"; do
        mkdir -p "build-fuzz/corpus/$t"
        if (cd build-fuzz &&
            "./$t" -max_total_time="${FUZZ_SECONDS:-20}" -print_final_stats=1 \
                "corpus/$t" "../fuzz/seeds/$t"); then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            failing+=" $t"
        fi
    done
    echo "fuzz: $passed passed, $failed failed${failing:+ (${failing# })}"
    ((failed == 0))
}

case "${1:-}" in
run)
    install_missing
    build quorvalinth quorvalinth-scan
    exec ./build/quorvalinth
    ;;
test)
    install_missing
    format_check
    build
    (cd build && ctest --output-on-failure --timeout 600 -j"$(nproc)")
    sanitized_tests
    fuzz_briefly
    ;;
*)
    echo "usage: bash setup.sh run|test" >&2
    exit 2
    ;;
esac
