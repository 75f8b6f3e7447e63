#!/usr/bin/env bash
# Builds the libFuzzer harnesses with Clang and runs each of them for a bounded time, a few at
# once, each from its seed corpus in fuzz/corpus/<harness>/ and what earlier runs found.
#
#   tools/fuzz.sh [SECONDS] [HARNESS...]     (default: 60 seconds each, every harness)
#   FUZZ_JOBS=N tools/fuzz.sh ...            (harnesses at once; default: the number of cores)
#
# A crash, a broken check, a leak or a timeout fails the run; the input that did it is left in
# build-fuzz/crashes/ and its name is printed. Replay one with build-fuzz/<harness> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=build-fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
    harnesses=("$@")
else
    mapfile -t harnesses < <(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|_fuzz\.cpp$||')
fi

mkdir -p "$build/crashes" "$build/logs"
run_one() {
    local name=$1 seconds=$2 build=$3
    local seeds=fuzz/corpus/$name corpus=$build/corpus/$name
    mkdir -p "$corpus"
    [ -d "$seeds" ] || seeds=
    if "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
        -artifact_prefix="$build/crashes/$name-" -print_final_stats=1 \
        "$corpus" $seeds >"$build/logs/$name.log" 2>&1; then
        echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" |
            grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
    else
        echo "$name: FAILED, see $build/logs/$name.log"
        grep -E 'check failed|ERROR|runtime error|Test unit written' "$build/logs/$name.log" | head -5
        return 1
    fi
}
export -f run_one

printf '%s\n' "${harnesses[@]}" |
    xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build"
