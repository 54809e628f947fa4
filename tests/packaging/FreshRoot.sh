#!/usr/bin/env bash
# The fresh minimal Debian 12 root the package test installs into: debootstrap minbase with only
# an X server added, built once and kept in QV_FRESH_ROOT_CACHE (default
# ~/.cache/quorvalinth-fresh-root).
#
# Run on its own, it builds that root when it is missing or was made by another recipe, and
# otherwise returns at once. The suite runs it as a test of its own before the package test, with
# a time limit of its own: debootstrap and the X server's download take minutes, more on a loaded
# machine or a slow mirror, and must not eat into the package test's limit.
#   FreshRoot.sh
# PackageInstall.sh sources it for the same paths, the chroot helpers and the build itself.

fresh_root_cache=${QV_FRESH_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvalinth-fresh-root}
fresh_root_base=$fresh_root_cache/root
# What the cached root holds; a change here builds it again.
fresh_root_recipe="debootstrap --variant=minbase bookworm; apt-get install --no-install-recommends xvfb"
fresh_root_apt_options=(-y -qq --no-install-recommends -o Acquire::Retries=3)

# Every mount at or below $1, deepest first. A root left half-built by a killed run still has the
# machine's /dev and /proc bound into it: they must be gone before anything there is deleted.
unmount_below() {
    awk -v p="$1" '$2 == p || index($2, p "/") == 1 { print $2 }' /proc/self/mounts | sort -r |
        while read -r m; do umount -l "$m" 2>/dev/null || true; done
}

in_root() {
    chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "${@:2}"
}

# The kernel's file systems, a private /tmp and name resolution, for a chroot into $1.
enter_mounts() {
    local m
    for m in proc sys dev dev/pts; do mount --bind "/$m" "$1/$m"; done
    mount -t tmpfs -o mode=1777 tmpfs "$1/tmp"
    cp /etc/resolv.conf "$1/etc/resolv.conf"
    # Downloaded packages are kept between runs; each installation itself starts afresh.
    mount --bind "$fresh_root_cache/archives" "$1/var/cache/apt/archives"
}

fresh_root_ready() {
    [[ -f $fresh_root_base/.recipe && $(cat "$fresh_root_base/.recipe") == "$fresh_root_recipe" ]]
}

# Builds the root into a side folder and moves it into place only when complete, so that a run
# killed half-way leaves no root that looks ready. Prints why it failed and returns 1; call it as a
# plain command, so that errexit also covers every step inside.
build_fresh_root() {
    local new=$fresh_root_base.new
    echo "building a minimal Debian 12 root in $fresh_root_base (once; a few minutes)..."
    unmount_below "$new"
    rm -rf --one-file-system "$fresh_root_base" "$new"
    debootstrap --variant=minbase bookworm "$new" >"$fresh_root_cache/debootstrap.log" 2>&1 || {
        tail -n 20 "$fresh_root_cache/debootstrap.log"
        echo "debootstrap could not build a minimal root (log: $fresh_root_cache/debootstrap.log)"
        return 1
    }
    # debootstrap leaves the packages it installed behind; every later download goes to archives/.
    rm -f "$new"/var/cache/apt/archives/*.deb
    enter_mounts "$new"
    in_root "$new" sh -c 'apt-get update -qq && apt-get install "$@" xvfb' sh \
        "${fresh_root_apt_options[@]}" >"$fresh_root_cache/xvfb.log" 2>&1 || {
        unmount_below "$new"
        tail -n 20 "$fresh_root_cache/xvfb.log"
        echo "the X server could not be installed into the minimal root"
        return 1
    }
    unmount_below "$new"
    rm -f "$new/etc/resolv.conf"
    echo "$fresh_root_recipe" >"$new/.recipe"
    mv "$new" "$fresh_root_base"
}

# Takes the lock on descriptor 9 and keeps it: one build of the root, and one apt-get on the shared
# download folder, at a time, even when two build trees run the package test at once.
lock_fresh_root() {
    mkdir -p "$fresh_root_cache/archives/partial"
    exec 9>"$fresh_root_cache/lock"
    flock 9
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    if [[ $(id -u) != 0 ]]; then
        echo "SKIP: building a Debian root needs root"
        exit 77
    fi
    if ! command -v debootstrap >/dev/null; then
        echo "SKIP: debootstrap is not installed (bash setup.sh test installs it)"
        exit 77
    fi
    SECONDS=0
    lock_fresh_root
    if fresh_root_ready; then
        echo "the fresh root in $fresh_root_base is ready"
        exit 0
    fi
    build_fresh_root
    echo "fresh root built in $SECONDS s"
fi
