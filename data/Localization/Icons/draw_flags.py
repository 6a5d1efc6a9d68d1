#!/usr/bin/env python3
"""Draws the language picker's flag icons as PNGs beside this script, with the standard library only.

Each language's icon is 24 x 16 and opaque: two bands of equal height in colours of our own, upper
and lower. Run it again after a change and commit the PNGs with it.
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 24, 16

FLAGS = {
    "ar": ((30, 130, 80), (230, 230, 230)),
    "de": ((200, 60, 40), (240, 200, 60)),
    "en": ((40, 70, 160), (230, 230, 230)),
}


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for code, (upper, lower) in FLAGS.items():
        rows = [[upper if y < HEIGHT // 2 else lower] * WIDTH for y in range(HEIGHT)]
        write_png(os.path.join(folder, code + ".png"), rows)


if __name__ == "__main__":
    main()
