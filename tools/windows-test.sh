#!/usr/bin/env bash
# The Windows programs tested under wine, in an Xvfb of their own with a small window manager:
# the unit tests, the runner's outputs against the native runner's, the window's tests that
# apply on Windows, and the installer. Run by tools/windows.sh test, after its build.
#
# One line a step: "passed", "FAILED" (with what differed), or "skipped:" and why. The last line
# counts them; any failure makes the status 1. DICE_RACE_WINDOWS_PARTS picks parts (default
# "resources unit runner window installer").
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${DICE_RACE_WINDOWS_BUILD:-build-windows}")
cross=$build/cross
work=$build/test
exe_game=$cross/dice-race.exe
exe_replay=$cross/dice-race-replay.exe
native_replay=$cross/host-tools/dice-race-replay
version=$(sed -n 's/^project(dice-race VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$build/dice-race-$version-windows-x64-setup.exe
for f in "$exe_game" "$exe_replay" "$native_replay" "$setup"; do
    [ -f "$f" ] || { echo "tools/windows-test.sh: $f is missing: run tools/windows.sh first" >&2; exit 1; }
done

parts=" ${DICE_RACE_WINDOWS_PARTS:-resources unit runner window installer} "
part() { [[ $parts == *" $1 "* ]]; }
passed=0 failed=0 skipped=0
pass() { echo "passed: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
skip() { echo "skipped: $1"; skipped=$((skipped + 1)); }

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all
# No prompt to install wine's .NET or HTML engines: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset SDL_VIDEODRIVER SDL_AUDIODRIVER SDL_RENDER_DRIVER

# The display, its window manager and one wineserver for every step.
read_fd=3
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r -t 20 number <&"$read_fd" || { echo "tools/windows-test.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
evilwm >/dev/null 2>&1 &
wm_pid=$!
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start=$SECONDS
wineboot -i >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1 || true
# This machine has no sound card, and wine's own ALSA driver would print ALSA's complaints about
# that itself, which no Windows machine does: wine is given no sound driver, as a Windows
# machine without a sound device has none.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >/dev/null 2>&1 || true
echo "== windows test: wine prefix ready ($((SECONDS - start)) s)"

# wine, its status the program's.
w() { wine "$@"; }

# --- the unit tests ---------------------------------------------------------------------------
test_unit() {
    if w "$cross/dice-race-tests.exe" --gtest_brief=1 >"$work/unit.log" 2>&1; then
        pass "unit tests ($(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/unit.log" | head -n 1))"
    else
        fail "unit tests (see $work/unit.log)"
        grep -E '^\[  FAILED  \]' "$work/unit.log" | head -n 20
    fi
}

# --- what the programs carry: the car icon at 256 to 16 pixels, the version in the game's
# own letters, and the manifest
test_resources() {
    local exe why
    for exe in "$exe_game" "$exe_replay"; do
        if why=$(python3 - "$exe" "$version" <<'EOF' 2>&1
import struct, sys
data = open(sys.argv[1], "rb").read()
sizes, at = set(), data.find(b"\x89PNG\r\n\x1a\n")
while at >= 0:
    sizes.add(struct.unpack(">I", data[at + 16:at + 20])[0])
    at = data.find(b"\x89PNG\r\n\x1a\n", at + 1)
sizes = sorted(sizes)
wanted = [16, 24, 32, 48, 64, 256]
if not set(wanted) <= set(sizes):
    sys.exit(f"icons of {sizes} pixels, not {wanted}")
for text in ("LENKTYNĖS", sys.argv[2]):
    if text.encode("utf-16-le") not in data:
        sys.exit(f"no version resource naming {text}")
for line in (b"<activeCodePage", b">UTF-8</activeCodePage>", b"PerMonitorV2",
             b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
    if line not in data:
        sys.exit(f"the manifest lacks {line.decode()}")
print("ok")
EOF
        ); then
            pass "$(basename "$exe"): the car icon, the version LENKTYNĖS $version and the manifest"
        else
            fail "$(basename "$exe"): $why"
        fi
    done
}

# --- the runner: the same files as the native runner's ----------------------------------------
test_runner() {
    # A scripted game: each die stopped after a few polls, and one key more a turn.
    turns() { for _ in $(seq "$1"); do printf '%s' '{wait 3}n{wait 5}n{wait 2}nn'; done; }
    three_players="x n3{Enter}Ąžuolas{Enter}Šičiūnė{Enter}ĘĖĮŲ{Enter}$(turns 300)"
    against_computer="xT1{Enter}ana{Enter}$(turns 300)"
    setup_only=" xn02{Enter}Ąžuolas{Enter}Šičiūnė ĘĖĮŲ"

    # Runs both runners on one script file with every output, in folders a and b of $1, and says
    # whether everything they wrote is the same, byte for byte.
    same_outputs() {
        local dir=$1 keys_native=$2 keys_windows=$3 seed=$4
        mkdir -p "$dir/a/shots" "$dir/b/shots"
        "$native_replay" --keys "$keys_native" --seed "$seed" --trace "$dir/a/trace.jsonl" \
            --shots "$dir/a/shots" --final "$dir/a/final.png" --wav "$dir/a/sound.wav" \
            2>"$dir/a/stderr" || { echo "the native runner failed: $(cat "$dir/a/stderr")"; return 1; }
        (cd "$dir/b" && w "$exe_replay" --keys "$keys_windows" --seed "$seed" --trace trace.jsonl \
            --shots shots --final final.png --wav sound.wav 2>stderr) ||
            { echo "the Windows runner failed: $(cat "$dir/b/stderr")"; return 1; }
        local differ
        differ=$(diff -rq "$dir/a" "$dir/b" 2>&1) || { echo "$differ" | head -n 3; return 1; }
    }

    table=(
        "three players, Lithuanian names|$three_players|7"
        "against the computer|$against_computer|1"
        "the setup questions, unfinished|$setup_only|0"
    )
    for row in "${table[@]}"; do
        IFS='|' read -r what script seed <<<"$row"
        dir=$work/runner-$((passed + failed + skipped))
        mkdir -p "$dir"
        printf '%s\n' "$script" >"$dir/script.keys"
        if why=$(same_outputs "$dir" "$dir/script.keys" "$dir/script.keys" "$seed"); then
            pass "runner: $what: trace, pictures and sound the same as the native runner's"
        else
            fail "runner: $what: $why"
        fi
    done

    # The same script written with CRLF line ends, with a Ctrl+Z in a comment-free line end, read
    # from a pipe, and under a file name in three scripts: each must give the native runner's files.
    dir=$work/runner-crlf
    mkdir -p "$dir"
    printf '%s\n%s\n' "x n2{Enter}Ąžuolas{Enter}" "B{Enter}$(turns 40)" >"$dir/lf.keys"
    sed 's/$/\r/' "$dir/lf.keys" >"$dir/crlf.keys"
    if why=$(same_outputs "$dir" "$dir/lf.keys" "$dir/crlf.keys" 3); then
        pass "runner: a CRLF script reads as its LF twin natively"
    else
        fail "runner: a CRLF script: $why"
    fi

    dir=$work/runner-pipe
    mkdir -p "$dir/a" "$dir/b"
    "$native_replay" --keys "$work/runner-crlf/crlf.keys" --seed 3 --trace "$dir/a/trace.jsonl" 2>/dev/null
    if (cd "$dir/b" && cat "$work/runner-crlf/crlf.keys" | w "$exe_replay" --keys - --seed 3 \
        --trace trace.jsonl 2>/dev/null) && cmp -s "$dir/a/trace.jsonl" "$dir/b/trace.jsonl"; then
        pass "runner: a CRLF script through a pipe gives the native trace"
    else
        fail "runner: a CRLF script through a pipe: the trace differs or the run failed"
    fi

    # Ctrl+Z is a control character, a fault in a script: read in text mode it would end the file
    # there instead, and the run would go on with what came before.
    dir=$work/runner-ctrlz
    mkdir -p "$dir"
    printf 'x \x1an\n' >"$dir/ctrlz.keys"
    status_native=0 status_windows=0
    "$native_replay" --keys "$dir/ctrlz.keys" 2>/dev/null || status_native=$?
    (cd "$dir" && w "$exe_replay" --keys ctrlz.keys 2>"$dir/stderr") || status_windows=$?
    if [ "$status_native" = 2 ] && [ "$status_windows" = 2 ] && [ "$(wc -l <"$dir/stderr")" = 1 ]; then
        pass "runner: a Ctrl+Z in a script is refused with one line, as natively"
    else
        fail "runner: a Ctrl+Z in a script: status $status_windows (native $status_native)"
    fi

    # Names in several scripts, for the script and every output.
    dir=$work/runner-names
    name="Ąžuolas ĘĖ — 日本 Ελλάδα"
    mkdir -p "$dir/a" "$dir/b"
    printf '%s\n' "$setup_only" >"$dir/$name.keys"
    "$native_replay" --keys "$dir/$name.keys" --trace "$dir/a/t.jsonl" --final "$dir/a/f.png" 2>/dev/null
    if (cd "$dir/b" && w "$exe_replay" --keys "../$name.keys" --trace "$name.jsonl" \
        --shots "$name shots" --final "$name.png" --wav "$name.wav" 2>stderr) &&
        cmp -s "$dir/a/t.jsonl" "$dir/b/$name.jsonl" && cmp -s "$dir/a/f.png" "$dir/b/$name.png" &&
        [ -f "$dir/b/$name shots/0001.png" ] && [ -f "$dir/b/$name.wav" ]; then
        pass "runner: file names in Lithuanian, Japanese and Greek letters"
    else
        fail "runner: Unicode file names: $(cat "$dir/b/stderr" 2>/dev/null)"
    fi

    # An output that exists is replaced whole, and no temporary file stays beside it.
    dir=$work/runner-replace
    mkdir -p "$dir"
    printf 'old\n' >"$dir/trace.jsonl"
    if (cd "$dir" && w "$exe_replay" --type "$setup_only" --trace trace.jsonl 2>/dev/null) &&
        "$native_replay" --type "$setup_only" --trace "$dir/native.jsonl" 2>/dev/null &&
        cmp -s "$dir/trace.jsonl" "$dir/native.jsonl" && [ "$(ls -A "$dir" | wc -l)" = 2 ]; then
        pass "runner: an existing output is replaced whole, nothing left beside it"
    else
        fail "runner: replacing an output: $(ls -A "$dir" | tr '\n' ' ')"
    fi

    # A file with two names is written in place, so that both show what was written.
    dir=$work/runner-links
    mkdir -p "$dir"
    printf 'old\n' >"$dir/one.jsonl"
    ln "$dir/one.jsonl" "$dir/two.jsonl"
    if (cd "$dir" && w "$exe_replay" --type "$setup_only" --trace one.jsonl 2>/dev/null) &&
        [ "$(head -c 1 "$dir/two.jsonl")" = "{" ] && cmp -s "$dir/one.jsonl" "$dir/two.jsonl"; then
        pass "runner: a file with two names shows the new trace under both"
    else
        fail "runner: a file with two names: the other name kept $(head -c 20 "$dir/two.jsonl")"
    fi

    # NUL, the system's device, is written in place: nothing is made beside it.
    dir=$work/runner-device
    mkdir -p "$dir"
    if (cd "$dir" && w "$exe_replay" --type "$setup_only" --trace NUL 2>stderr) &&
        [ "$(ls -A "$dir")" = stderr ] && [ ! -s "$dir/stderr" ]; then
        pass "runner: an output to NUL is written in place, nothing made beside it"
    else
        fail "runner: an output to NUL: $(ls -A "$dir" | tr '\n' ' ') $(cat "$dir/stderr")"
    fi

    # --version: one line, from both programs; the game's from a windowed program.
    for exe in "$exe_replay" "$exe_game"; do
        out=$(w "$exe" --version 2>&1 | tr -d '\r')
        base=$(basename "$exe" .exe)
        if [ "$out" = "$base $version" ]; then
            pass "$base.exe --version prints one line"
        else
            fail "$base.exe --version printed: $out"
        fi
    done
}

# --- the window -------------------------------------------------------------------------------
test_window() {
    DICE_RACE_WINDOWS_BUILD=$build DICE_RACE_WINDOWS_WORK=$work "$root/tools/windows-window-test.sh"
    if [ -f "$work/window-counts" ]; then
        while IFS='=' read -r count n; do
            case $count in
            passed) passed=$((passed + n)) ;;
            failed) failed=$((failed + n)) ;;
            skipped) skipped=$((skipped + n)) ;;
            esac
        done <"$work/window-counts"
    else
        fail "the window's tests did not run"
    fi
}

# --- the installer ----------------------------------------------------------------------------
test_installer() {
    drive_c=$WINEPREFIX/drive_c
    installed="$drive_c/Program Files/dice-race"
    # The uninstall entry's key is the installer's own; the Start-menu entry is looked for
    # wherever the system keeps every user's menu.
    key="HKLM\\$(sed -n 's/^!define UNINSTALL_KEY "\(.*\)"$/\1/p' "$root/packaging/windows/installer.nsi.in")"
    setup_status=0
    w "$setup" /S >/dev/null 2>&1 || setup_status=$?
    entry=$(find "$drive_c/ProgramData" -name 'LENKTYNĖS.lnk' -print -quit 2>/dev/null)
    entry=${entry:-"$drive_c/ProgramData/LENKTYNĖS.lnk"}
    if [ "$setup_status" -eq 0 ] && [ -f "$installed/dice-race.exe" ] &&
        [ -f "$installed/dice-race-replay.exe" ] && [ -f "$entry" ] &&
        w reg query "$key" /v QuietUninstallString >/dev/null 2>&1; then
        pass "installer: /S installs the programs, the Start-menu entry LENKTYNĖS and the uninstall entry"
    else
        fail "installer: /S left $(ls "$installed" 2>/dev/null | tr '\n' ' ') (entry: $([ -f "$entry" ] && echo yes || echo no))"
    fi
    if [ -f "$entry" ]; then
        wineserver -k >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
        w start /unix "$entry" >/dev/null 2>&1 &
        window=""
        for _ in $(seq 100); do
            window=$(xdotool search --onlyvisible --name '^LENKTYNĖS$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
            sleep 0.1
        done
        if [ -n "$window" ]; then
            pass "installer: the Start-menu entry starts the game"
            # Closed as the window manager's close button closes it; the game's process must end.
            pid=$(xdotool getwindowpid "$window" 2>/dev/null || echo "")
            if why=$(cd tests/window && python3 - "$window" "${pid:-0}" <<'EOF' 2>&1
import os, sys, time
import window_test as wt
display = wt.Display.__new__(wt.Display)
display.name = os.environ["DISPLAY"]
game = wt.Game.__new__(wt.Game)
game.display, game.window = display, sys.argv[1]
pid = int(sys.argv[2])
start = time.monotonic()
game.send_close()
while time.monotonic() - start < 5:
    try:
        with open(f"/proc/{pid}/stat") as f:
            ended = f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        ended = True
    if ended:
        print(f"ended {time.monotonic() - start:.3f} s after the close")
        sys.exit(0 if time.monotonic() - start < 1 else 1)
    time.sleep(0.005)
sys.exit("still running 5 s after the close")
EOF
            ); then
                pass "installer: closed under a window manager, the game $why"
            else
                fail "installer: closed under a window manager, the game $why"
                [ -n "$pid" ] && kill "$pid" 2>/dev/null
            fi
        else
            fail "installer: no window from the Start-menu entry within ten seconds"
        fi
    fi
    w "$installed/Uninstall.exe" /S >/dev/null 2>&1 || true
    # The uninstaller copies itself away and goes on from there: its end is the folder's end.
    for _ in $(seq 100); do
        [ -e "$installed" ] || break
        sleep 0.1
    done
    if [ ! -e "$installed" ] && [ ! -e "$entry" ] && ! w reg query "$key" >/dev/null 2>&1; then
        pass "installer: Uninstall.exe /S removes the programs, the entry and the uninstall key"
    else
        fail "installer: after Uninstall.exe /S: $(ls -A "$installed" 2>/dev/null | tr '\n' ' ')"
    fi
}

for name in resources unit runner window installer; do
    if part "$name"; then "test_$name"; else skip "the $name tests (not asked for)"; fi
done

echo "windows: $passed passed, $failed failed, $skipped skipped ($((SECONDS - start)) s under wine)"
[ "$failed" -eq 0 ]
