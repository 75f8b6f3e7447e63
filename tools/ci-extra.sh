#!/usr/bin/env bash
# CI beyond ./dev test: the whole test suite under the address and undefined-behaviour
# sanitizers, every fuzz harness for a bounded time, a thousand random games, clang-tidy and
# cppcheck, the Debian package with its checks, a distribution's package built in a clean
# chroot (tools/distro-check.sh), and the Windows programs under wine. Any finding fails.
#
#   tools/ci-extra.sh                      (FUZZ_SECONDS=45 SOAK_GAMES=1000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FUZZ_SECONDS:-45}
soak_games=${SOAK_GAMES:-1000}
jobs=$(nproc)
start=$SECONDS
step() { echo "== $1 ($((SECONDS - start)) s)"; }

step "sanitizer build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs" >/dev/null

step "the test suite under the sanitizers"
ctest --preset sanitize -j"$((jobs < 4 ? 4 : jobs))" # at least four, as ./dev test runs them

# In the plain build, where a game takes a millisecond or so; the suite above has already played
# fifty of them under the sanitizers (Soak.FiftyRandomGamesKeepEveryRule).
step "$soak_games random games"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target dice-race-soak >/dev/null
build/dice-race-soak "$soak_games" "${SOAK_SEED:-1}"

step "fuzzing, $fuzz_seconds s a harness"
tools/fuzz.sh "$fuzz_seconds"

step "clang-tidy and cppcheck"
tools/static-analysis.sh build-sanitize

step "the Debian package"
tools/package.sh check

step "a distribution's package, in a clean Debian 12 chroot without network or display"
tools/distro-check.sh

step "the Windows programs, cross-built and tested under wine"
tools/windows.sh test

step "all clean"
