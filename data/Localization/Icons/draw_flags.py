#!/usr/bin/env python3
"""Draws the language picker's flag icons as PNGs beside this script, with the standard library only.

Each language's icon is 24 x 16 and opaque: two bands of equal height in colours of our own, upper
and lower. Run it again after a change and commit the PNGs with it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Sprites"))
from pngfile import write_png  # noqa: E402

WIDTH, HEIGHT = 24, 16

FLAGS = {
    "ar": ((30, 130, 80), (230, 230, 230)),
    "de": ((200, 60, 40), (240, 200, 60)),
    "en": ((40, 70, 160), (230, 230, 230)),
}


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for code, (upper, lower) in FLAGS.items():
        rows = [[upper if y < HEIGHT // 2 else lower] * WIDTH for y in range(HEIGHT)]
        write_png(os.path.join(folder, code + ".png"), rows)


if __name__ == "__main__":
    main()
