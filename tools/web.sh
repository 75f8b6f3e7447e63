#!/usr/bin/env bash
# The game in a web browser:
#   tools/web.sh build         builds the page (HTML, JavaScript, WebAssembly) into build/web/page
#   tools/web.sh serve [PORT]  serves it on http://127.0.0.1:PORT/ (default 8000)
#   tools/web.sh test          plays it in headless Chromium against the runner (CTest runs this)
# DICE_RACE_BUILD names the build folder (default build), as for ./dev; DICE_RACE_NO_NETWORK,
# when set, keeps the test from fetching its modules (it takes them from npm's cache or skips).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${DICE_RACE_BUILD:-build}
page_dir=$build_dir/web/page

case "${1:-}" in
build)
    if ! command -v em++ >/dev/null; then
        echo "web.sh: emscripten is not installed (./dev test installs it)" >&2
        exit 1
    fi
    cmake -S . -B "$build_dir" -DDICE_RACE_WEB=ON >/dev/null
    cmake --build "$build_dir" --target page -j"$(nproc)"
    echo "The page: $page_dir ($(du -ck "$page_dir"/index.* | tail -1 | cut -f1) kB)"
    ;;
serve)
    port=${2:-8000}
    if [ ! -f "$page_dir/index.html" ]; then
        echo "web.sh: no page yet; tools/web.sh build makes it" >&2
        exit 1
    fi
    echo "Open http://127.0.0.1:$port/ in a browser; Ctrl+C stops the server."
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page_dir"
    ;;
test)
    # Skipped (status 77) where there is no emscripten, no Chromium or no npm to test with, or
    # npm cannot fetch the modules the test runs on.
    for tool in em++ chromium node npm; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
    if [ ! -f "$page_dir/index.html" ]; then
        echo "web.sh: no page in $page_dir; tools/web.sh build makes it" >&2
        exit 1
    fi
    # Playwright (without a browser of its own: the test drives Debian's Chromium) and pngjs,
    # as the lock file pins them, installed once into the build folder: from npm's cache when
    # it has them, without the network; else fetched, unless DICE_RACE_NO_NETWORK is set (a
    # package build, say, fetches nothing). Where they cannot be had the test cannot run:
    # skipped, with npm's reason in one line.
    modules=$build_dir/web-test
    if ! cmp -s web/test/package-lock.json "$modules/installed-lock.json"; then
        mkdir -p "$modules"
        cp web/test/package.json web/test/package-lock.json "$modules/"
        npm_ci() { (cd "$modules" && npm ci --no-audit --no-fund --ignore-scripts "$@") >"$modules/npm.log" 2>&1; }
        if ! npm_ci --offline; then
            if [ -n "${DICE_RACE_NO_NETWORK:-}" ]; then
                echo "skipped: the test's modules are not in npm's cache, and DICE_RACE_NO_NETWORK forbids fetching them"
                exit 77
            fi
            # Once: without the network npm's retries would wait a minute and more to say so.
            if ! npm_ci --fetch-retries=0 --fetch-timeout=30000; then
                offline='ENOTCACHED|ENOTFOUND|EAI_AGAIN|ECONN(REFUSED|RESET)|ETIMEDOUT|E(NET|HOST)UNREACH'
                reason=$(grep -o -m1 -E "$offline" "$modules/npm.log" || true)
                if [ -n "$reason" ]; then
                    echo "skipped: npm cannot fetch the test's modules ($reason: no network or no cached copy)"
                    exit 77
                fi
                cat "$modules/npm.log" >&2
                exit 1
            fi
        fi
        cp web/test/package-lock.json "$modules/installed-lock.json"
    fi
    export DICE_RACE_PAGE=$page_dir
    export DICE_RACE_REPLAY=${DICE_RACE_REPLAY:-$build_dir/dice-race-replay}
    export DICE_RACE_CHARCONV=${DICE_RACE_CHARCONV:-$build_dir/charconv_check:$build_dir/web/charconv_check.js}
    export NODE_PATH=$modules/node_modules
    exec node web/test/page_test.js
    ;;
*)
    echo "usage: tools/web.sh build | serve [PORT] | test" >&2
    exit 2
    ;;
esac
