#!/usr/bin/env python3
"""Writes the start window's images: the logos (SVG) and the small course-list
buttons and status lights (PNG, 24 by 14). Run it here after a change."""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from pngimage import write_png  # noqa: E402

W, H = 24, 14


def png(name, pixel):
    write_png(HERE / name, W, H, pixel)


def box(fill, mark, ink):
    """A rounded light box with a dark mark drawn by mark(x, y) -> bool."""
    def pixel(x, y):
        inside = 1 <= x <= W - 1 and 1 <= y <= H - 1
        if not inside:
            return (0, 0, 0, 0)
        if x < 1.5 or x > W - 1.5 or y < 1.5 or y > H - 1.5:
            return (150, 150, 150, 255)
        return ink + (255,) if mark(x - W / 2, y - H / 2) else fill + (255,)
    return pixel


def plus(x, y):
    return (abs(x) < 1 and abs(y) < 4) or (abs(y) < 1 and abs(x) < 4)


def minus(x, y):
    return abs(y) < 1 and abs(x) < 4


def gear(x, y):
    r = math.hypot(x, y)
    teeth = 3.6 + 0.9 * (math.cos(6 * math.atan2(y, x)) > 0)
    return 1.3 < r < teeth


def nothing(x, y):
    return False


def light(colour):
    def pixel(x, y):
        r = math.hypot(x - W / 2, y - H / 2)
        if r > 5.5:
            return (0, 0, 0, 0)
        shade = 1.0 - 0.35 * (r / 5.5)
        return tuple(int(c * shade) for c in colour) + (255,)
    return pixel


on, off = (235, 235, 235), (245, 245, 245)
dark, grey = (60, 60, 60), (190, 190, 190)
png("courselist_create.png", box(on, plus, dark))
png("courselist_create_off.png", box(off, plus, grey))
png("courselist_delete.png", box(on, minus, dark))
png("courselist_delete_off.png", box(off, minus, grey))
png("courselist_settings.png", box(on, gear, dark))
png("courselist_settings_off.png", box(off, gear, grey))
png("courselist_blank.png", box(on, nothing, dark))
png("status_green.png", light((40, 190, 70)))
png("status_orange.png", light((245, 150, 30)))

(HERE / "ballotix_logo.svg").write_text(
    '<svg xmlns="http://www.w3.org/2000/svg" width="265" height="47" viewBox="0 0 265 47">\n'
    '  <circle cx="23" cy="23.5" r="19" fill="#1f6fb2"/>\n'
    '  <path d="M14 24 l6 6 l12 -13" fill="none" stroke="#ffffff" stroke-width="4"/>\n'
    '  <text x="50" y="33" font-family="Georgia, serif" font-size="30" fill="#333333">Ballotix</text>\n'
    '  <text x="176" y="33" font-family="Georgia, serif" font-size="18" fill="#1f6fb2">Vintaro</text>\n'
    '</svg>\n', encoding="utf-8")
(HERE / "ballotix_logo_about.svg").write_text(
    '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
    '  <circle cx="24" cy="24" r="22" fill="#1f6fb2"/>\n'
    '  <path d="M13 25 l7 7 l15 -16" fill="none" stroke="#ffffff" stroke-width="5"/>\n'
    '</svg>\n', encoding="utf-8")
