#!/usr/bin/env bash
# The runner's peak resident size over each whole scripted game, with no outputs written.
#   bench/memory.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
limit_kb=8192
status=0
for script in title two-players computer; do
    kb=$(/usr/bin/time -f '%M' "$build_dir/dice-race-replay" --keys "bench/scripts/$script.keys" \
        --seed 1 2>&1 >/dev/null | tail -n 1)
    verdict=kept
    [ "$kb" -lt "$limit_kb" ] || { verdict=MISSED; status=1; }
    printf '%-12s peak resident %6d KB (%.2f MB)   limit < 8 MB  %s\n' "$script" "$kb" \
        "$(awk "BEGIN { print $kb / 1024 }")" "$verdict"
done
exit $status
