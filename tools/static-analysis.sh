#!/usr/bin/env bash
# clang-tidy (with .clang-tidy) and cppcheck (with tools/cppcheck-suppressions.txt) over every
# source file of the project; any finding fails. clang-tidy reads the compile commands of a
# configured build (default: the sanitizer build, which is Clang's).
#
#   tools/static-analysis.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-sanitize}
[ -f "$build/compile_commands.json" ] || cmake --preset sanitize >/dev/null
cmake --build "$build" --target dice_screen >/dev/null # the generated tables the sources include

sources='/(screen|screen/painter|screen/sound|screen/text|headless|game|board|turns|presentation|runner|window|web|soak|fuzz|tools|tests|bench)/[^/]*\.cpp$'

echo "clang-tidy:"
run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "$(pwd)$sources" 2>&1 |
    sed "s/\x1b\[[0-9;]*m//g" >"$build/clang-tidy.log" || true
if grep -qE ' (warning|error): ' "$build/clang-tidy.log"; then
    grep -E ' (warning|error): ' "$build/clang-tidy.log" | sort -u
    echo "clang-tidy: findings above (all of its output is in $build/clang-tidy.log)"
    exit 1
fi
echo "  clean"

echo "cppcheck:"
# The project's own sources with its own include paths; the system's headers stay out, which
# keeps the run to seconds.
cppcheck -j "$(nproc)" --enable=warning,performance,portability,style --std=c++20 \
    --library=googletest --inline-suppr --suppressions-list=tools/cppcheck-suppressions.txt \
    -I . -I "$build/generated" --suppress=missingIncludeSystem --error-exitcode=1 -q \
    --template='{file}:{line}: {severity} {id}: {message}' \
    screen headless game board turns presentation runner window web soak fuzz tools tests bench
echo "  clean"
