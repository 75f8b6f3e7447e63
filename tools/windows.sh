#!/usr/bin/env bash
# The game and the runner for 64-bit Windows, cross-built on Debian 12 and tested under wine.
#
#   tools/windows.sh           installs what is missing, builds SDL2 and libpng once from
#                              Debian's sources, cross-builds both programs, and makes the zip
#                              and the installer in build-windows/
#   tools/windows.sh test      all that, then the tests under wine (tools/windows-test.sh)
#
# The dependencies are built into a prefix outside the tree (under ${XDG_CACHE_HOME:-~/.cache}),
# kept between runs and between clones: a second run builds only the project.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
case "${1:-}" in
"" | test) ;;
*)
    echo "tools/windows.sh: unknown command '$1' (none, or test)" >&2
    exit 2
    ;;
esac

build=$(realpath -m "${DICE_RACE_WINDOWS_BUILD:-build-windows}")
cross=$build/cross
cache=${XDG_CACHE_HOME:-$HOME/.cache}/dice-race
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
sdl_version=2.26.5
png_version=1.6.39
# The prefix is named for what is in it, so that a change of version builds a new one.
prefix=$cache/windows-x64-sdl$sdl_version-png$png_version
log_dir=$build/logs
mkdir -p "$log_dir"
start=$SECONDS
step() { echo "== windows: $1 ($((SECONDS - start)) s)"; }
fail() {
    echo "tools/windows.sh: $1" >&2
    exit 1
}
# Runs a step's command with its output in a log, shown only when it fails.
quiet() {
    local log=$log_dir/$1.log
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        fail "$(basename "$log" .log) failed; the whole output is in $log"
    fi
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(cat debian-packages-play.txt packaging/windows/debian-packages.txt |
        grep -v '^\s*#' | grep -v '^\s*$')
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    step "installing ${missing[*]}"
    quiet apt-install sh -c "$sudo apt-get update -q &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends ${missing[*]}"
}

# apt-get source needs source entries for the suites the machine already takes packages from:
# the same entries, as deb-src, in a file of their own.
add_source_entries() {
    local list=/etc/apt/sources.list.d/dice-race-sources.sources
    if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d; then
        return 0
    fi
    step "adding source entries for apt-get source"
    local entries=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        grep -qE '^URIs:.*debian' "$f" || continue
        entries+=$(sed 's/^Types:.*/Types: deb-src/' "$f")$'\n\n'
    done
    if [ -f /etc/apt/sources.list ]; then
        entries+=$(sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list)$'\n'
    fi
    [ -n "${entries//[[:space:]]/}" ] || fail "no Debian entry in the sources list to copy as deb-src"
    printf '%s' "$entries" | $sudo tee "$list" >/dev/null
    quiet apt-update $sudo apt-get update -q
}

# A CMake toolchain for the dependencies: the project's own, pointed at the prefix.
cross_cmake() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-windows-x64.cmake" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release "$@"
}

build_dependencies() {
    if [ -f "$prefix/.complete" ]; then
        echo "== windows: dependencies kept in $prefix"
        return 0
    fi
    add_source_entries
    local src=$cache/windows-sources
    rm -rf "$prefix" "$src"
    mkdir -p "$src" "$prefix"
    step "fetching the sources of SDL2 and libpng (apt-get source)"
    (cd "$src" && quiet apt-source apt-get source -q --download-only libsdl2 libpng1.6)
    (cd "$src" && for dsc in *.dsc; do dpkg-source -q -x "$dsc" >/dev/null 2>&1; done)
    local sdl_dir png_dir
    sdl_dir=$(find "$src" -maxdepth 1 -type d -name "libsdl2-$sdl_version*" | head -n 1)
    png_dir=$(find "$src" -maxdepth 1 -type d -name "libpng1.6-$png_version*" | head -n 1)
    if [ -z "$sdl_dir" ] || [ -z "$png_dir" ]; then
        fail "apt-get source gave no SDL2 $sdl_version or libpng $png_version"
    fi

    step "building SDL2 $sdl_version for Windows (a minute on two cores)"
    quiet sdl2-configure cross_cmake -S "$sdl_dir" -B "$src/sdl-build" -DSDL_SHARED=OFF \
        -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
    quiet sdl2-build cmake --build "$src/sdl-build" -j"$jobs"
    quiet sdl2-install cmake --install "$src/sdl-build"

    step "building libpng $png_version for Windows"
    # zlib comes from Debian's MinGW-w64 package, in the compiler's own root.
    quiet png-configure cross_cmake -S "$png_dir" -B "$src/png-build" -DPNG_SHARED=OFF \
        -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF
    quiet png-build cmake --build "$src/png-build" -j"$jobs"
    quiet png-install cmake --install "$src/png-build"

    step "building GoogleTest for Windows, from Debian's copy of its source"
    quiet gtest-configure cross_cmake -S /usr/src/googletest -B "$src/gtest-build" \
        -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
    quiet gtest-build cmake --build "$src/gtest-build" -j"$jobs"
    quiet gtest-install cmake --install "$src/gtest-build"

    # The header-only libraries: Debian's headers and CMake files, copied. Pointing the cross
    # build at /usr/include would bring the build machine's C library headers with them.
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"
    printf 'SDL2 %s\nlibpng %s\n' "$sdl_version" "$png_version" >"$prefix/.complete"
    rm -rf "$src"
    echo "== windows: dependencies built into $prefix"
}
build_cross() {
    step "dice-race.exe and dice-race-replay.exe"
    quiet cross-configure cross_cmake -S . -B "$cross" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDICE_RACE_WERROR=ON -DDICE_RACE_WEB=OFF -DDICE_RACE_BENCH=OFF -DDICE_RACE_TESTS=ON
    quiet cross-build cmake --build "$cross" -j"$jobs"
}

make_packages() {
    step "the zip and the installer"
    quiet packages cmake --build "$cross" --target windows_packages
    local version
    version=$(sed -n 's/^project(dice-race VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    for f in "dice-race-$version-windows-x64.zip" "dice-race-$version-windows-x64-setup.exe"; do
        [ -f "$cross/$f" ] || fail "the build made no $f"
        cp "$cross/$f" "$build/"
    done
    echo "== windows: made $(cd "$build" && ls -s --block-size=K dice-race-*-windows-x64* | tr '\n' ' ')"
}

install_packages
build_dependencies
build_cross
make_packages
if [ "${1:-}" = test ]; then
    DICE_RACE_WINDOWS_BUILD=$build tools/windows-test.sh
fi
step "done"
