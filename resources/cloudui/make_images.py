#!/usr/bin/env python3
"""Draws the warning picture of the cloud account dialogs' error lines.

Run from this folder; it writes images/nimb_warning.png: a red disc with a
white exclamation mark, 16 by 16 pixels, its edges smoothed by sampling each
pixel on a 4 by 4 grid.
"""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "Styles"))
from pngimage import write_png  # noqa: E402

SIZE = 16
RED = (214, 40, 40)
WHITE = (255, 255, 255)


def inside_mark(x, y):
    """The exclamation mark: a bar and a dot, centred."""
    c = SIZE / 2
    if abs(x - c) <= 1.1 and 3.2 <= y <= 9.6:
        return True
    return math.hypot(x - c, y - 12.0) <= 1.3


def pixel(x, y):
    n = 4
    disc = mark = 0
    for i in range(n):
        for j in range(n):
            sx = x - 0.5 + (i + 0.5) / n
            sy = y - 0.5 + (j + 0.5) / n
            if math.hypot(sx - SIZE / 2, sy - SIZE / 2) <= SIZE / 2 - 0.5:
                disc += 1
                if inside_mark(sx, sy):
                    mark += 1
    if disc == 0:
        return (0, 0, 0, 0)
    w = mark / disc
    colour = tuple(round(RED[k] * (1 - w) + WHITE[k] * w) for k in range(3))
    return colour + (round(255 * disc / (n * n)),)


if __name__ == "__main__":
    out = pathlib.Path(__file__).resolve().parent / "images"
    out.mkdir(exist_ok=True)
    write_png(out / "nimb_warning.png", SIZE, SIZE, pixel)
