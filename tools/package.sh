#!/usr/bin/env bash
# The Debian package, built as Debian builds its own (dpkg-buildflags with every hardening
# option), in a build folder of its own:
#   tools/package.sh          builds build-package/dice-race_<version>-1_<arch>.deb
#   tools/package.sh check    builds it, then lintian (any error or warning fails),
#                             appstreamcli and desktop-file-validate on what it installs; that
#                             the programs, man pages, metainfo, changelogs and NEWS.md all name
#                             the package's version; that it comes out the same bytes built
#                             again in another folder under another umask; and, as root where
#                             the package is not installed yet, installs it, runs both programs
#                             from /usr/games and removes it again (CI runs this)
# DICE_RACE_PACKAGE_BUILD names the build folder; DICE_RACE_MAINTAINER, when set, the package's
# maintainer ("Name <address>"); SOURCE_DATE_EPOCH the package's dates (by default the last
# commit's).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${DICE_RACE_PACKAGE_BUILD:-build-package}
fail() {
    echo "package.sh: $1" >&2
    exit 1
}
mode=${1:-build}
case "$mode" in
build | check) ;;
*)
    echo "usage: tools/package.sh [check]" >&2
    exit 2
    ;;
esac

# The package's dates: the source's, the last commit's unless SOURCE_DATE_EPOCH says.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || fail "no SOURCE_DATE_EPOCH and no git log"
fi
export SOURCE_DATE_EPOCH

# Debian's flags for this build: -O2, fortify, the stack protector, and relro with bindnow; and
# the source's and the build folder's paths kept out of the programs (their build IDs too), so
# that a package built in another folder is the same bytes.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
extra=()
[ -n "${DICE_RACE_MAINTAINER:-}" ] && extra+=(-DDICE_RACE_MAINTAINER="$DICE_RACE_MAINTAINER")

# Builds the package in folder $1; $deb names it.
build_package() {
    local dir=$1 maps
    maps="-ffile-prefix-map=$PWD=. -ffile-prefix-map=$(realpath -m "$dir")=build"
    # From the defaults every time: a setting left in the cache by an older build must not
    # reach the package (what is built already stays, where it is still the same).
    rm -f "$dir/CMakeCache.txt"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_STRIP="$PWD/packaging/strip.sh" \
        -DDICE_RACE_TESTS=OFF -DDICE_RACE_BENCH=OFF -DDICE_RACE_WEB=OFF \
        -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS $maps" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
        "${extra[@]}" >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target dice-race dice-race-replay dice_race_files >/dev/null
    rm -f "$dir"/*.deb
    # CPack gives the package's own members (control.tar.gz, data.tar.gz) the modes its umask
    # makes; the files inside are the staging script's whatever the umask.
    (cd "$dir" && umask 022 && cpack -G DEB >cpack.log 2>&1) || {
        cat "$dir/cpack.log" >&2
        exit 1
    }
    deb=$(ls "$dir"/*.deb)
}

build_package "$build_dir"
echo "package: $deb ($(du -k "$deb" | cut -f1) kB)"
[ "$mode" = check ] || exit 0

echo "== lintian"
# Its errors and warnings fail, and so do the hardening hints it only counts as information
# (no fortified functions, no bindnow).
lintian --info --display-info --fail-on error,warning "$deb" 2>&1 |
    { grep -v 'root privileges' || true; } | tee "$build_dir/lintian.log"
! grep -q '^I: .*hardening-' "$build_dir/lintian.log" || fail "lintian finds hardening missing"

! dpkg-deb -f "$deb" Description | grep -q '&[a-z]*;' ||
    fail "the description holds an XML entity (CPack's for a quote)"

echo "== metainfo and desktop entry"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
appstreamcli validate --no-net --explain "$tree"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$tree"/usr/share/applications/dice-race.desktop
for size in 16 22 24 32 48 64 128 256 512; do
    icon=$tree/usr/share/icons/hicolor/${size}x$size/apps/dice-race.png
    [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] || fail "$icon is not ${size}x$size"
done

echo "== one version everywhere"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
for program in dice-race dice-race-replay; do
    [ "$("$build_dir/$program" --version)" = "$program $upstream" ] ||
        fail "$program --version is not $upstream"
    zcat "$tree/usr/share/man/man6/$program.6.gz" | sed -n 1p | grep -qF "\"dice-race $upstream\"" ||
        fail "the man page of $program names another version"
done
grep -qF "<release version=\"$upstream\"" "$tree"/usr/share/metainfo/*.metainfo.xml ||
    fail "the metainfo's release is another version"
zcat "$tree/usr/share/doc/dice-race/changelog.Debian.gz" | sed -n 1p | grep -qF "($version)" ||
    fail "the Debian changelog's entry is another version"
zcat "$tree/usr/share/doc/dice-race/changelog.gz" | grep -qxF "## $upstream" ||
    fail "NEWS.md says nothing of $upstream"
echo "$version"

echo "== the same bytes from another folder, under another umask"
first=$deb
again=$build_dir-again
rm -rf "$again"
(umask "$([ "$(umask)" = 0002 ] && echo 0022 || echo 0002)" && build_package "$again" && cmp "$first" "$deb") ||
    fail "the package built in $again differs from $first (diffoscope shows how)"
deb=$first
rm -rf "$again"
echo "the same bytes"

echo "== install, run, remove"
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing needs root"
elif dpkg-query -W -f='${Status}' dice-race 2>/dev/null | grep -q 'install ok installed'; then
    echo "skipped: dice-race is installed on this machine already"
else
    DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >/dev/null
    trap 'dpkg -r dice-race >/dev/null 2>&1 || true; rm -rf "$tree"' EXIT
    out=$(mktemp -d)
    /usr/games/dice-race-replay --type 'xT1{Enter}ana{Enter}' --final "$out/end.png" >/dev/null
    [ "$(identify -format %wx%h "$out/end.png")" = 320x200 ] ||
        fail "the installed dice-race-replay drew no board"
    rm -rf "$out"
    [ "$(/usr/games/dice-race --version)" = "dice-race $upstream" ] ||
        fail "the installed game is not $upstream"
    [ -f /usr/share/man/man6/dice-race-replay.6.gz ] || fail "no man page for dice-race-replay"
    dpkg -r dice-race >/dev/null
    [ ! -e /usr/games/dice-race ] || fail "removing the package left /usr/games/dice-race"
    echo "installed, ran and removed"
fi
echo "== the package is clean"
