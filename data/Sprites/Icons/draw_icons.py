#!/usr/bin/env python3
"""Draws the HUD's button icons as PNGs beside this script, with the standard library only.

Each icon is a white shape on a transparent ground, so the button's own colour shows behind it;
shapes are distance functions sampled 4 x 4 per pixel for smooth edges. Run it again after a change
and commit the PNGs with it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngfile import write_png  # noqa: E402

SIZE = 128
SAMPLES = 4


# ---- distance functions: negative inside, in pixels of the 128 grid ----

def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def box(x, y, cx, cy, hw, hh, radius=0.0):
    dx, dy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
    return math.hypot(max(dx, 0.0), max(dy, 0.0)) + min(max(dx, dy), 0.0) - radius


def capsule(x, y, ax, ay, bx, by, r):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - vx * t, py - vy * t) - r


def triangle(x, y, a, b, c):
    # Distance to a triangle's edges, signed by the side of each.
    def edge(p, q):
        ex, ey = q[0] - p[0], q[1] - p[1]
        return ((x - p[0]) * ey - (y - p[1]) * ex) / math.hypot(ex, ey)
    return max(edge(a, b), edge(b, c), edge(c, a))


def union(*d):
    return min(d)


def cut(a, b):
    return max(a, -b)


# ---- the icons ----

def gear(x, y):
    angle = math.atan2(y - 64, x - 64)
    teeth = 8
    tooth = math.cos(angle * teeth)
    outer = circle(x, y, 64, 64, 40 + (8 if tooth > 0.35 else 0))
    return cut(outer, circle(x, y, 64, 64, 17))


def bars(x, y):
    return union(*(capsule(x, y, 30, cy, 98, cy, 8) for cy in (38, 64, 90)))


def map_pin(x, y):
    head = circle(x, y, 64, 50, 30)
    point = triangle(x, y, (38, 64), (90, 64), (64, 112))
    return cut(union(head, point), circle(x, y, 64, 50, 12))


def hand(x, y):
    palm = box(x, y, 66, 82, 26, 24, 12)
    fingers = [capsule(x, y, fx, 76, fx, top, 7) for fx, top in ((46, 36), (60, 26), (74, 28), (88, 40))]
    thumb = capsule(x, y, 44, 90, 24, 66, 8)
    return union(palm, thumb, *fingers)


def scanner(x, y):
    frame = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            cx, cy = 64 + sx * 40, 64 + sy * 34
            frame.append(capsule(x, y, cx, cy, cx - sx * 22, cy, 5))
            frame.append(capsule(x, y, cx, cy, cx, cy - sy * 18, 5))
    code = [box(x, y, bx, 64, w, 18) for bx, w in ((44, 3), (54, 2), (63, 4), (74, 2), (84, 3))]
    return union(*frame, *code)


def jump(x, y):
    head = triangle(x, y, (64, 18), (100, 60), (28, 60))
    shaft = box(x, y, 64, 72, 12, 16)
    ground = capsule(x, y, 28, 104, 100, 104, 6)
    return union(head, shaft, ground)


def round_button(x, y):
    # A disc with a ring: the action buttons' face, tinted by the button's colour.
    return union(cut(circle(x, y, 64, 64, 60), circle(x, y, 64, 64, 52)), circle(x, y, 64, 64, 46))


def joystick_base(x, y):
    # A ring with a small arrowhead inside it at each of the four directions the stick walks.
    ring = cut(circle(x, y, 64, 64, 62), circle(x, y, 64, 64, 55))
    heads = [triangle(x, y, (64, 14), (74, 26), (54, 26)), triangle(x, y, (64, 114), (54, 102), (74, 102)),
             triangle(x, y, (14, 64), (26, 54), (26, 74)), triangle(x, y, (114, 64), (102, 74), (102, 54))]
    return union(ring, *heads)


def joystick_knob(x, y):
    return circle(x, y, 64, 64, 60)


def player_marker(x, y):
    # An arrowhead pointing up (the player's heading), notched at the back.
    return cut(triangle(x, y, (64, 6), (112, 118), (16, 118)), triangle(x, y, (64, 84), (104, 130), (24, 130)))


def map_point(x, y):
    return union(cut(circle(x, y, 64, 64, 60), circle(x, y, 64, 64, 46)), circle(x, y, 64, 64, 32))


ICONS = {
    "Settings": gear,
    "Menu": bars,
    "Map": map_pin,
    "Hands": hand,
    "Scanner": scanner,
    "Jump": jump,
    "ActionButton": round_button,
    "JoystickBase": joystick_base,
    "JoystickKnob": joystick_knob,
    "PlayerMarker": player_marker,
    "MapPoint": map_point,
}


def render(shape):
    step = 1.0 / SAMPLES
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            inside = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape(px + (sx + 0.5) * step, py + (sy + 0.5) * step) <= 0.0:
                        inside += 1
            alpha = round(255 * inside / (SAMPLES * SAMPLES))
            row.append((255, 255, 255, alpha))
        rows.append(row)
    return rows


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, shape in ICONS.items():
        write_png(os.path.join(folder, name + ".png"), render(shape))


if __name__ == "__main__":
    main()
