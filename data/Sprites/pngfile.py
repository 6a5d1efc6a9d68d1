"""Writes 8-bit PNGs with the standard library only, for the drawing scripts of data/.

Rows are lists of pixel tuples, all RGB or all RGBA; each row is stored unfiltered and the whole
compressed at level 9, so a picture drawn again gives the same bytes.
"""
import struct
import zlib

COLOUR_TYPES = {3: 2, 4: 6}


def write_png(path, rows):
    height, width, channels = len(rows), len(rows[0]), len(rows[0][0])
    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, COLOUR_TYPES[channels], 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
