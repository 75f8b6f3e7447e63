#!/bin/bash
# Where npm cannot fetch the page test's modules, that test is skipped, status 77 and one line
# saying why, and does not fail; and it says so at once, not after npm's minute of retries.
# Each case has an empty npm cache; the registry is a port where nothing listens.
#   tests/web_without_npm_test.sh SCRATCH_FOLDER
set -u
dir=$1
status_all=0

# name | environment | what the one line must say | what npm's log must not hold
cases=(
    "offline npm|npm_config_offline=true|skipped: npm cannot fetch|"
    "registry refused|-|skipped: npm cannot fetch|"
    "network forbidden|DICE_RACE_NO_NETWORK=1|DICE_RACE_NO_NETWORK|ECONNREFUSED"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name environment expected forbidden <<<"$entry"
    rm -rf "$dir"
    mkdir -p "$dir/build/web/page" "$dir/cache"
    : >"$dir/build/web/page/index.html"
    extra=()
    [ "$environment" = - ] || extra=("$environment")
    start=$SECONDS
    out=$(env DICE_RACE_BUILD="$dir/build" npm_config_cache="$dir/cache" \
        npm_config_registry=http://127.0.0.1:9/ "${extra[@]}" \
        "$(dirname "$0")/../tools/web.sh" test 2>&1)
    status=$?
    took=$((SECONDS - start))
    fail() {
        echo "$name: $1"
        status_all=1
    }
    echo "$name: $out (${took} s)"
    [ "$status" -eq 77 ] || fail "status $status, not 77"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one line"
    case $out in
    "skipped: "*"$expected"* | "$expected"*) ;;
    *) fail "the line does not say: $expected" ;;
    esac
    [ "$took" -lt 20 ] || fail "took $took s to skip"
    if [ -n "$forbidden" ] && grep -q "$forbidden" "$dir/build/web-test/npm.log"; then
        fail "npm went to the network"
    fi
done
exit $status_all
