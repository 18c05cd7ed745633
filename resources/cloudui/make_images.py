#!/usr/bin/env python3
"""Draws the small pictures of the cloud account dialogs.

Run from this folder; it writes into images/, 16 by 16 pixels each, edges
smoothed by sampling each pixel on a 4 by 4 grid:
- nimb_warning.png: the error lines' red disc with a white exclamation mark;
- messagebox_info.png: a blue disc with a white "i";
- unverified_circle.png, verified_circle.png: a password rule not met (a
  grey ring) and met (a green disc with a white tick);
- ballotix_student_logo2.png: the Mobile page's small mark, 40 by 40, a
  blue disc with a white phone; ballotix_student_logo.svg: the same mark,
  larger, beside a remote, as vector art.
"""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "Styles"))
from pngimage import write_png  # noqa: E402

SIZE = 16
RED = (214, 40, 40)
BLUE = (40, 110, 200)
GREEN = (46, 150, 70)
GREY = (150, 150, 150)
WHITE = (255, 255, 255)


def inside_mark(x, y):
    """The exclamation mark: a bar and a dot, centred."""
    c = SIZE / 2
    if abs(x - c) <= 1.1 and 3.2 <= y <= 9.6:
        return True
    return math.hypot(x - c, y - 12.0) <= 1.3


def inside_info(x, y):
    """The information mark: a dot over a bar."""
    c = SIZE / 2
    if abs(x - c) <= 1.1 and 6.4 <= y <= 12.8:
        return True
    return math.hypot(x - c, y - 4.0) <= 1.3


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width


def inside_tick(x, y):
    return near_segment(x, y, 4.2, 8.2, 7.0, 11.0, 1.2) or near_segment(x, y, 7.0, 11.0, 12.0, 5.2, 1.2)


def inside_ring(x, y):
    r = math.hypot(x - SIZE / 2, y - SIZE / 2)
    return r >= SIZE / 2 - 2.2


def disc_picture(colour, mark):
    """A disc of colour, white where mark(x, y) holds."""

    def pixel(x, y):
        n = 4
        disc = marked = 0
        for i in range(n):
            for j in range(n):
                sx = x - 0.5 + (i + 0.5) / n
                sy = y - 0.5 + (j + 0.5) / n
                if math.hypot(sx - SIZE / 2, sy - SIZE / 2) <= SIZE / 2 - 0.5:
                    disc += 1
                    if mark(sx, sy):
                        marked += 1
        if disc == 0:
            return (0, 0, 0, 0)
        w = marked / disc
        shade = tuple(round(colour[k] * (1 - w) + WHITE[k] * w) for k in range(3))
        return shade + (round(255 * disc / (n * n)),)

    return pixel


def ring_picture(colour):
    """A ring of colour, clear inside."""

    def pixel(x, y):
        n = 4
        inked = 0
        for i in range(n):
            for j in range(n):
                sx = x - 0.5 + (i + 0.5) / n
                sy = y - 0.5 + (j + 0.5) / n
                if math.hypot(sx - SIZE / 2, sy - SIZE / 2) <= SIZE / 2 - 0.5 and inside_ring(sx, sy):
                    inked += 1
        return colour + (round(255 * inked / (n * n)),)

    return pixel


def phone_logo(size):
    """A blue disc with a white phone (a rounded slab with a dark screen)."""

    def pixel(x, y):
        n = 4
        disc = white = screen = 0
        c = size / 2
        for i in range(n):
            for j in range(n):
                sx = x - 0.5 + (i + 0.5) / n
                sy = y - 0.5 + (j + 0.5) / n
                if math.hypot(sx - c, sy - c) <= c - 0.5:
                    disc += 1
                    if abs(sx - c) <= size * 0.17 and abs(sy - c) <= size * 0.3:
                        if abs(sx - c) <= size * 0.12 and size * 0.25 <= sy <= size * 0.7:
                            screen += 1
                        else:
                            white += 1
        if disc == 0:
            return (0, 0, 0, 0)
        k = n * n
        colour = tuple(
            round((BLUE[m] * (disc - white - screen) + WHITE[m] * white + 30 * screen) / disc) for m in range(3)
        )
        return colour + (round(255 * disc / k),)

    return pixel


LOGO_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="240" height="120" viewBox="0 0 240 120">
  <circle cx="60" cy="60" r="56" fill="#286ec8"/>
  <rect x="40" y="24" width="40" height="72" rx="6" fill="#ffffff"/>
  <rect x="45" y="34" width="30" height="50" fill="#1e1e1e"/>
  <circle cx="60" cy="90" r="3" fill="#286ec8"/>
  <rect x="150" y="20" width="48" height="84" rx="10" fill="#3c3c3c"/>
  <rect x="158" y="30" width="32" height="14" rx="2" fill="#9fd49f"/>
  <g fill="#ffffff">
    <circle cx="164" cy="58" r="5"/><circle cx="184" cy="58" r="5"/>
    <circle cx="164" cy="74" r="5"/><circle cx="184" cy="74" r="5"/>
    <circle cx="174" cy="90" r="5"/>
  </g>
  <path d="M104 60 h30 m-8 -8 l8 8 l-8 8" stroke="#286ec8" stroke-width="5" fill="none"/>
</svg>
"""


if __name__ == "__main__":
    out = pathlib.Path(__file__).resolve().parent / "images"
    out.mkdir(exist_ok=True)
    write_png(out / "nimb_warning.png", SIZE, SIZE, disc_picture(RED, inside_mark))
    write_png(out / "messagebox_info.png", SIZE, SIZE, disc_picture(BLUE, inside_info))
    write_png(out / "unverified_circle.png", SIZE, SIZE, ring_picture(GREY))
    write_png(out / "verified_circle.png", SIZE, SIZE, disc_picture(GREEN, inside_tick))
    write_png(out / "ballotix_student_logo2.png", 40, 40, phone_logo(40))
    (out / "ballotix_student_logo.svg").write_text(LOGO_SVG, encoding="utf-8")
