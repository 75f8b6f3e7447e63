#!/usr/bin/env python3
"""Faults around the real dice-race in an X server, in whole games: no sound device, a sound
device that fails mid-game or stops taking sound, signals in the middle of a race, a flood of
keys typed ahead, and the display's connection lost or its server stopped.
Each must meet a calm outcome: the game plays on, says at most one thing about it, and ends with
status 0; where the display itself stops answering, it ends with one line and status 1. (No
display at all is window_test.py's no_display.)

    fault_test.py CASE --game PATH --replay PATH
    fault_test.py --list

Exit status 0: passed; 77: skipped (says why); else failed.
"""

import concurrent.futures
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import (Display, Failure, Game, Picture, Skip, arguments,  # noqa: E402
                         find_window, lanes, run_script, run_replay, spawn, wait_for_picture,
                         wait_title_wait)
from window_test import game_in_x as window_game_in_x  # noqa: E402

# One human who stops every die with a key typed ahead (and so never throws a 6), against the
# computer, whose dice fall as the clock seeds them: the race runs to the winner's celebration,
# and the keys left over answer nothing at the replay question, which stays.
RACE = " T1{Enter}A{Enter}" + " " * 3000


class FaultyGame(Game):
    """dice-race with the sound device of our choosing."""

    def __init__(self, display, game, workdir, **audio):
        self.display = display
        self.stderr = open(os.path.join(workdir, "stderr.txt"), "w+")
        self.process = spawn(
            [game], env=display.env(**audio),
            stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.window = find_window(display, self.process.pid)
        display.run("xdotool", "windowfocus", "--sync", self.window)

    def messages(self):
        """What the game said on standard error; SDL's own warnings that its disk device is in
        use are not the game's."""
        self.stderr.seek(0)
        return [line for line in self.stderr.read().splitlines()
                if line.strip() and not line.startswith("CRITICAL: ")]


def game_in_x(args, workdir, **audio):
    """dice-race with the sound device of our choosing, in an X server of its own."""
    return window_game_in_x(
        args, workdir, make=lambda display, game, folder: FaultyGame(display, game, folder, **audio))


def replay_question(args, workdir):
    """The runner's picture of the replay question that RACE leads to."""
    shots, final, end, wav = run_replay(args.replay, [RACE], workdir)
    if end != "keys":
        raise Skip("the race does not reach the replay question in the runner yet")
    return Picture.load(final)


def play_race(args, audio, what):
    """Plays RACE with the given sound device; the game must reach the replay question, say at
    most one thing on standard error, and end with status 0 on "n"."""
    with tempfile.TemporaryDirectory() as workdir:
        expected = replay_question(args, workdir)
        with game_in_x(args, workdir, **audio) as game:
            wait_title_wait(game, args.replay, workdir)
            game.type(RACE)
            wait_for_picture(game, expected, f"the replay question {what}", timeout=60)
            game.type("n")
            status = game.wait_exit(5)
            messages = game.messages()
            print(f"{what}: status {status}; standard error: {messages}")
            if status != 0:
                raise Failure(f"ended with status {status}")
            return messages


def case_no_sound(args):
    messages = play_race(args, {"SDL_AUDIODRIVER": "no-such-device"}, "without a sound device")
    if len(messages) != 1 or "sound" not in messages[0]:
        raise Failure("did not say once that it plays without sound")


def case_sound_fails(args):
    # The disk device writes into a file that takes no byte: it fails at its first write.
    messages = play_race(args, {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/dev/full"},
                         "with a sound device that fails")
    if len(messages) > 1:
        raise Failure("said more than one thing about the failing sound")


def case_signal_in_race(args, number):
    """A signal while the dice cycle ends the game at once with status 0."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir, SDL_AUDIODRIVER="dummy") as game:
            wait_title_wait(game, args.replay, workdir)
            game.type(" n2{Enter}A{Enter}B{Enter}")
            time.sleep(1)  # the first die cycles
            game.process.send_signal(number)
            status = game.wait_exit(2)
            print(f"{signal.Signals(number).name} in the race: status {status}")
            if status != 0:
                raise Failure(f"ended with status {status}")


def case_lost_display(args):
    """The X server gone while the game runs: one line of the game's own, and status 1."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir, SDL_AUDIODRIVER="dummy") as game:
            wait_title_wait(game, args.replay, workdir)
            game.display.server.kill()
            status = game.wait_exit(5)
            messages = game.messages()
            print(f"display lost: status {status}; standard error: {messages}")
            if status != 1 or len(messages) != 1 or not messages[0].startswith("dice-race: "):
                raise Failure("expected status 1 and one line of the game's own")


def case_flood(args):
    """20,000 keys typed while the opening title runs: the buffer keeps what it holds, the
    computer question turns every one of them down, and the next key answers it. (The machine's
    own test floods 100,000 keys; here SDL's scan of X's event queue for key repeats, which
    grows with the square of the keys waiting in X, would make that take minutes.)"""
    with tempfile.TemporaryDirectory() as workdir:
        shots, _, _, _ = run_replay(args.replay, [" n"], workdir)
        if len(shots) < 3:
            raise Skip("the runner does not reach the count question yet")
        with game_in_x(args, workdir, SDL_AUDIODRIVER="dummy") as game:
            for _ in range(4):  # in bursts that xdotool types within its time limit
                game.type("x" * 5000)
            wait_for_picture(game, Picture.load(shots[1]), "the computer question", timeout=90)
            game.type("n")
            wait_for_picture(game, Picture.load(shots[2]), "the count question after the flood")
            print("20,000 keys typed ahead; the game answered the next key")


# How each row ends the game: the window closed as a window manager closes it, or a signal.
ENDINGS = [("a close", "close"), ("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT)]


def end_by(game, how):
    if how == "close":
        game.send_close()
    else:
        game.process.send_signal(how)


class KeyTyper:
    """Keys pressed and released through the X server's test extension, as fast as the
    server takes them: xdotool would take minutes for 100,000."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = self.x.XOpenDisplay(display.name.encode())
        if not self.dpy:
            raise Failure("cannot open the display to type on")

    def type(self, letter, count):
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(letter.encode()))
        fake = self.xtst.XTestFakeKeyEvent
        for i in range(count):
            fake(self.dpy, code, 1, 0)
            fake(self.dpy, code, 0, 0)
            if i % 1000 == 999:
                self.x.XSync(self.dpy, 0)
        self.x.XSync(self.dpy, 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def case_flood_then_end(args):
    """100,000 keys typed while the game is held still, then a close or a signal as soon as it
    runs again: it ends within a second, with status 0, whatever waits behind the keys. Held
    still while it waits for a key, or while it takes a stream of keys (in the middle of SDL's
    pump, which then reads the flood itself). The rows' games start at once (in lanes), each
    in an X server of its own, and then take their turns at the keys and the end, which are
    timed."""
    if not ctypes.util.find_library("Xtst"):
        raise Skip("no X test extension library (libXtst) to type with")
    rows = [(what, how, False) for what, how in ENDINGS] + [("a close", "close", True)]
    turn = threading.Lock()

    def row(what, how, streaming, workdir):
        os.makedirs(workdir)
        with game_in_x(args, workdir, SDL_AUDIODRIVER="dummy") as game:
            wait_title_wait(game, args.replay, workdir)
            with turn:
                typer = KeyTyper(game.display)
                stream = None
                if streaming:
                    stream = threading.Thread(target=lambda: KeyTyper(game.display).type("x", 20_000))
                    stream.start()
                    time.sleep(0.2)
                game.process.send_signal(signal.SIGSTOP)
                try:
                    if stream:
                        stream.join()
                    typer.type("x", 100_000)
                finally:
                    game.process.send_signal(signal.SIGCONT)
                typer.close()
                start = time.monotonic()
                end_by(game, how)
                status = game.wait_exit(10)
                took = time.monotonic() - start
            held = "while taking keys" if streaming else "while waiting"
            print(f"held still {held}, 100,000 keys, then {what}: status {status} in "
                  f"{took:.3f} s")
            if status != 0 or took > 1:
                raise Failure(f"{what}: expected status 0 within a second")

    with tempfile.TemporaryDirectory() as workdir:
        with concurrent.futures.ThreadPoolExecutor(lanes(len(rows))) as pool:
            runs = [pool.submit(row, *row_of, os.path.join(workdir, str(i)))
                    for i, row_of in enumerate(rows)]
            for run in runs:
                run.result()


class ServerStopped:
    """The display's X server stopped (SIGSTOP) for as long as this lasts: it takes
    connections and answers nothing."""

    def __init__(self, display):
        self.display = display

    def __enter__(self):
        self.display.server.send_signal(signal.SIGSTOP)
        return self

    def __exit__(self, *exc):
        self.display.server.send_signal(signal.SIGCONT)


def check_gave_up(process, stderr, what, start):
    try:
        status = process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: the game did not end within 5 s")
    stderr.seek(0)
    lines = [line for line in stderr.read().splitlines() if line.strip()]
    print(f"{what}: status {status} in {time.monotonic() - start:.2f} s; said {lines}")
    if status != 1 or len(lines) != 1 or not lines[0].startswith("dice-race: "):
        raise Failure(f"{what}: expected status 1 and one line of the game's own")


def case_hung_display(args):
    """The X server stopped, in the title or before the game starts: a signal ends the game
    within a few seconds, with one line and status 1, instead of its waiting on the server
    for ever."""
    rows = [("stopped in the title, then SIGTERM", "title", signal.SIGTERM),
            ("stopped in the title, then SIGINT", "title", signal.SIGINT),
            ("stopped before the game starts, then SIGTERM", "before", signal.SIGTERM)]
    with tempfile.TemporaryDirectory() as workdir:
        for what, when, number in rows:
            display = Display()
            process = None
            try:
                with open(os.path.join(workdir, f"{when}-{number}.txt"), "w+") as stderr:
                    env = display.env(SDL_AUDIODRIVER="dummy")
                    if when == "title":
                        process = subprocess.Popen([args.game], env=env, stderr=stderr,
                                                   stdout=subprocess.DEVNULL)
                        find_window(display, process.pid)
                        time.sleep(0.5)  # the title runs
                        with ServerStopped(display):
                            time.sleep(0.5)
                            start = time.monotonic()
                            process.send_signal(number)
                            check_gave_up(process, stderr, what, start)
                    else:
                        with ServerStopped(display):
                            process = subprocess.Popen([args.game], env=env, stderr=stderr,
                                                       stdout=subprocess.DEVNULL)
                            time.sleep(1)
                            start = time.monotonic()
                            process.send_signal(number)
                            check_gave_up(process, stderr, what, start)
            finally:
                if process and process.poll() is None:
                    process.kill()
                    process.wait()
                display.close()


def case_stalled_speaker(args):
    """A sound device that stops taking sound: SDL's disk device, or ALSA's file plugin,
    writing into a pipe that is held open and never read, so that its writes never return.
    The notes go on in silence after a bounded wait, with one line, and a close or a signal
    ends the game at once, before and after the speaker was given up."""
    if not args.play:
        raise Skip("needs --play")
    # (what, how it ends, seconds into the notes): None plays the notes out.
    endings = [("played out", None, 0), ("closed before the speaker is given up", "close", 1.2),
               ("closed after", "close", 3), ("SIGTERM after", signal.SIGTERM, 3),
               ("SIGINT before", signal.SIGINT, 1.2)]
    with tempfile.TemporaryDirectory() as workdir:
        pipe = os.path.join(workdir, "speaker")
        os.mkfifo(pipe)
        alsa = os.path.join(workdir, "asound.conf")
        with open(alsa, "w") as f:
            f.write('pcm.!default { type file; slave { pcm { type null } }; '
                    f'file "{pipe}"; format "raw" }}\n')
        devices = [("the disk device", {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": pipe})]
        if ctypes.util.find_library("asound"):
            devices.append(("ALSA's file plugin",
                            {"SDL_AUDIODRIVER": "alsa", "ALSA_CONFIG_PATH": alsa}))
        held = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)  # open for the device, never read
        display = Display()
        try:
            for device, audio in devices:
                for ending, how, after in endings:
                    play_stalled(args, display, workdir, audio, f"{device}, {ending}", how,
                                 after)
                    # The next run starts with an empty pipe.
                    try:
                        while os.read(held, 1 << 16):
                            pass
                    except BlockingIOError:
                        pass
        finally:
            os.close(held)
            display.close()


def play_stalled(args, display, workdir, audio, what, how, after):
    with open(os.path.join(workdir, "stderr.txt"), "w+") as stderr:
        start = time.monotonic()
        process = subprocess.Popen([args.play, "T120 L4 CDEFGAB"], env=display.env(**audio),
                                   stdout=subprocess.PIPE, stderr=stderr, text=True)
        try:
            if how is None:
                out, _ = process.communicate(timeout=10)
                status = process.returncode
                took = f"PLAY took {out.strip()} s"
            else:
                game = Game.__new__(Game)
                game.display, game.process = display, process
                game.window = find_window(display, process.pid)
                time.sleep(max(0, after - (time.monotonic() - start)))
                ended = time.monotonic()
                end_by(game, how)
                status = game.wait_exit(1)
                took = f"ended in {time.monotonic() - ended:.3f} s"
        except subprocess.TimeoutExpired:
            raise Failure(f"{what}: PLAY did not end within 10 s")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        stderr.seek(0)
        # SDL's own warnings that its disk device is in use are not the game's.
        lines = [line for line in stderr.read().splitlines()
                 if line.strip() and not line.startswith("CRITICAL: ")]
        print(f"{what}: status {status}, {took}; said {lines}")
        if status != 0:
            raise Failure(f"{what}: ended with status {status}")
        if len(lines) > 1 or (how is None and (len(lines) != 1 or "sound" not in lines[0])):
            raise Failure(f"{what}: expected one line about the sound at most")


def tools_missing():
    return [tool for tool in ("Xvfb", "xdotool", "import")
            if not any(os.access(os.path.join(d, tool), os.X_OK)
                       for d in os.environ.get("PATH", "").split(os.pathsep))]


def case_needing_x(case):
    def run(args):
        if tools_missing():
            raise Skip(f"not installed: {', '.join(tools_missing())}")
        case(args)
    return run


CASES = {
    "no_sound_in_game": case_needing_x(case_no_sound),
    "sound_fails": case_needing_x(case_sound_fails),
    "sigint_in_race": case_needing_x(lambda args: case_signal_in_race(args, signal.SIGINT)),
    "sigterm_in_race": case_needing_x(lambda args: case_signal_in_race(args, signal.SIGTERM)),
    "flood": case_needing_x(case_flood),
    "lost_display": case_needing_x(case_lost_display),
    # A close or a signal behind 100,000 keys, the X server stopped, a speaker that stops taking
    # sound.
    "flood_then_end": case_needing_x(case_flood_then_end),
    "hung_display": case_needing_x(case_hung_display),
    "stalled_speaker": case_needing_x(case_stalled_speaker),
}


def main():
    # How soon a close ends the game behind a flood of keys: a measure of time, which the
    # sanitizers stretch.
    return run_script(CASES, full_speed={"flood_then_end"})


if __name__ == "__main__":
    sys.exit(main())
