#!/usr/bin/env python3
"""Faults around the real dice-race in an X server, in whole games: no sound device, a sound
device that fails mid-game, signals in the middle of a race, a flood of keys typed ahead, and
the display's connection lost.
Each must meet a calm outcome: the game plays on, says at most one thing about it, and ends with
status 0. (No display at all is window_test.py's no_display.)

    fault_test.py CASE --game PATH --replay PATH
    fault_test.py --list

Exit status 0: passed; 77: skipped (says why); else failed.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import (Failure, Game, Picture, Skip, arguments, find_window,  # noqa: E402
                         list_cases, run_case, run_replay, wait_for_picture, wait_title_wait)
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
        self.process = subprocess.Popen(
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
}


def main():
    if sys.argv[1:] == ["--list"]:
        return list_cases(CASES)
    args = arguments()
    return run_case({name: lambda case=case: case(args) for name, case in CASES.items()}, args.case)


if __name__ == "__main__":
    sys.exit(main())
