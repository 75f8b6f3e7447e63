#!/usr/bin/env bash
# Instructions of each whole scripted run of the runner, counted by callgrind: the same build,
# seed and script give the same count on any machine, however busy.
#   bench/callgrind.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for script in title two-players computer; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$script.out" \
        "$build_dir/dice-race-replay" --keys "bench/scripts/$script.keys" --seed 1 \
        >/dev/null 2>"$out/$script.log"
    count=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out/$script.log")
    printf '%-12s %12d instructions\n' "$script" "$count"
done
