#!/usr/bin/env python3
"""The real dice-race against X servers that are not as the game would like them: one that
keeps its shared memory apart, one through which OpenGL cannot be had, window managers that
read only the old-style title, a window grown past what its own surface may hold, and an empty
choice of video driver.

    x_server_test.py CASE --game PATH --replay PATH

Exit status 0: passed; 77: skipped (says why); else failed.
"""

import concurrent.futures
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import (Display, Failure, Game, Picture, RowReader, Skip, arguments,  # noqa: E402
                         find_window, game_in_x, lanes, resident_mb, run_replay,
                         run_script, spawn)


def title_wait(args, workdir):
    shots, _, _, _ = run_replay(args.replay, [""], workdir)
    return Picture.load(shots[0])


def window_size(game):
    geometry = dict(line.split("=") for line in game.display.run(
        "xdotool", "getwindowgeometry", "--shell", game.window).decode().split())
    return int(geometry["WIDTH"]), int(geometry["HEIGHT"])


def wait_for_rows(game, expected, what, timeout=40):
    """Every seventh row of the expected screen, every fifth pixel of it, shows in the
    window's 4:3 viewport: read a row at a time, so that a large window costs no screenshot."""
    width, height = window_size(game)
    vw = min(width, height * 4 // 3)
    vh = vw * 3 // 4
    vx, vy = (width - vw) // 2, (height - vh) // 2
    xs = range(0, expected.width, 5)
    columns = [(2 * x + 1) * vw // (2 * expected.width) for x in xs]
    rows = range(0, expected.height, 7)
    wanted = {y: [int.from_bytes(expected.at(x, y), "big") for x in xs] for y in rows}
    reader = RowReader(game.display, game.window)
    try:
        deadline = time.monotonic() + timeout
        wrong = len(rows)
        while time.monotonic() < deadline:
            if game.process.poll() is not None:
                raise Failure(f"{what}: the game ended (status {game.process.returncode})")
            wrong = sum(1 for y in rows
                        if reader.row(vx, vy + (2 * y + 1) * vh // (2 * expected.height), vw,
                                      columns) != wanted[y])
            if wrong == 0:
                return
            time.sleep(0.1)
    finally:
        reader.close()
    raise Failure(f"{what}: {wrong} of {len(rows)} rows differ from the runner's picture")


def close_calmly(game, what):
    game.send_close()
    status = game.wait_exit(5)
    game.stderr.seek(0)
    lines = [line for line in game.stderr.read().splitlines()
             if line.strip() and not line.startswith("CRITICAL: ")]
    print(f"{what}: status {status}; said {lines}")
    if status != 0 or len(lines) > 1:
        raise Failure(f"{what}: expected status 0 and at most one line")


# A pattern no picture of the game holds: what a segment of another process's shows.
FOREIGN = 0x13579B
FOREIGN_SEGMENTS, SEGMENT_BYTES = 8, 8 << 20

PLANT = f"""
import ctypes
libc = ctypes.CDLL(None, use_errno=True)
libc.shmat.restype = ctypes.c_void_p
for _ in range({FOREIGN_SEGMENTS}):
    id = libc.shmget(0, {SEGMENT_BYTES}, 0o1600)
    address = libc.shmat(id, None, 0)
    ctypes.memmove(address, ({FOREIGN:#x}).to_bytes(4, "little") * ({SEGMENT_BYTES} // 4),
                   {SEGMENT_BYTES})
"""


class ApartDisplay(Display):
    """An Xvfb in an IPC namespace of its own, where segments full of FOREIGN wait under the
    numbers that the game's first segments get in a namespace of its own too."""

    def __init__(self, width=1024, height=768):
        read_end, write_end = os.pipe()
        script = (f"{sys.executable} -c '{PLANT}' && exec Xvfb -displayfd {write_end} "
                  f"-screen 0 {width}x{height}x24 -nolisten tcp -noreset")
        self.server = spawn(["unshare", "-i", "sh", "-c", script], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start in a namespace of its own")
        self.name = f":{number}"


class ApartGame(Game):
    """dice-race in an IPC namespace of its own."""

    def __init__(self, display, game, workdir):
        self.display = display
        self.stderr = open(os.path.join(workdir, "stderr.txt"), "w+")
        self.process = spawn(["unshare", "-i", game], env=display.env(
            SDL_AUDIODRIVER="dummy"), stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.window = find_window(display, self.process.pid)


def case_foreign_memory(args):
    """The X server and the game in IPC namespaces of their own, where the numbers of the
    game's segments name the server's segments of FOREIGN: the window shows the game's
    picture, on its own surface and in strips, and never a pixel of those segments."""
    if subprocess.run(["unshare", "-i", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        raise Skip("cannot make an IPC namespace here (unshare -i)")
    rows = [("the window's own surface", None), ("strips", (4096, 3072))]
    with tempfile.TemporaryDirectory() as workdir:
        expected = title_wait(args, workdir)
        for what, size in rows:
            display = ApartDisplay(*(size or (1024, 768)))
            game = None
            try:
                game = ApartGame(display, args.game, workdir)
                if size:
                    display.run("xdotool", "windowmove", "--sync", game.window, "0", "0")
                    display.run("xdotool", "windowsize", "--sync", game.window, *map(str, size))
                wait_for_rows(game, expected, what)
                reader = RowReader(display, game.window)
                try:
                    width, height = window_size(game)
                    seen = reader.row(0, height // 2, width, range(0, width, 7))
                finally:
                    reader.close()
                if FOREIGN in seen:
                    raise Failure(f"{what}: the window shows another segment's memory")
                close_calmly(game, what)
            finally:
                if game:
                    game.kill()
                display.close()


def case_without_opengl(args):
    """Where OpenGL cannot be had, the game starts anyway, on the processor, with at most one
    line: its address space limited, OpenGL asked to go through the server, or no driver. The
    rows at once (in lanes), each in an X server of its own."""
    rows = [("address space 1 GB", {}, 1 << 30),
            ("address space 200 MB", {}, 200 << 20),
            ("indirect OpenGL", {"LIBGL_ALWAYS_INDIRECT": "1"}, None),
            ("no OpenGL driver", {"LIBGL_DRIVERS_PATH": "/nonexistent"}, None)]

    def start(number, row, expected, workdir):
        what, env, limit = row
        display = Display()
        game = None
        try:
            game = Game.__new__(Game)
            game.display = display
            game.stderr = open(os.path.join(workdir, f"stderr-{number}.txt"), "w+")
            # prlimit sets the limit and becomes the game, so the process is the game's.
            limited = ["prlimit", f"--as={limit}"] if limit else []
            game.process = spawn(
                limited + [args.game], env=display.env(SDL_AUDIODRIVER="dummy", **env),
                stdout=subprocess.DEVNULL, stderr=game.stderr)
            try:
                game.window = find_window(display, game.process.pid)
            except Failure:
                game.stderr.seek(0)
                raise Failure(f"{what}: no window (status {game.process.poll()}): "
                              f"{game.stderr.read().strip()}")
            wait_for_rows(game, expected, what)
            close_calmly(game, what)
        finally:
            if game and getattr(game, "process", None):
                game.kill()
            display.close()

    with tempfile.TemporaryDirectory() as workdir:
        expected = title_wait(args, workdir)
        with concurrent.futures.ThreadPoolExecutor(lanes(len(rows))) as pool:
            runs = [pool.submit(start, i, row, expected, workdir) for i, row in enumerate(rows)]
            for run in runs:
                run.result()


class TextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong),
                ("format", ctypes.c_int), ("nitems", ctypes.c_ulong)]


def old_style_name(display, window):
    """WM_NAME as a window manager that reads only it finds it: its type, its bytes, and its
    text decoded by the X library."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(TextProperty)]
    x.XGetAtomName.restype = ctypes.c_char_p
    x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.Xutf8TextPropertyToTextList.argtypes = [
        ctypes.c_void_p, ctypes.POINTER(TextProperty),
        ctypes.POINTER(ctypes.POINTER(ctypes.c_char_p)), ctypes.POINTER(ctypes.c_int)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display.name.encode())
    try:
        prop = TextProperty()
        if not x.XGetWMName(dpy, int(window), ctypes.byref(prop)):
            raise Failure("the window has no WM_NAME")
        kind = x.XGetAtomName(dpy, prop.encoding).decode()
        raw = ctypes.string_at(prop.value, prop.nitems)
        texts, count = ctypes.POINTER(ctypes.c_char_p)(), ctypes.c_int()
        x.Xutf8TextPropertyToTextList(dpy, ctypes.byref(prop), ctypes.byref(texts),
                                      ctypes.byref(count))
        text = texts[0].decode() if count.value else ""
        return kind, raw, text
    finally:
        x.XCloseDisplay(dpy)


def case_readable_title(args):
    """The old-style title names the game in letters, in a type that says how to read them:
    Latin-1 (STRING) only if its bytes are Latin-1, else compound text."""
    with tempfile.TemporaryDirectory() as workdir:
        with game_in_x(args, workdir) as game:
            kind, raw, text = old_style_name(game.display, game.window)
            print(f"WM_NAME({kind}) = {raw!r}, read as {text!r}")
            if kind not in ("STRING", "COMPOUND_TEXT") or text != "LENKTYNĖS":
                raise Failure("WM_NAME does not read as LENKTYNĖS")
            if kind == "STRING" and "LENKTYNĖS".encode() in raw:
                raise Failure("WM_NAME holds UTF-8 bytes as Latin-1")


def case_memory_after_large(args):
    """A window of 4096x4096 and then one drawn in strips: the memory stays near where it
    started, although SDL keeps the last surface it made for the window."""
    with tempfile.TemporaryDirectory() as workdir:
        expected = title_wait(args, workdir)
        # A screen the large window fits on, for its rows to be read.
        with game_in_x(args, workdir, size=(4300, 4300)) as game:
            game.display.run("xdotool", "windowsize", "--sync", game.window, "640", "480")
            wait_for_rows(game, expected, "the title wait")
            start = resident_mb(game.process)
            sizes = []
            game.display.run("xdotool", "windowmove", "--sync", game.window, "0", "0")
            for width, height in ((4096, 4096), (4200, 4200)):
                game.display.run("xdotool", "windowsize", "--sync", game.window, str(width),
                                 str(height))
                wait_for_rows(game, expected, f"at {width}x{height}")
                sizes.append(resident_mb(game.process))
            print(f"resident: {start:.0f} MB, {sizes[0]:.0f} MB at 4096x4096, "
                  f"{sizes[1]:.0f} MB at 4200x4200")
            if max(sizes) > start + 30:  # a surface of 4096x4096 alone is 64 MB
                raise Failure("the memory grew with the window")


def case_empty_driver(args):
    """An empty SDL_VIDEODRIVER chooses no driver: with no desktop, the game says so in one
    line and ends with status 1, as with the variable unset."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
    result = subprocess.run([args.game], env={**env, "SDL_VIDEODRIVER": ""},
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10, text=True)
    lines = result.stderr.strip().splitlines()
    print(f"SDL_VIDEODRIVER='': status {result.returncode}, said {lines}")
    if result.returncode != 1 or len(lines) != 1 or "no desktop" not in lines[0]:
        raise Failure("expected status 1 and one line saying there is no desktop")


def needing_x(case):
    def run(args):
        missing = [t for t in ("Xvfb", "xdotool", "convert") if not shutil.which(t)]
        if missing:
            raise Skip(f"not installed: {', '.join(missing)}")
        case(args)
    return run


CASES = {
    "foreign_memory": needing_x(case_foreign_memory),
    "without_opengl": needing_x(case_without_opengl),
    "readable_title": needing_x(case_readable_title),
    "memory_after_large": needing_x(case_memory_after_large),
    "empty_driver": case_empty_driver,
}


def main():
    # A sanitized program reserves more address space than the limits tried here.
    return run_script(CASES, unsanitized={"without_opengl"})


if __name__ == "__main__":
    sys.exit(main())
