#!/usr/bin/env python3
"""Writes the loan dialog's button images (PNG, 24 by 14): the transmit
button (a remote's signal waves) and the help button (a question mark), each
lit and greyed. Run it here after a change."""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from pngimage import write_png  # noqa: E402

W, H = 24, 14


def png(name, pixel):
    write_png(HERE / name, W, H, pixel)


def box(fill, edge, mark, ink):
    """A light box with an edge and a mark drawn by mark(x, y) -> bool."""
    def pixel(x, y):
        if not (1 <= x <= W - 1 and 1 <= y <= H - 1):
            return (0, 0, 0, 0)
        if x < 1.5 or x > W - 1.5 or y < 1.5 or y > H - 1.5:
            return edge + (255,)
        return ink + (255,) if mark(x - W / 2, y - H / 2) else fill + (255,)
    return pixel


def waves(x, y):
    """A dot and two arcs opening to the right."""
    r = math.hypot(x + 5, y)
    if r < 1.6:
        return True
    if x + 5 < 0.5 or abs(y) > (x + 5):
        return False
    return abs(r - 4.5) < 0.8 or abs(r - 8) < 0.8


def question(x, y):
    """A question mark."""
    r = math.hypot(x, y + 1.5)
    if abs(r - 2.6) < 0.8 and not (y + 1.5 > 0 and x < 0):
        return True
    if abs(x) < 0.8 and 0.5 < y < 2.5:
        return True
    return abs(x) < 0.8 and 3.5 < y < 5


LIT = ((235, 245, 255), (70, 110, 170), (30, 80, 160))
DEAD = ((235, 235, 235), (170, 170, 170), (160, 160, 160))

for state, (fill, edge, ink) in (("ON", LIT), ("OFF", DEAD)):
    png(f"transmit_{state}.png", box(fill, edge, waves, ink))
    png(f"help_{state}.png", box(fill, edge, question, ink))
