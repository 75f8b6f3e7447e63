#!/usr/bin/env python3
"""The real dice-race in a real X server (Xvfb), typed at with xdotool and read by screenshots.

    window_test.py CASE --game PATH --replay PATH [--play PATH]
    window_test.py --list

Each case starts its own Xvfb, on a display number the server picks free (-displayfd), so that
cases run side by side. Exit status 0: passed; 77: skipped (says why); else failed.
"""

import argparse
import concurrent.futures
import contextlib
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77

# Key script names and the X keysyms that type them.
KEYSYMS = {
    "Enter": "Return", "Esc": "Escape", "Backspace": "BackSpace", "Tab": "Tab",
    "Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right", "Home": "Home", "End": "End",
    "PgUp": "Prior", "PgDn": "Next", "Ins": "Insert", "Del": "Delete",
    **{f"F{n}": f"F{n}" for n in range(1, 13)},
}

# A game from the title through the setup questions: each step is what is typed at one blocking
# read. The last step is left unfinished, so that the picture at the end shows its echo.
SETUP_STEPS = [" ", "x", "n", "0{Enter}", "2{Enter}", "Ąžuolas{Enter}", "Šičiūnė ĘĖĮŲ"]
# The same game on to the board: the first player's three dice are stopped by keys typed
# ahead, so that they stop where the runner's do, and the picture at the key that ends the
# throw is compared.
BOARD_STEPS = [" ", "n", "2{Enter}", "A{Enter}", "B{Enter}   "]


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def spawn(command, **kwargs):
    """A game or an X server, started in a process group of its own. The tests stop both at
    times (SIGSTOP), and the kernel hangs up (SIGHUP) the stopped processes of a group that is
    left orphaned, as the group of a test run from a background job is when the shell that
    started the job exits. A group of its own, whose parent (this script) is outside it, is
    never orphaned while the test runs."""
    return subprocess.Popen(command, process_group=0, **kwargs)


def lanes(games):
    """How many of a case's games start at once: one for every two processors the test may
    use, so that on two cores they take their turns, as a test beside them needs."""
    return max(1, min(games, len(os.sched_getaffinity(0)) // 2))


class Display:
    """An Xvfb of our own, on a free display number."""

    def __init__(self, width=1024, height=768):
        read_end, write_end = os.pipe()
        self.server = spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.name = f":{number}"

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.name, SDL_VIDEODRIVER="x11")
        env.update(extra)
        return env

    def run(self, *args, **kwargs):
        return subprocess.run(list(args), env=self.env(), check=True, timeout=20,
                              stdout=subprocess.PIPE, **kwargs).stdout

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=5)


def find_window(display, pid):
    """The visible window of process `pid`, once it has one (within ten seconds)."""
    deadline = time.monotonic() + 10
    while True:
        try:
            out = display.run("timeout", "10", "xdotool", "search", "--sync", "--onlyvisible",
                              "--pid", str(pid), stderr=subprocess.DEVNULL)
            return out.split()[0].decode()
        except subprocess.CalledProcessError:
            # A window gone while the search looked at it: SDL makes the game's window anew,
            # still hidden, when the game tries an OpenGL renderer on it.
            if time.monotonic() > deadline:
                raise Failure(f"no window of process {pid} within ten seconds")
            time.sleep(0.1)


class Game:
    """dice-race running in the display, with its window."""

    def __init__(self, display, game, workdir):
        self.display = display
        self.audio = os.path.join(workdir, "audio.raw")
        self.stderr = open(os.path.join(workdir, "stderr.txt"), "w+")
        self.process = spawn(
            [game], env=display.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.audio),
            stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.window = find_window(display, self.process.pid)
        display.run("xdotool", "windowfocus", "--sync", self.window)

    def type(self, step):
        """Types a step of a key script. Text and Enter go in one burst ("\\r" types Return),
        so that keys typed ahead queue up as the runner's do: a key typed ahead of an INKEY$
        loop is taken at its first poll."""
        burst = ""
        for name, text in re.findall(r"\{(\w+)\}|([^{]+)", step):
            if name == "Enter" or not name:
                burst += "\r" if name else text
                continue
            if burst:
                self.type_burst(burst)
                burst = ""
            self.display.run("xdotool", "key", KEYSYMS[name])
        if burst:
            self.type_burst(burst)

    def type_burst(self, text):
        if text.isascii():
            # Held still while the keys arrive, the game finds them all waiting at once.
            self.process.send_signal(signal.SIGSTOP)
            try:
                self.display.run("xdotool", "type", "--delay", "0", text)
                time.sleep(0.05)
            finally:
                self.process.send_signal(signal.SIGCONT)
        else:
            # xdotool types a letter that the keyboard map lacks (ą, ž) by mapping a spare key
            # to it for a moment, which the game must see while it lasts: longer where the
            # build is slower, or a letter is lost and the picture never comes.
            delay = str(round(60 * time_scale()))
            self.display.run("xdotool", "type", "--delay", delay, text)

    def screenshot(self):
        return Picture.read(self.display.run("import", "-window", self.window, "-depth", "8", "ppm:-"))

    def cpu_seconds(self):
        """The processor time of all the game's threads, to the nanosecond: the scheduler's own
        count, where the clock ticks of utime and stime would give a share of 1% over ten
        seconds to within a third of itself."""
        total = 0
        for task in os.listdir(f"/proc/{self.process.pid}/task"):
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except FileNotFoundError:
                pass  # a thread that has just ended
        return total / 1e9

    def cpu_share(self, seconds):
        start_cpu, start = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        return (self.cpu_seconds() - start_cpu) / (time.monotonic() - start)

    def send_close(self):
        """What a window manager sends when the close button is pressed."""
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = x.XOpenDisplay(self.display.name.encode())
        protocols = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        delete = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        window = int(self.window)
        # XClientMessageEvent: type, serial, send_event, display, window, message_type, format,
        # then five longs of data; an XEvent is 24 longs in all.
        event = struct.pack("=i4xQi4xQQQi4x5q", 33, 0, 1, dpy, window, protocols, 32,
                            delete, 0, 0, 0, 0)
        event = ctypes.create_string_buffer(event.ljust(192, b"\0"), 192)
        x.XSendEvent(dpy, window, 0, 0, event)
        x.XFlush(dpy)
        x.XCloseDisplay(dpy)

    def wait_exit(self, within):
        try:
            return self.process.wait(timeout=within)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game did not end within {within} s")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def read(ppm):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not m:
            raise Failure("not a PPM picture")
        w, h = int(m[1]), int(m[2])
        return Picture(w, h, ppm[m.end():m.end() + w * h * 3])

    @staticmethod
    def load(path):
        return Picture.read(subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                                           check=True).stdout)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i:i + 3]

    def rows(self, ys):
        return b"".join(self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in ys)

    def scaled_down(self, width, height, rows=None):
        """The screen of width x height seen in this window: the centre of every screen pixel
        in the 4:3 viewport (of these of its rows only, if given). None when the black bars
        around the viewport are not black."""
        vw = min(self.width, self.height * 4 // 3)
        vh = vw * 3 // 4
        vx, vy = (self.width - vw) // 2, (self.height - vh) // 2
        for x, y in ((0, 0), (self.width - 1, self.height - 1)):
            if (vx or vy) and self.at(x, y) != b"\0\0\0":
                return None
        xs = [vx + (2 * sx + 1) * vw // (2 * width) for sx in range(width)]
        out = bytearray()
        rows = range(height) if rows is None else rows
        for sy in rows:
            y = vy + (2 * sy + 1) * vh // (2 * height)
            row = self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
            for x in xs:
                out += row[x * 3:x * 3 + 3]
        return Picture(width, len(rows), bytes(out))

    def within_neighbours(self, other):
        """Every channel of every pixel lies within the range of the other picture's 3x3
        neighbourhood of that pixel."""
        w, h, rgb = other.width, other.height, other.rgb
        for y in range(h):
            rows = [rgb[r * w * 3:(r + 1) * w * 3] for r in (max(0, y - 1), y, min(h - 1, y + 1))]
            mine = self.rgb[y * w * 3:(y + 1) * w * 3]
            for x in range(w):
                if mine[x * 3:x * 3 + 3] == rows[1][x * 3:x * 3 + 3]:
                    continue
                for c in range(3):
                    near = [row[xx * 3 + c] for row in rows
                            for xx in (max(0, x - 1), x, min(w - 1, x + 1))]
                    if not min(near) <= mine[x * 3 + c] <= max(near):
                        return False
        return True

    def differences(self, other):
        return sum(1 for i in range(0, len(self.rgb), 3) if self.rgb[i:i + 3] != other.rgb[i:i + 3])


def time_scale():
    """How much slower this build runs (the sanitizers'); see DICE_RACE_TEST_TIME_SCALE."""
    return float(os.environ.get("DICE_RACE_TEST_TIME_SCALE", "1"))


def wait_for_picture(game, expected, what, timeout=40, exact=True):
    """The window shows the expected screen: animations run first, so wait for it. Not exact:
    each pixel may be blended with its neighbours, as a scale that is no whole factor does at
    the edges between pixels."""
    deadline = time.monotonic() + timeout * time_scale()
    # Every eighth row first: while the picture is still on its way, they tell so at an eighth
    # of the cost of the whole, which keeps a waiting test light beside the others.
    sample = range(0, expected.height, 8)
    wanted = expected.rows(sample)
    shot = None
    while time.monotonic() < deadline:
        if game.process.poll() is not None:
            raise Failure(f"{what}: the game ended (status {game.process.returncode})")
        shot = game.screenshot()
        few = shot.scaled_down(expected.width, expected.height, sample) if exact else None
        if not exact or (few and few.rgb == wanted):
            seen = shot.scaled_down(expected.width, expected.height)
            if seen and (seen.rgb == expected.rgb or (not exact and seen.within_neighbours(expected))):
                return
        time.sleep(0.1)
    seen = shot.scaled_down(expected.width, expected.height) if shot else None
    if seen and os.environ.get("DICE_RACE_WINDOW_KEEP"):
        keep = os.environ["DICE_RACE_WINDOW_KEEP"]
        for name, picture in (("seen", seen), ("expected", expected)):
            with open(os.path.join(keep, f"{name}.ppm"), "wb") as f:
                f.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.rgb)
    diff = seen.differences(expected) if seen else "all (bars not black)"
    raise Failure(f"{what}: the window differs from the runner's picture in {diff} pixels")


def run_replay(replay, steps, workdir):
    """The runner's pictures for the same keys: one at each blocking read, and the last."""
    shots = os.path.join(workdir, "shots")
    os.makedirs(shots, exist_ok=True)
    final = os.path.join(workdir, "final.png")
    trace = os.path.join(workdir, "trace.jsonl")
    wav = os.path.join(workdir, "replay.wav")
    result = subprocess.run([replay, "--type", "".join(steps), "--seed", "0", "--shots", shots,
                             "--final", final, "--trace", trace, "--wav", wav],
                            stderr=subprocess.PIPE, timeout=60)
    names = sorted(n for n in os.listdir(shots) if re.fullmatch(r"\d{4}\.png", n))
    if result.returncode != 0 or not names or not os.path.exists(final):
        raise Failure(f"the runner failed: {result.stderr.decode().strip()}")
    with open(trace) as f:
        last = f.read().strip().splitlines()[-1]
    end = re.search(r'"end":"(\w+)"', last)
    return [os.path.join(shots, n) for n in names], final, end[1] if end else "", wav


def wait_title_wait(game, replay, workdir):
    """The title wait: the runner's picture of it, or else a picture that holds still."""
    try:
        shots, _, _, _ = run_replay(replay, [""], workdir)
        wait_for_picture(game, Picture.load(shots[0]), "the title wait")
    except Skip:
        deadline = time.monotonic() + 40
        before = game.screenshot().rgb
        while time.monotonic() < deadline:
            time.sleep(0.5)
            now = game.screenshot().rgb
            if now == before:
                return
            before = now
        raise Failure("the picture never held still")



@contextlib.contextmanager
def game_in_x(args, workdir, size=(1024, 768), make=None):
    """dice-race in an X server of its own, both gone again afterwards. `make` builds the game
    (display, path, workdir) when a case needs another kind than Game."""
    display = Display(*size)
    game = None
    try:
        game = (make or Game)(display, args.game, workdir)
        yield game
    finally:
        if game:
            game.kill()
        display.close()

def case_pictures(args, steps):
    with tempfile.TemporaryDirectory() as workdir:
        shots, final, end, _ = run_replay(args.replay, steps, workdir)
        with game_in_x(args, workdir) as game:
            for i, shot in enumerate(shots):
                wait_for_picture(game, Picture.load(shot), f"read {os.path.basename(shot)}")
                print(f"read {os.path.basename(shot)} matches")
                if i < len(steps):
                    game.type(steps[i])
            if end == "END":
                if game.wait_exit(5) != 0:
                    raise Failure(f"END gave status {game.process.returncode}")
            elif end == "keys":
                # A read waits with the picture the runner ends on.
                wait_for_picture(game, Picture.load(final), "the last picture")
            print(f"{len(shots)} reads match" + {"END": ", and the game ended at END",
                                                  "keys": ", and so does the last picture"}.get(end, ""))


def case_ctrl_letters(args):
    """Ctrl with a letter is a key, as a PC keyboard gives it: three Ctrl+A stop the three dice
    where the runner's three blanks do."""
    with tempfile.TemporaryDirectory() as workdir:
        shots, final, _, _ = run_replay(args.replay, BOARD_STEPS, workdir)
        with game_in_x(args, workdir) as game:
            for shot, step in zip(shots, BOARD_STEPS[:-1]):
                wait_for_picture(game, Picture.load(shot), f"read {os.path.basename(shot)}")
                game.type(step)
            wait_for_picture(game, Picture.load(shots[len(BOARD_STEPS) - 1]), "the last name")
            game.process.send_signal(signal.SIGSTOP)
            try:
                game.display.run("xdotool", "type", "--delay", "0", "B\r")
                game.display.run("xdotool", "key", "--delay", "0", "ctrl+a", "ctrl+a", "ctrl+a")
                time.sleep(0.05)
            finally:
                game.process.send_signal(signal.SIGCONT)
            wait_for_picture(game, Picture.load(final), "the dice stopped by Ctrl+A")
            print("three Ctrl+A stopped the dice where three blanks do")


def case_resized(args):
    """The window opens at the largest whole multiple of 640x480 that fits; resized, the picture
    is letterboxed, exact at whole factors, and blurred by no more than one pixel otherwise."""
    with tempfile.TemporaryDirectory() as workdir:
        shots, _, _, _ = run_replay(args.replay, [""], workdir)
        expected = Picture.load(shots[0])
        with game_in_x(args, workdir, size=(2048, 1536)) as game:
            size = game.screenshot()
            if (size.width, size.height) != (1920, 1440):
                raise Failure(f"opened at {size.width}x{size.height}, not 1920x1440")
            wait_for_picture(game, expected, "at 1920x1440")
            game.display.run("xdotool", "windowmove", "--sync", game.window, "0", "0")
            for width, height in ((1280, 960), (1000, 640), (700, 700)):
                game.display.run("xdotool", "windowsize", "--sync", game.window, str(width),
                            str(height))
                exact = width * 3 == height * 4 and width % expected.width == 0
                wait_for_picture(game, expected, f"at {width}x{height}", exact=exact)
            print("opened at 1920x1440; exact at 1280x960; letterboxed at 1000x640 and 700x700")


def resident_mb(process):
    with open(f"/proc/{process.pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS")) / 1024


def case_memory_resized(args):
    """A window of 16384x12288 is drawn a strip at a time, without a picture of its size: the
    memory stays as it was, at that size and back at 640x480."""
    with tempfile.TemporaryDirectory() as workdir:
        shots, _, _, _ = run_replay(args.replay, [""], workdir)
        expected = Picture.load(shots[0])
        with game_in_x(args, workdir) as game:
            wait_for_picture(game, expected, "the title wait")
            start = resident_mb(game.process)
            sizes = []
            for width, height in ((16384, 12288), (640, 480)):
                game.display.run("xdotool", "windowsize", "--sync", game.window, str(width),
                                 str(height))
                time.sleep(1.5)  # drawn at its new size
                sizes.append(resident_mb(game.process))
            wait_for_picture(game, expected, "back at 640x480")
            print(f"resident: {start:.0f} MB, {sizes[0]:.0f} MB at 16384x12288, "
                  f"{sizes[1]:.0f} MB back at 640x480")
            if sizes[0] > start + 50:  # the window's picture alone would be 768 MB
                raise Failure("the memory grew with the window")
            if sizes[1] > start + 50:
                raise Failure("the memory did not go back")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint32)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class RowReader:
    """Single rows of a window, read straight from the X server: a screenshot of a window of
    5760x4320 would keep the server busier than the game."""

    def __init__(self, display, window):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.name.encode())
        self.window = int(window)

    def row(self, x, y, width, columns):
        """The pixels 0xRRGGBB at these columns of the row from (x, y), width long."""
        image = self.x.XGetImage(self.dpy, self.window, x, y, width, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise Failure("cannot read the window")
        data = image.contents.data
        pixels = [data[i] & 0xFFFFFF for i in columns]
        self.x.XFree(ctypes.cast(image.contents.data, ctypes.c_void_p))
        self.x.XFree(image)
        return pixels

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def title_length(args, workdir, desktop, expected):
    """Seconds from the window's opening to the title wait, told by a few of its rows."""
    os.makedirs(workdir, exist_ok=True)
    with game_in_x(args, workdir, size=desktop) as game:
        start = time.monotonic()
        geometry = dict(line.split("=") for line in game.display.run(
            "xdotool", "getwindowgeometry", "--shell", game.window).decode().split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        vw = min(width, height * 4 // 3)
        vh = vw * 3 // 4
        vx, vy = (width - vw) // 2, (height - vh) // 2
        rows = [y for y in range(0, expected.height, 7)
                if any(expected.at(x, y) != b"\0\0\0" for x in range(expected.width))]
        xs = range(0, expected.width, 5)
        columns = [(2 * x + 1) * vw // (2 * expected.width) for x in xs]
        wanted = {y: [int.from_bytes(expected.at(x, y), "big") for x in xs] for y in rows}
        reader = RowReader(game.display, game.window)
        try:
            deadline = start + 60
            while time.monotonic() < deadline:
                if all(reader.row(vx, vy + (2 * y + 1) * vh // (2 * expected.height), vw,
                                  columns) == wanted[y] for y in rows):
                    return time.monotonic() - start, width, height
                time.sleep(0.05)
        finally:
            reader.close()
        raise Failure(f"no title wait on a desktop of {desktop[0]}x{desktop[1]}")


def case_title_length(args):
    """On an 8K desktop, where the window opens at 5760x4320 and is drawn a strip at a time,
    the opening title lasts as long as in a window of 640x480."""
    with tempfile.TemporaryDirectory() as workdir:
        shots, _, _, _ = run_replay(args.replay, [""], workdir)
        expected = Picture.load(shots[0])
        # Both at once where there are processors enough, each in an X server of its own.
        with concurrent.futures.ThreadPoolExecutor(lanes(2)) as pool:
            runs = [pool.submit(title_length, args, os.path.join(workdir, name), desktop, expected)
                    for name, desktop in (("small", (1024, 768)), ("large", (7680, 4320)))]
            (small, _, _), (large, width, height) = (run.result() for run in runs)
        print(f"the opening title: {small:.2f} s at 640x480, {large:.2f} s at {width}x{height}")
        if (width, height) != (5760, 4320):
            raise Failure(f"the window opened at {width}x{height}, not 5760x4320")
        if large > small * 1.05:
            raise Failure("the title took longer on the large desktop")


def end_game(game, how, what):
    """Closes the window (how == "close") or sends the signal `how`: the game must end with
    status 0 within a second."""
    start = time.monotonic()
    if how == "close":
        game.send_close()
    else:
        game.process.send_signal(how)
    status = game.wait_exit(1)
    if status != 0:
        raise Failure(f"ended with status {status}")
    print(f"{what}ended with status 0 in {time.monotonic() - start:.3f} s")


def case_close(args, how, when):
    """Closing the window, or a signal, ends the game at once with status 0."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir) as game:
            if when == "question":
                wait_title_wait(game, args.replay, workdir)
            elif when == "line input":
                # Half way through the answer to the player count.
                play_steps(game, args.replay, [" ", "n", "1"], workdir)
            else:
                time.sleep(0.2)  # inside the opening title
            end_game(game, how, "")


def case_toggle_storm(args, how):
    """Fullscreen switched 200 times as fast as keys go: the presses are folded, so closing the
    window or a signal right after still ends the game within a second."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir) as game:
            wait_title_wait(game, args.replay, workdir)
            # Two milliseconds apart, or the presses would pass for a held key's repeats.
            game.display.run("xdotool", "key", "--delay", "2", *["F11"] * 100,
                             *["alt+Return"] * 100)
            end_game(game, how, "200 toggles, then ")


def case_fullscreen(args):
    """Under a window manager, F11 fills the screen with the picture and Alt+Enter brings the
    window back."""
    if not shutil.which("evilwm"):
        raise Skip("no window manager to test with (evilwm)")
    with tempfile.TemporaryDirectory() as workdir:
        shots, _, _, _ = run_replay(args.replay, [""], workdir)
        expected = Picture.load(shots[0])
        display = Display()
        manager = subprocess.Popen(["evilwm", "-fn", "fixed"], env=display.env(),
                                   stderr=subprocess.DEVNULL)
        game = None
        try:
            time.sleep(0.5)
            game = Game(display, args.game, workdir)
            wait_for_picture(game, expected, "the title wait")
            for keys, size, exact in (("F11", (1024, 768), False), ("alt+Return", (640, 480), True)):
                display.run("xdotool", "key", keys)
                deadline = time.monotonic() + 5
                while (game.screenshot().width, game.screenshot().height) != size:
                    if time.monotonic() > deadline:
                        raise Failure(f"{keys} did not make the window {size[0]}x{size[1]}")
                    time.sleep(0.05)
                wait_for_picture(game, expected, f"at {size[0]}x{size[1]}", exact=exact)
            print("F11 filled the screen, Alt+Enter brought the window back")
        finally:
            if game:
                game.kill()
            manager.terminate()
            manager.wait()
            display.close()


def case_close_during_play(args):
    with tempfile.TemporaryDirectory() as workdir:
        display = Display()
        try:
            process = subprocess.Popen([args.play, "L2 CDEFGAB"], env=display.env(
                SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(workdir, "audio.raw")),
                stdout=subprocess.DEVNULL)
            game = Game.__new__(Game)
            game.display, game.process = display, process
            game.window = find_window(display, process.pid)
            time.sleep(0.5)  # into the notes, which last seven seconds
            start = time.monotonic()
            game.send_close()
            status = game.wait_exit(1)
            print(f"ended with status {status} in {time.monotonic() - start:.3f} s")
            if status != 0:
                raise Failure(f"ended with status {status}")
        finally:
            if process.poll() is None:
                process.kill()
            display.close()


def play_steps(game, replay, steps, workdir):
    """Types the steps, each at the read where the runner's picture for the same keys shows,
    and, when the run ends waiting at a read, for the runner's last picture."""
    shots, final, end, _ = run_replay(replay, steps, workdir)
    for shot, step in zip(shots, steps):
        wait_for_picture(game, Picture.load(shot), os.path.basename(shot))
        game.type(step)
    if end == "keys":
        wait_for_picture(game, Picture.load(final), "the last picture")


def check_animation_share(game, what, seconds):
    before = game.screenshot()
    share = game.cpu_share(seconds)
    if game.screenshot().rgb == before.rgb:
        raise Skip(f"nothing animates: {what}")
    print(f"{what}: {share:.2%} of a core")
    # Measured here 0.8% to 1.4% from run to run of the same game (docs/performance.md); the
    # bound is what sending the whole window at every frame, or a wait that spins, would pass.
    if share > 0.025 * time_scale():
        raise Failure(f"more than {2.5 * time_scale():g}% of a core while animating")


def case_cpu(args):
    """The processor's share in one game, as a player meets the three: the opening title's
    animation, the wait for a key after it, and the dice cycling on the board."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir) as game:
            # Most of the title's 11 seconds, from just after the window opened.
            time.sleep(0.5)
            check_animation_share(game, "during the opening title", 9)
            wait_title_wait(game, args.replay, workdir)
            share = game.cpu_share(3)
            print(f"waiting for a key: {share:.2%} of a core")
            if share > 0.01:
                raise Failure("more than 1% of a core while waiting")
            play_steps(game, args.replay, [" ", "n", "2{Enter}", "A{Enter}", "B{Enter}"],
                       workdir)
            time.sleep(0.5)  # the board is drawn; the first die cycles
            check_animation_share(game, "cycling dice on the board", 10)


def notes_of(samples, rate):
    """The notes of a recording: (frequency, seconds) for every stretch of sound, from the
    zero crossings of its square wave."""
    notes, start, crossings, last_sign, silent_run = [], None, 0, 0, 0
    for i, s in enumerate(samples):
        if s == 0:
            silent_run += 1
            if start is not None and silent_run > rate // 100:
                notes.append((crossings / 2 / ((i - silent_run - start) / rate), (i - start) / rate))
                start, crossings = None, 0
            continue
        silent_run = 0
        sign = 1 if s > 0 else -1
        if start is None:
            start, last_sign = i, sign
        elif sign != last_sign:
            crossings += 1
            last_sign = sign
    return [round(f) for f, length in notes if length > 0.02]


def case_title_and_icon(args):
    """The title bar names the game, and the icon is the title car (what icon_png also writes
    for the desktop): 256x256, transparent around the car, and not empty."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir) as game:
            name = game.display.run("xprop", "-id", game.window, "_NET_WM_NAME").decode()
            icon = game.display.run("xprop", "-id", game.window, "-f", "_NET_WM_ICON", "32c",
                               "_NET_WM_ICON").decode()
            numbers = [int(n) for n in re.findall(r"\d+", icon.split("=", 1)[-1])]
            print(name.strip(), f"icon {numbers[:2]}")
            if '"LENKTYNĖS"' not in name:
                raise Failure("the title bar does not name the game")
            if numbers[:2] != [256, 256]:
                raise Failure("no 256x256 icon")
            pixels = numbers[2:2 + 256 * 256]
            opaque = sum(1 for p in pixels if p >> 24 == 255)
            if not 0 < opaque < len(pixels) or pixels[0] >> 24 != 0:
                raise Failure(f"the icon has {opaque} opaque pixels and a corner of {pixels[0]:#x}")


def case_no_display(args):
    """No desktop at all, and a DISPLAY where no X server answers: one line each, in words.
    XDG_RUNTIME_DIR is unset too, which the Wayland library would complain about on its own."""
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
    for extra, named in (({}, "DISPLAY and WAYLAND_DISPLAY are unset"),
                         ({"DISPLAY": ":9997"}, "DISPLAY=:9997")):
        result = subprocess.run([args.game], env={**base, **extra}, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=10, text=True)
        lines = result.stderr.strip().splitlines()
        print(f"{extra}: status {result.returncode}, said {lines}")
        if result.returncode != 1 or len(lines) != 1 or "cannot open a window" not in lines[0]:
            raise Failure("expected status 1 and one line saying that no window can be opened")
        # What is missing and what to do, in words: no video driver's name.
        if named not in lines[0] or "desktop session" not in lines[0] or "kmsdrm" in lines[0]:
            raise Failure(f"the line does not say what is missing and what to do: {lines[0]}")


EFC = [1319, 1397, 1047]  # E, F and C of the sixth octave, as PLAY sounds them by default


def case_speaker(args):
    """PLAY through the window's speaker: SDL's disk driver records the square wave."""
    with tempfile.TemporaryDirectory() as workdir:
        display = Display()
        audio = os.path.join(workdir, "audio.raw")
        try:
            result = subprocess.run([args.play, "EFC"], env=display.env(
                SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio), stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=20, text=True)
            if result.returncode != 0:
                raise Failure(f"status {result.returncode}: {result.stderr}")
            with open(audio, "rb") as f:
                data = f.read()
            heard = notes_of(struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2]),
                             44100)
            print(f"heard {heard} Hz; PLAY took {result.stdout.strip()} s")
            if len(heard) != 3 or any(abs(h - e) > e * 0.01 for h, e in zip(heard, EFC)):
                raise Failure(f"expected the notes {EFC}")
        finally:
            display.close()


def case_no_speaker(args):
    """No sound device: one notice, the notes take their time in silence, the game goes on.
    The card ALSA is sent to does not exist, and no sound server answers: a driver that does
    not exist, ALSA asked for by name, and SDL's own choice of driver."""
    display = Display()
    nowhere = {"ALSA_CARD": "no-such-card", "PULSE_SERVER": "unix:/nonexistent",
               "PIPEWIRE_REMOTE": "nonexistent"}
    drivers = (("no such driver", {"SDL_AUDIODRIVER": "no-such-driver"}),
               ("ALSA", {"SDL_AUDIODRIVER": "alsa"}), ("SDL's choice", {}))

    def play(driver):
        env = {k: v for k, v in display.env(**nowhere, **driver).items()
               if k != "SDL_AUDIODRIVER" or driver}
        return subprocess.run([args.play, "EFC"], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=20, text=True)

    try:
        # The three at once: each mostly waits out its silent notes.
        with concurrent.futures.ThreadPoolExecutor(len(drivers)) as pool:
            results = list(pool.map(play, (driver for _, driver in drivers)))
        for (what, _), result in zip(drivers, results):
            lines = result.stderr.strip().splitlines()
            print(f"{what}: status {result.returncode}, PLAY took {result.stdout.strip()} s, "
                  f"said {lines}")
            if result.returncode != 0 or len(lines) != 1 or "sound" not in lines[0]:
                raise Failure("expected status 0 and one notice about the sound")
            if not 1.3 < float(result.stdout) < 1.7:
                raise Failure("the silent notes did not take their time")
    finally:
        display.close()


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    parser.add_argument("--game", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--play", help="the speaker check, tests/window/play_notes.cpp")
    return parser.parse_args()


def run_case(cases, name):
    """Runs the named case; the exit status: 0 passed, SKIP skipped, 1 failed."""
    try:
        cases[name]()
    except Skip as skip:
        print(f"SKIPPED: {skip}")
        return SKIP
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    return 0


def tools_missing(case):
    """What a case needs and the machine lacks: all but no_display run in an X server of their
    own, typed at and looked at with these tools."""
    if case == "no_display":
        return []
    return [tool for tool in ("Xvfb", "xdotool", "xprop", "import", "convert")
            if not shutil.which(tool)]


def list_cases(cases, alone=(), full_speed=(), unsanitized=()):
    """One line a case, for the build to register each as a test of its own: its name, then
    "alone" if it must run with nothing beside it, "full-speed" if a build slowed down (the
    sanitizers') cannot hold it, and "unsanitized" if it needs what a sanitized program cannot
    have (a tight limit on its address space)."""
    for name in cases:
        marks = (["alone"] * (name in alone) + ["full-speed"] * (name in full_speed) +
                 ["unsanitized"] * (name in unsanitized))
        print(" ".join([name] + marks))
    return 0


CASES = {
    "pictures_setup": lambda args: case_pictures(args, SETUP_STEPS),
    "pictures_board": lambda args: case_pictures(args, BOARD_STEPS),
    "ctrl_letters": case_ctrl_letters,
    "resized": case_resized,
    "memory_resized": case_memory_resized,
    "title_length": case_title_length,
    "close_at_question": lambda args: case_close(args, "close", "question"),
    "close_in_title": lambda args: case_close(args, "close", "title"),
    "sigterm": lambda args: case_close(args, signal.SIGTERM, "question"),
    "close_in_line_input": lambda args: case_close(args, "close", "line input"),
    "close_during_play": case_close_during_play,
    "fullscreen": case_fullscreen,
    "toggle_storm_close": lambda args: case_toggle_storm(args, "close"),
    "toggle_storm_sigterm": lambda args: case_toggle_storm(args, signal.SIGTERM),
    "sigint_in_title": lambda args: case_close(args, signal.SIGINT, "title"),
    "cpu": case_cpu,
    "speaker": case_speaker,
    "no_speaker": case_no_speaker,
    "no_display": case_no_display,
    "title_and_icon": case_title_and_icon,
}
# What a test beside them would distort: the processor's share, the title's length, and how
# long the silent notes take.
ALONE = {"cpu", "title_length", "no_speaker"}
# A measure of time, which the sanitizers stretch.
FULL_SPEED = {"title_length"}


def run_script(cases, alone=(), full_speed=(), unsanitized=(), missing=lambda case: []):
    """A script of cases: with --list it lists them, else it runs the one named, skipped where
    `missing` names tools it needs that the machine lacks."""
    if sys.argv[1:] == ["--list"]:
        return list_cases(cases, alone, full_speed, unsanitized)
    args = arguments()
    if lacking := missing(args.case):
        print(f"SKIPPED: needs an X server and its tools; not installed: {', '.join(lacking)}")
        return SKIP
    return run_case({name: lambda case=case: case(args) for name, case in cases.items()}, args.case)


def main():
    return run_script(CASES, ALONE, FULL_SPEED, missing=tools_missing)


if __name__ == "__main__":
    sys.exit(main())
