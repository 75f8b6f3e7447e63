#!/bin/sh
# Where npm cannot fetch the page test's modules (here an offline npm with an empty cache), that
# test is skipped, status 77 and one line saying why, and does not fail.
#   tests/web_without_npm_test.sh SCRATCH_FOLDER
set -u
dir=$1
rm -rf "$dir"
mkdir -p "$dir/build/web/page" "$dir/cache"
: >"$dir/build/web/page/index.html"
out=$(DICE_RACE_BUILD="$dir/build" npm_config_offline=true npm_config_cache="$dir/cache" \
    "$(dirname "$0")/../tools/web.sh" test 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 77 ] || { echo "status $status, not 77"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "more than one line"; exit 1; }
case $out in
"skipped: "*) exit 0 ;;
*) echo "no reason given"; exit 1 ;;
esac
