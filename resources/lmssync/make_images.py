#!/usr/bin/env python3
"""Draws the single sign-on help pictures of the LMS log-in dialogs and the
warning sign of the Gradebook settings page.

Run from this folder; it writes the four PNGs in images/. Each help picture
is a small drawing of the LMS page that shows the instructor's security key,
with the entry to click framed in red.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "Styles"))
from pngimage import write_png  # noqa: E402

# A 5 by 7 pixel font of the characters the pictures use ("#" is ink).
GLYPHS = {
    " ": ["     "] * 7,
    "-": ["     ", "     ", "     ", "#### ", "     ", "     ", "     "],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "a": ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    "c": ["     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "],
    "d": ["    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####"],
    "e": ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "],
    "g": ["     ", " ####", "#   #", "#   #", " ####", "    #", " ### "],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
    "l": [" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "m": ["     ", "     ", "## # ", "# # #", "# # #", "#   #", "#   #"],
    "n": ["     ", "     ", "# ## ", "##  #", "#   #", "#   #", "#   #"],
    "o": ["     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "],
    "p": ["     ", "     ", "#### ", "#   #", "#### ", "#    ", "#    "],
    "r": ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "],
    "s": ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### "],
    "t": [" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## "],
    "u": ["     ", "     ", "#   #", "#   #", "#   #", "#  ##", " ## #"],
    "x": ["     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"],
    "y": ["     ", "     ", "#   #", "#   #", " ####", "    #", " ### "],
}

WHITE = (255, 255, 255, 255)
PAGE = (246, 247, 249, 255)
PANEL = (232, 236, 242, 255)
HEADER = (58, 84, 122, 255)
INK = (40, 40, 40, 255)
LINK = (20, 70, 160, 255)
LIGHT = (255, 255, 255, 255)
RED = (214, 30, 30, 255)
RULE = (200, 205, 212, 255)


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def rect(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            for xx in range(max(0, x), min(self.width, x + w)):
                self.pixels[yy][xx] = colour

    def frame(self, x, y, w, h, colour, thickness=2):
        self.rect(x, y, w, thickness, colour)
        self.rect(x, y + h - thickness, w, thickness, colour)
        self.rect(x, y, thickness, h, colour)
        self.rect(x + w - thickness, y, thickness, h, colour)

    def text(self, x, y, text, colour):
        """Writes text with its top left at (x, y); returns the width used."""
        for i, ch in enumerate(text):
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.rect(x + i * 6 + col, y + row, 1, 1, colour)
        return len(text) * 6 - 1

    def save(self, path):
        write_png(path, self.width, self.height, lambda x, y: self.pixels[int(y)][int(x)])


def course_tools(path):
    """The course menu's Course Tools panel, the Instructor Tools entry framed."""
    c = Canvas(120, 84, PAGE)
    c.rect(0, 0, 120, 13, HEADER)
    c.text(4, 3, "Course Menu", LIGHT)
    c.text(6, 18, "Home", LINK)
    c.text(6, 28, "Content", LINK)
    c.rect(2, 38, 116, 1, RULE)
    c.rect(2, 41, 116, 12, PANEL)
    c.text(6, 44, "Course Tools", INK)
    c.text(10, 58, "Ballotix", LINK)
    c.text(10, 68, "Instructor Tools", LINK)
    c.frame(6, 55, 108, 22, RED)
    c.save(path)


def moodle_block(path):
    """The Ballotix block of the home page, the security key entry framed."""
    c = Canvas(180, 84, PAGE)
    c.rect(2, 4, 176, 76, WHITE)
    c.frame(2, 4, 176, 76, RULE, 1)
    c.rect(3, 5, 174, 14, PANEL)
    c.text(8, 9, "Ballotix", INK)
    c.text(9, 27, "Remote Registration", LINK)
    c.text(9, 41, "Instructor Report", LINK)
    c.text(9, 59, "Single Sign-On Security Key", LINK)
    c.frame(4, 53, 172, 19, RED)
    c.save(path)


def sakai_header(path):
    """The tool header of the course's Ballotix section, the key link framed."""
    c = Canvas(378, 64, PAGE)
    c.rect(0, 0, 378, 20, HEADER)
    c.text(8, 7, "Ballotix", LIGHT)
    c.rect(0, 20, 378, 24, WHITE)
    x = 12
    x += c.text(x, 29, "Remote Registration", LINK) + 18
    c.rect(x - 9, 26, 1, 14, RULE)
    x += c.text(x, 29, "Instructor Report", LINK) + 18
    c.rect(x - 9, 26, 1, 14, RULE)
    w = c.text(x, 29, "SSO Security Key", LINK)
    c.frame(x - 5, 23, w + 10, 18, RED)
    c.rect(0, 44, 378, 1, RULE)
    c.save(path)


def warning_sign(path):
    """A 16 by 16 amber triangle with a dark exclamation mark."""
    amber = (240, 168, 0, 255)
    ink = (40, 40, 40, 255)
    clear = (0, 0, 0, 0)

    def pixel(x, y):
        # Apex at (8, 1), base from (0.5, 15) to (15.5, 15).
        if y < 1 or y > 15 or abs(x - 8) > (y - 1) * 7.5 / 14:
            return clear
        if 7 <= x <= 9 and (5 <= y <= 10.5 or 12 <= y <= 13.5):
            return ink
        return amber

    write_png(path, 16, 16, pixel)


if __name__ == "__main__":
    out = pathlib.Path(__file__).resolve().parent / "images"
    out.mkdir(exist_ok=True)
    course_tools(out / "Bb_SSOkey.png")
    moodle_block(out / "ballotixmoodle.png")
    sakai_header(out / "sakai_sso_link.png")
    warning_sign(out / "nimb_warning.png")
