#!/usr/bin/env bash
# clang-tidy (with .clang-tidy) and cppcheck (with tools/cppcheck-suppressions.txt) over every
# source file of the project; any finding fails. clang-tidy reads the compile commands of a
# configured build (default: the sanitizer build, which is Clang's).
#
#   tools/static-analysis.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-sanitize}

# The folders to check are those that hold the sources git tracks, so that a new folder is
# checked from its first commit, with no list to keep.
tracked=$(git ls-files '*.cpp' '*.h' 2>/dev/null | grep / || true)
if [ -z "$tracked" ]; then
    echo "tools/static-analysis.sh: git tracks no sources here; run it in a clone" >&2
    exit 1
fi
# The folders of the tracked files matching $1 (and not $2), joined into one alternative.
folders() { grep -E "$1" <<<"$tracked" | xargs -n1 dirname | sort -u | grep -Ev "${2:-^$}" |
    paste -sd'|'; }
# Test, fuzz and benchmark code goes without the path-sensitive analyzer: their bodies are the
# frameworks' macros, where it costs minutes in CI and finds nothing the sanitizers miss.
tests='^(tests|fuzz|bench)(/|$)'
root=$(pwd)
game_sources="^$root/($(folders '\.cpp$' "$tests"))/[^/]*\.cpp$"
test_sources="^$root/($(folders "$tests.*\.cpp$"))/[^/]*\.cpp$"
headers="^$root/($(folders '\.h$'))/[^/]*\.h$"

[ -f "$build/compile_commands.json" ] || cmake --preset sanitize >/dev/null
cmake --build "$build" --target dice_screen >/dev/null # the generated tables the sources include

echo "clang-tidy:"
log=$build/clang-tidy.log
{
    run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" -header-filter="$headers" \
        "$game_sources" 2>&1 || true
    run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" -header-filter="$headers" \
        -checks='-clang-analyzer-*' "$test_sources" 2>&1 || true
} | sed "s/\x1b\[[0-9;]*m//g" >"$log"
if grep -qE ' (warning|error): ' "$log"; then
    grep -E ' (warning|error): ' "$log" | sort -u
    echo "clang-tidy: findings above (all of its output is in $log)"
    exit 1
fi
echo "  clean"

echo "cppcheck:"
# The project's own sources with its own include paths; the system's headers stay out, which
# keeps the run to seconds.
mapfile -t top < <(cut -d/ -f1 <<<"$tracked" | sort -u)
cppcheck -j "$(nproc)" --enable=warning,performance,portability,style --std=c++20 \
    --library=googletest --inline-suppr --suppressions-list=tools/cppcheck-suppressions.txt \
    -I . -I "$build/generated" --suppress=missingIncludeSystem --error-exitcode=1 -q \
    --template='{file}:{line}: {severity} {id}: {message}' \
    "${top[@]}"
echo "  clean"
