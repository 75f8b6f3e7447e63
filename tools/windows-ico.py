#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon (.ico): windows-ico.py OUT.ico IN.png..."""
import struct
import sys


def main(argv):
    if len(argv) < 3:
        print("windows-ico.py: usage: windows-ico.py OUT.ico IN.png...", file=sys.stderr)
        return 2
    pictures = []
    for path in argv[2:]:
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
            print(f"windows-ico.py: {path} is not a PNG picture", file=sys.stderr)
            return 1
        width, height = struct.unpack(">II", data[16:24])
        if not (1 <= width <= 256 and 1 <= height <= 256):
            print(f"windows-ico.py: {path} is {width}x{height}; an icon holds 256x256 at most",
                  file=sys.stderr)
            return 1
        pictures.append((width, height, data))
    # The header, one entry a picture (256 is written as 0), then the pictures, kept as PNG.
    out = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    for width, height, data in pictures:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in pictures)
    with open(argv[1], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
