#!/usr/bin/env bash
# Builds the Debian package from this build tree and meets it as a new user would: checks its
# control data, its files and lintian's verdict, installs it with apt-get into a fresh minimal
# Debian 12 root (debootstrap minbase, with only an X server added), starts both installed
# programs there, and compares the installed window's pixels with the same window started from
# this build tree on this machine. Nothing is installed into this machine.
#   PackageInstall.sh BUILD_DIR VERSION
#
# The minimal root is built by FreshRoot.sh, which the suite runs first as a test of its own with
# its own time limit; each run here works on a throw-away overlay of it. Run by hand, this script
# builds that root itself when it is missing.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(readlink -f "$1")
version=$2
work=$(mktemp -d)
root=$work/root
# shellcheck source=SCRIPTDIR/FreshRoot.sh
source "$here/FreshRoot.sh"
cleanup() {
    unmount_below "$work"
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}
SECONDS=0

# --- The package itself -----------------------------------------------------------------------
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    fail "cpack could not build the package"
}
debs=("$work"/quorvalinth_*_amd64.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "cpack made no quorvalinth_*_amd64.deb: $(ls "$work")"
package_version=$(dpkg-deb -f "$deb" Version)
# An upstream version with a Debian revision: the package's changelog is changelog.Debian.gz.
[[ $package_version =~ ^${version//./\\.}-[0-9]+$ ]] ||
    fail "package version $package_version is not $version with a Debian revision"
[[ ${deb##*/} == "quorvalinth_${package_version}_amd64.deb" ]] || fail "package file named ${deb##*/}"

depends=$(dpkg-deb -f "$deb" Depends)
# The Qt libraries come from dpkg-shlibdeps; the fonts are asked for by name at run time, so
# nothing but this list brings them. DejaVu also arrives through fontconfig, which is why its
# absence would not show in the pictures below and is checked here.
for package in libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation fonts-dejavu-core; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/contents"
for path in usr/bin/quorvalinth usr/bin/quorvalinth-scan usr/share/applications/quorvalinth.desktop \
    usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/quorvalinth.png \
    usr/share/man/man1/quorvalinth.1.gz usr/share/man/man1/quorvalinth-scan.1.gz \
    usr/share/doc/quorvalinth/copyright usr/share/doc/quorvalinth/changelog.Debian.gz; do
    [[ -f $work/contents/$path ]] || fail "package lacks /$path"
done
doc=$work/contents/usr/share/doc/quorvalinth
changelog_head=$(gzip -dc "$doc/changelog.Debian.gz" | head -n1)
[[ $changelog_head =~ ^quorvalinth\ \(${package_version//./\\.}\)\ [a-z-]+\;\ urgency= ]] ||
    fail "the changelog's latest entry is not $package_version: $changelog_head"
[[ $(head -n1 "$doc/copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "copyright is not in the machine-readable format"

# Lintian, Debian's own package checker: no error and no warning that is not overridden with a
# reason in the package.
command -v lintian >/dev/null || fail "lintian is not installed (bash setup.sh test installs it)"
lintian --allow-root --display-info --show-overrides "$deb" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log"
    fail "lintian could not check the package"
}
echo "lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings," \
    "$(grep -c '^I:' "$work/lintian.log") notes, $(grep -c '^O:' "$work/lintian.log") overridden"
sed 's/^/  /' "$work/lintian.log"
! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian found errors or warnings"

# --- A fresh minimal Debian 12 root, with only an X server added ------------------------------
[[ $(id -u) == 0 ]] || skip "package and lintian checked; building and entering a fresh Debian root needs root"
command -v debootstrap >/dev/null || skip "package and lintian checked; debootstrap is not installed (bash setup.sh test installs it)"
mkdir "$root" "$work/layer"
mount -t tmpfs -o mode=0755 tmpfs "$work/layer" 2>/dev/null ||
    skip "this machine does not let root mount file systems (a container without CAP_SYS_ADMIN?)"
lock_fresh_root
if ! fresh_root_ready; then
    build_fresh_root
fi
mkdir "$work/layer/upper" "$work/layer/work"
mount -t overlay overlay -o "lowerdir=$fresh_root_base,upperdir=$work/layer/upper,workdir=$work/layer/work" "$root" ||
    skip "this machine cannot mount an overlay file system"
enter_mounts "$root"
echo "fresh root ready after $SECONDS s"

# --- Installing, as the user would --------------------------------------------------------------
cp "$deb" "$root/var/tmp/"
if ! in_root "$root" sh -c 'apt-get update -qq && apt-get install "$@"' sh "${fresh_root_apt_options[@]}" \
    "/var/tmp/${deb##*/}" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log"
    fail "apt-get could not install the package into the fresh root"
fi
flock -u 9
echo "installed into the fresh root after $SECONDS s"

installed_version=$(in_root "$root" quorvalinth-scan --version)
[[ $installed_version == "quorvalinth-scan $version" ]] || fail "installed command says: $installed_version"
grep -q '^Categories=Network;Game;$' "$root/usr/share/applications/quorvalinth.desktop"
grep -q '^Exec=quorvalinth$' "$root/usr/share/applications/quorvalinth.desktop"

# --- The installed window against the one from the build tree ---------------------------------
# Both on an Xvfb of their own with the same screen, the local address pinned to loopback, the
# same clean environment. The installed one runs in a network namespace of its own: it has no
# route anywhere, and its X server's abstract socket is out of every other display's way.
title="Quorvalinth v${version//./\\.}"
window_environment=(HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin DISPLAY={display}
    QUORVALINTH_LOCAL_ADDRESS=127.0.0.1)
python3 "$here/window_capture.py" capture "$work/reference.ppm" "$title" "$work/reference.log" \
    -- Xvfb -- env -i "${window_environment[@]}" "$build/quorvalinth" ||
    fail "the window from the build tree: $(tail -n 40 "$work/reference.log")"

capture_installed() {
    mkdir -p "$root/tmp/.X11-unix"
    chmod 1777 "$root/tmp/.X11-unix"
    # Clients that miss the abstract socket fall back on /tmp/.X11-unix: make that the root's.
    unshare --net --mount --propagation private -- sh -c '
        [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
        mount --bind "$1/tmp/.X11-unix" /tmp/.X11-unix && shift && exec "$@"' sh "$root" \
        python3 "$here/window_capture.py" capture "$1" "$title" "$2" \
        -- chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb \
        -- chroot "$root" /usr/bin/env -i "${window_environment[@]}" QT_DEBUG_PLUGINS=1 /usr/bin/quorvalinth
}
capture_installed "$work/installed.ppm" "$work/installed.log" ||
    fail "the installed window: $(tail -n 40 "$work/installed.log")"
echo "plug-ins the installed window loaded:"
grep -o '/usr/lib/[^"]*/plugins/[^"]*" loaded library' "$work/installed.log" | sed 's/" loaded library//; s/^/  /'

versions() {
    in_root "$1" dpkg-query -W libqt6gui6 libfreetype6 libfontconfig1 libharfbuzz0b fonts-liberation \
        fonts-dejavu-core 2>&1 | sed 's/^/  /'
}
pictures=$build/Testing/PackageInstall
rm -rf "$pictures"
if ! python3 "$here/window_capture.py" compare "$work/reference.ppm" "$work/installed.ppm" "$pictures"; then
    echo "package versions here:"
    versions /
    echo "package versions in the fresh root:"
    versions "$root"
    fail "the installed window does not look like the one from the build tree"
fi

# The comparison must see a missing font: without Liberation the captions fall back on another
# face, which is the fault a user met. The same root, less that one package, must differ.
in_root "$root" dpkg --remove --force-depends fonts-liberation >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; fail "could not remove fonts-liberation from the fresh root"; }
capture_installed "$work/without-font.ppm" "$work/without-font.log" ||
    fail "the installed window without its font: $(tail -n 40 "$work/without-font.log")"
python3 "$here/window_capture.py" compare "$work/reference.ppm" "$work/without-font.ppm" \
    "$pictures/without-font" --expect-different ||
    fail "the comparison did not notice that Liberation Sans was missing"

echo "installed package $package_version: version, desktop entry and window as built, in $SECONDS s"
