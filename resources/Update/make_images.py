#!/usr/bin/env python3
"""Writes the update dialog's icon (PNG, 68 by 68): a blue disc with a white
arrow pointing down into a tray. Run it here after a change."""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "Styles"))
from pngimage import write_png  # noqa: E402

SIZE = 68
C = SIZE / 2
# Samples per pixel side: the edges are smoothed by coverage.
SAMPLES = 4


def disc(x, y):
    return math.hypot(x - C, y - C) <= 31


def ring(x, y):
    r = math.hypot(x - C, y - C)
    return 28.5 <= r <= 31


def arrow(x, y):
    shaft = abs(x - C) <= 5 and 14 <= y <= 34
    # The head: a triangle from y 30 (20 wide each side) down to its tip at 44.
    head = 30 <= y <= 44 and abs(x - C) <= (44 - y) * 13 / 14
    return shaft or head


def tray(x, y):
    bottom = 47 <= y <= 51 and abs(x - C) <= 16
    sides = 41 <= y <= 51 and 12 <= abs(x - C) <= 16
    return bottom or sides


def colour(x, y):
    if not disc(x, y):
        return None
    if arrow(x, y) or tray(x, y):
        return (255, 255, 255)
    if ring(x, y):
        return (22, 84, 160)
    # Lighter at the top, as lit from above.
    t = (y - (C - 31)) / 62
    return (int(70 - 35 * t), int(150 - 45 * t), int(225 - 30 * t))


def pixel(px, py):
    r = g = b = a = 0
    x0, y0 = px - 0.5, py - 0.5
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            c = colour(x0 + (i + 0.5) / SAMPLES, y0 + (j + 0.5) / SAMPLES)
            if c is None:
                continue
            r += c[0]
            g += c[1]
            b += c[2]
            a += 1
    if a == 0:
        return (0, 0, 0, 0)
    return (r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES))


write_png(HERE / "images" / "WebUpdateIcon.png", SIZE, SIZE, pixel)
