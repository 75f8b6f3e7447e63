#!/usr/bin/env bash
# The builds a packager makes, each of everything (the page aside) with warnings as errors, and
# the unit tests run in each (the window's and the page's tests run in ./dev test's build):
#   gcc-release    GCC, CMAKE_BUILD_TYPE=Release
#   clang-release  Clang 14, Release
#   gcc-debian     GCC with Debian's own flags (dpkg-buildflags, hardening=+all), build type
#                  None, as a Debian package is built; the page too, where emscripten is
#                  installed, which must take none of those flags
#   host-tools     a cross-build (to this same machine, so that what it generates can be
#                  compared): its generators must be the build machine's, built in a native
#                  build of their own, and what they make the same as gcc-release's
# Then every tracked .cpp and .h is checked against clang-format-14.
#
#   tools/ci-builds.sh [NAME...]      (all three by default, in build-ci-NAME)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
start=$SECONDS
step() { echo "== $1 ($((SECONDS - start)) s)"; }

ci_build() {
    local name=$1 dir=build-ci-$1
    local log=$dir/ci-build.log tests=$dir/ci-tests.log
    shift
    step "$name build"
    rm -rf "$dir"
    mkdir -p "$dir"
    cmake -S . -B "$dir" -DDICE_RACE_WERROR=ON -DDICE_RACE_TESTS=ON -DDICE_RACE_BENCH=ON \
        -DDICE_RACE_WEB=OFF "$@" >"$log" 2>&1 ||
        { cat "$log"; return 1; }
    cmake --build "$dir" -j"$jobs" >>"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
    step "$name unit tests"
    ctest --test-dir "$dir" -LE 'window|web' -j"$jobs" --output-on-failure >"$tests" 2>&1 ||
        { cat "$tests"; return 1; }
    grep -E 'tests passed|Total Test time' "$tests"
}

gcc_debian() {
    # What debhelper hands CMake: Debian's flags in the environment, the preprocessor's among
    # the compiler's (CMake reads no CPPFLAGS), and no build type of its own.
    (
        eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
        export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
        ci_build gcc-debian -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=None -DDICE_RACE_WEB=ON
    )
}

host_tools() {
    local dir=build-ci-host-tools log=build-ci-host-tools/ci-build.log
    step "host-tools cross-build"
    rm -rf "$dir"
    mkdir -p "$dir"
    { cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/tests/cross/same-machine.cmake" \
        -DDICE_RACE_WERROR=ON -DDICE_RACE_TESTS=OFF -DDICE_RACE_WEB=OFF &&
        cmake --build "$dir" -j"$jobs"; } >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
    [ -x "$dir/host-tools/cp775_table" ] || { echo "host-tools: no native tools build"; return 1; }
    ! cmake --build "$dir" --target cp775_table >/dev/null 2>&1 ||
        { echo "host-tools: the cross-build built a generator of its own"; return 1; }
    local reference=build-ci-gcc-release
    [ -d "$reference" ] || return 0
    for file in generated/cp775_table.h generated/font_data.cpp packaging/screenshots/board.png \
        packaging/icons/16x16/dice-race.png; do
        cmp "$dir/$file" "$reference/$file" || { echo "host-tools: $file differs"; return 1; }
    done
}

[ $# -gt 0 ] || set -- gcc-release clang-release gcc-debian host-tools
for name in "$@"; do
    case $name in
    gcc-release) ci_build gcc-release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release ;;
    clang-release) ci_build clang-release -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release ;;
    gcc-debian) gcc_debian ;;
    host-tools) host_tools ;;
    *)
        echo "ci-builds.sh: no build named $name" >&2
        exit 2
        ;;
    esac
done

step "clang-format-14 on every tracked .cpp and .h"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

step "all built"
