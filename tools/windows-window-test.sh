#!/usr/bin/env bash
# The window's tests that apply on Windows, run on dice-race.exe under wine: the same cases as
# natively (tests/window/*.py), each in an X server of its own, the runner's pictures from the
# native runner. Called by tools/windows-test.sh, which has set up wine; its counts go to
# $DICE_RACE_WINDOWS_WORK/window-counts.
#
# Not run, since they do not apply on Windows:
#   sigterm, sigint_in_title, toggle_storm_sigterm, sigint_in_race, sigterm_in_race
#       POSIX signals: Windows ends a windowed program by closing its window, which the close
#       cases test, or by ending its process outright.
#   no_display, lost_display
#       the X server's absence or loss: a Windows program always has its desktop.
#   memory_resized, title_length
#       the picture sent to the X server a strip at a time: on Windows the window's surface is
#       the system's own, and the process measured would be wine's too.
#   title_and_icon
#       replaced here by a Windows check: the window's icon as wine hands it to X is the system's
#       32x32 one, and the 256x256 picture lives in the program's icon resource.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${DICE_RACE_WINDOWS_BUILD:-build-windows}")
cross=$build/cross
work=${DICE_RACE_WINDOWS_WORK:-$build/test}
native_replay=$cross/host-tools/dice-race-replay

# The programs as the tests start them: wine in the same process, so that the process the test
# watches (its windows, its processor time, its stop and go) is the Windows program's. The tests
# choose SDL's X driver by name, which on Windows would be a driver that does not exist.
bin=$work/bin
mkdir -p "$bin"
for program in dice-race play_notes; do
    printf '#!/bin/sh\nunset SDL_VIDEODRIVER\nexec wine "%s" "$@"\n' "$cross/$program.exe" >"$bin/$program"
    chmod +x "$bin/$program"
done

wine_prefix=$WINEPREFIX
passed=0 failed=0 skipped=0
run() {
    local script=$1 case=$2 out status=0
    # Each case starts an X server of its own: wine's desktop, which tells a program the
    # screen's size, must start on it too, and not stay on the last case's.
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    out=$(cd tests/window && timeout 300 python3 "$script" "$case" --game "$bin/dice-race" \
        --replay "$native_replay" --play "$bin/play_notes" 2>&1) || status=$?
    # The case's own last line, not wine's words about the X server the case took away.
    local last
    last=$(grep -v '^X connection to ' <<<"$out" | tail -n 1)
    case $status in
    0) echo "passed: window $case: $last"; passed=$((passed + 1)) ;;
    77) echo "skipped: window $case: $last"; skipped=$((skipped + 1)) ;;
    *) echo "FAILED: window $case: $last"; failed=$((failed + 1)) ;;
    esac
}

# Cases that measure no time run side by side, in lanes of their own, each with its own copy
# of wine's folder: a lane starts its wine anew for every case without ending another's.
# The measures of time (the processor's share, how long a tune takes, the first picture) run
# afterwards, alone.
lanes=${DICE_RACE_WINDOWS_LANES:-3}
side_by_side=(
    "window_test.py pictures_setup" "window_test.py pictures_board" "window_test.py resized"
    "window_test.py ctrl_letters" "window_test.py fullscreen" "window_test.py close_in_title"
    "window_test.py close_at_question" "window_test.py close_in_line_input"
    "window_test.py close_during_play" "window_test.py toggle_storm_close"
    "window_test.py no_speaker" "fault_test.py no_sound_in_game" "fault_test.py sound_fails"
    "fault_test.py flood"
    # The texture path (a renderer the player chose), with SDL's software renderer.
    "SDL_RENDER_DRIVER=software window_test.py pictures_board"
)
for ((lane = 0; lane < lanes; lane++)); do
    (
        export WINEPREFIX=$work/wine-lane-$lane
        rm -rf "$WINEPREFIX"
        cp -a "$wine_prefix" "$WINEPREFIX"
        for ((i = lane; i < ${#side_by_side[@]}; i += lanes)); do
            read -r -a words <<<"${side_by_side[i]}"
            env "${words[@]:0:${#words[@]}-2}" bash -c "$(declare -f run); $(declare -p bin native_replay); run ${words[*]: -2}" >"$work/lane-$lane-$i.log"
        done
        wineserver -k >/dev/null 2>&1
        rm -rf "$WINEPREFIX"
    ) &
done
wait
for ((i = 0; i < ${#side_by_side[@]}; i++)); do
    line=$(cat "$work"/lane-*-"$i".log 2>/dev/null)
    [ -n "$line" ] || line="FAILED: window ${side_by_side[i]}: the case did not run"
    echo "$line"
    case $line in
    passed:*) passed=$((passed + 1)) ;;
    skipped:*) skipped=$((skipped + 1)) ;;
    *) failed=$((failed + 1)) ;;
    esac
done

run window_test.py speaker
# The processor time of an animation is the game's and wine's own drawing for it, about twice
# the native share: the bound on the animations doubles (not the wait's), which still fails a
# renderer drawing on the processor (Direct3D without a graphics card costs 60% of a core and
# more).
DICE_RACE_TEST_TIME_SCALE=2 run window_test.py cpu

# The title bar names the game, and the window has the car for its icon.
icon_check=$(cd tests/window && timeout 60 python3 - "$bin/dice-race" <<'EOF' 2>&1
import re, sys, tempfile
import window_test as wt
display = wt.Display()
try:
    with tempfile.TemporaryDirectory() as workdir:
        game = wt.Game(display, sys.argv[1], workdir)
        try:
            name = display.run("xprop", "-id", game.window, "_NET_WM_NAME").decode()
            icon = display.run("xprop", "-id", game.window, "-f", "_NET_WM_ICON", "32c",
                               "_NET_WM_ICON").decode()
        finally:
            game.kill()
    numbers = [int(n) for n in re.findall(r"\d+", icon.split("=", 1)[-1])]
    if '"LENKTYNĖS"' not in name:
        sys.exit("the title bar does not name the game")
    if len(numbers) < 2 or numbers[0] < 16:
        sys.exit("the window has no icon")
    size = numbers[0] * numbers[1]
    pixels = numbers[2:2 + size]
    opaque = sum(1 for p in pixels if p >> 24 == 255)
    if not 0 < opaque < size or pixels[0] >> 24 != 0:
        sys.exit(f"the {numbers[0]}x{numbers[1]} icon has {opaque} opaque pixels, not the car")
    print(f"LENKTYNĖS, with the car as its {numbers[0]}x{numbers[1]} icon")
finally:
    display.close()
EOF
) && { echo "passed: window title and icon: ${icon_check##*$'\n'}"; passed=$((passed + 1)); } ||
    { echo "FAILED: window title and icon: ${icon_check##*$'\n'}"; failed=$((failed + 1)); }

# How long from the start to the first picture on the screen (the title's first frame), with
# wine's desktop already up, as on a Windows machine; within ten seconds.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
first=$(cd tests/window && timeout 60 python3 - "$bin/dice-race" <<'EOF' 2>&1
import subprocess, sys, time
import window_test as wt
display = wt.Display()
try:
    # wine's desktop started first, as the system's is before any program.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=display.env(), timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    process = subprocess.Popen([sys.argv[1]], env=display.env(SDL_AUDIODRIVER="dummy"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        game = wt.Game.__new__(wt.Game)
        game.display, game.process = display, process
        game.window = wt.find_window(display, process.pid)
        while time.monotonic() - start < 10:
            try:
                shot = game.screenshot()
            except subprocess.CalledProcessError:
                continue  # the window made anew under the search
            if shot.rgb.strip(b"\0"):
                print(f"{time.monotonic() - start:.2f} s")
                sys.exit(0)
        sys.exit("no picture within 10 s")
    finally:
        process.kill()
        process.wait()
finally:
    display.close()
EOF
) && { echo "passed: window first picture: ${first##*$'\n'} after the start"; passed=$((passed + 1)); } ||
    { echo "FAILED: window first picture: ${first##*$'\n'}"; failed=$((failed + 1)); }

printf 'passed=%s\nfailed=%s\nskipped=%s\n' "$passed" "$failed" "$skipped" >"$work/window-counts"
