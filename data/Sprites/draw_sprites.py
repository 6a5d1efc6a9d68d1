#!/usr/bin/env python3
"""Draws the UI's sprites as PNGs beside this script, with the standard library only.

The buttons' plain colours, the purchase popups' level dots, the minimap's highlight ring, the
currencies' coin and gem, the parcel rows' size pictures and their delivery and pick-up plates. Each
pixel is decided at its centre, so edges are hard except the highlight ring's soft falloff. Run it
again after a change and commit the PNGs with it.
"""
import math
import os

from pngfile import write_png

CLEAR = (0, 0, 0, 0)


def render(size, paint):
    # `paint` gets the pixel's centre measured from the picture's centre.
    half = size / 2
    return [[paint(px + 0.5 - half, py + 0.5 - half) for px in range(size)] for py in range(size)]


# ---- the sprites ----

def plain(colour):
    return lambda x, y: colour + (255,)


def level_dot(fill, rim=None):
    # A disc; the locked level's dot is darker inside a lighter rim.
    def paint(x, y):
        d = math.hypot(x, y)
        if d >= 15.5:
            return CLEAR
        if rim is not None and d > 12:
            return rim + (255,)
        return fill + (255,)
    return paint


def map_highlight(x, y):
    # A white ring around a minimap point, fading over three pixels to each side of its radius.
    alpha = max(0.0, 1.0 - abs(math.hypot(x, y) - 12) / 3)
    return (255, 255, 255, round(255 * alpha))


def money(x, y):
    # A gold coin: a dark rim, a face lit at its centre, and a slot across the face in the rim's colour.
    rim, face_centre, face_edge = (176, 120, 20), (220, 190, 30), (204, 158, 30)
    d = math.hypot(x, y)
    if d > 15.3:
        return CLEAR
    if d > 12.8 or (abs(x) < 3 and abs(y) < 9):
        return rim + (255,)
    t = d / 12.8
    return tuple(int(c + (e - c) * t) for c, e in zip(face_centre, face_edge)) + (255,)


def premium(x, y):
    # A gem: a light crown above a darker pavilion that narrows to a point.
    if abs(x) >= 14 or y < -9:
        return CLEAR
    if y < -2:
        return (120, 220, 255, 255) if abs(x) <= 8 + (y + 16) / 2 else CLEAR
    return (40, 140, 230, 255) if abs(x) + y <= 14 else CLEAR


def parcel(half_size):
    # A cardboard box seen from above, with the tape down its middle.
    def paint(x, y):
        if abs(x) >= half_size or abs(y) >= half_size:
            return CLEAR
        if abs(x) < 3:
            return (139, 107, 61, 255)
        return (200, 161, 101, 255)
    return paint


def row_plate(fill, border):
    def paint(x, y):
        return (border if max(abs(x), abs(y)) > 29 else fill) + (255,)
    return paint


SPRITES = {
    "ButtonGray": (8, plain((142, 142, 142))),
    "ButtonOrange": (8, plain((243, 156, 18))),
    "LevelDotActive": (32, level_dot((46, 204, 113))),
    "LevelDotInactive": (32, level_dot((60, 72, 88), rim=(150, 160, 170))),
    "MapHighlight": (32, map_highlight),
    "Money": (32, money),
    "Premium": (32, premium),
    "ParcelIconBig": (64, parcel(30)),
    "ParcelIconMedium": (64, parcel(22)),
    "ParcelIconSmall": (64, parcel(14)),
    "ParcelRowDelivery": (64, row_plate((79, 124, 172), (58, 95, 134))),
    "ParcelRowPickup": (64, row_plate((94, 156, 90), (70, 122, 67))),
}


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, (size, paint) in SPRITES.items():
        write_png(os.path.join(folder, name + ".png"), render(size, paint))


if __name__ == "__main__":
    main()
