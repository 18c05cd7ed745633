#!/usr/bin/env python3
"""Writes the polling toolbar's images into Large/ and Small/ beside this file.

Every image is drawn here from simple shapes; run it again after a change and
commit the SVG files it writes.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SLATE = "#4A5866"
GREEN = "#23915A"
GREEN_LIGHT = "#E3F4EA"
RED = "#C8393B"
RED_LIGHT = "#FBE4E4"
BLUE = "#2F6FB5"
AMBER = "#D98E1C"
DEAD = "#B9C0C7"
DEAD_LIGHT = "#EEF0F2"
INK = "#2B3640"


def svg(width, height, body, view=None):
    vw, vh = view or (width, height)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %g %g">\n%s\n</svg>\n'
        % (width, height, vw, vh, body)
    )


def toolbar(width, height, accent, strip, scale):
    r = 8 * scale
    s = strip
    return svg(width, height, f"""<defs>
<linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#E4E8EC"/></linearGradient>
<clipPath id="shape"><rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" rx="{r}"/></clipPath>
</defs>
<rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" rx="{r}" fill="url(#face)" stroke="#8F9AA5"/>
<g clip-path="url(#shape)"><rect x="0" y="0" width="{s}" height="{height}" fill="{accent}"/>
<rect x="{s}" y="0" width="1" height="{height}" fill="#FFFFFF" opacity="0.6"/></g>""")


def toolbar_min(width, height, accent, scale):
    r = 8 * scale
    return svg(width, height, f"""<rect x="0.5" y="0.5" width="{width - 1}" height="{height - 1}" rx="{r}"
 fill="{accent}" stroke="#36414C"/>""")


def vote_button(light, edge, mark, stop):
    # 90 x 32 face: round mark on the left, room for two text lines, chevron
    # in the 16 px menu part on the right.
    if stop:
        glyph = f'<rect x="10" y="11" width="10" height="10" rx="1.5" fill="{mark}"/>'
    else:
        glyph = f'<path d="M12 9.5 L21.5 16 L12 22.5 Z" fill="{mark}"/>'
    return f"""<rect x="0.75" y="0.75" width="88.5" height="30.5" rx="6" fill="{light}" stroke="{edge}" stroke-width="1.5"/>
<circle cx="15.5" cy="16" r="11" fill="#FFFFFF" stroke="{edge}" stroke-width="1.2"/>
{glyph}
<line x1="74" y1="6" x2="74" y2="26" stroke="{edge}" stroke-opacity="0.45"/>
<path d="M78 14 L82 18 L86 14" fill="none" stroke="{edge}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>"""


def chart(colour):
    return f"""<rect x="1" y="1" width="34" height="34" rx="6" fill="#FFFFFF" stroke="{colour}" stroke-width="1.5"/>
<rect x="8" y="18" width="5" height="11" rx="1" fill="{colour}"/>
<rect x="15.5" y="9" width="5" height="20" rx="1" fill="{colour}"/>
<rect x="23" y="14" width="5" height="15" rx="1" fill="{colour}"/>"""


def table(colour):
    rows = "".join(
        f'<rect x="8" y="{y}" width="20" height="4" rx="1" fill="{colour}" opacity="{o}"/>'
        for y, o in ((9, 1), (16, 0.7), (23, 0.45))
    )
    return f"""<rect x="1" y="1" width="34" height="34" rx="6" fill="#FFFFFF" stroke="{colour}" stroke-width="1.5"/>
{rows}"""


def options(colour):
    dots = "".join(f'<circle cx="{x}" cy="7" r="1.8" fill="{colour}"/>' for x in (7, 12, 17))
    return f"""<rect x="0.5" y="0.5" width="23" height="13" rx="4" fill="#FFFFFF" stroke="{colour}"/>
{dots}"""


def triangle(colour, up):
    d = "M6 2.5 L10.5 9.5 L1.5 9.5 Z" if up else "M6 9.5 L10.5 2.5 L1.5 2.5 Z"
    return f'<path d="{d}" fill="{colour}"/>'


def round_button(colour, glyph):
    shapes = {
        "close": '<path d="M4.6 4.6 L9.4 9.4 M9.4 4.6 L4.6 9.4" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round"/>',
        "min": '<path d="M4 7 L10 7" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round"/>',
        "max": '<rect x="4.2" y="4.2" width="5.6" height="5.6" rx="0.8" fill="none" stroke="#FFFFFF" stroke-width="1.4"/>',
    }
    return f'<circle cx="7" cy="7" r="6.5" fill="{colour}"/>{shapes[glyph]}'


# (large name, small name, width, height, body for the enabled image, body for the disabled one)
BUTTONS = [
    ("btn_StartPoll", "m_btn_StartPoll", 90, 32,
     vote_button(GREEN_LIGHT, GREEN, GREEN, False), vote_button(DEAD_LIGHT, DEAD, DEAD, False)),
    ("btn_StopPoll", "m_btn_StopPoll", 90, 32,
     vote_button(RED_LIGHT, RED, RED, True), vote_button(DEAD_LIGHT, DEAD, DEAD, True)),
    ("btn_StartPollMenu", "m_btn_StartPollMenu", 90, 32,
     vote_button("#D2EEDD", GREEN, GREEN, False), vote_button(DEAD_LIGHT, DEAD, DEAD, False)),
    ("btn_resultschart", "m_btn_ResultsChart", 36, 36, chart(BLUE), chart(DEAD)),
    ("btn_progresstable", "m_btn_ProgressTable", 36, 36, table(BLUE), table(DEAD)),
    ("btn_options", "m_btn_Options", 24, 14, options(SLATE), options(DEAD)),
    ("btn_TimerUp", "m_btn_TimerUp", 12, 12, triangle(GREEN, True), triangle(DEAD, True)),
    ("btn_TimerDown", "m_btn_TimerDown", 12, 12, triangle(RED, False), triangle(DEAD, False)),
    ("btn_close", "m_btn_Close", 14, 14, round_button("#D9534F", "close"), round_button("#7D8893", "close")),
    ("btn_Min", "m_btn_Min", 14, 14, round_button(AMBER, "min"), round_button("#7D8893", "min")),
    ("btn_Max", "m_btn_Max", 14, 14, round_button(GREEN, "max"), round_button("#7D8893", "max")),
]

SMALL = 0.75


def write(folder, name, text):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    for large, small, w, h, rest, dead in BUTTONS:
        for suffix, body in (("_REST.svg", rest), ("_DEAD.svg", dead)):
            write("Large", large + suffix, svg(w, h, body))
            write("Small", small + suffix, svg(round(w * SMALL), round(h * SMALL), body, (w, h)))
    write("Large", "empty.svg", svg(1, 1, ""))
    # Backgrounds: the idle toolbar (strip and one page), the polling toolbar
    # (strip and two pages) and the folded strip.
    write("Large", "toolbar_inactive.svg", toolbar(214, 48, SLATE, 40, 1))
    write("Large", "toolbar_active.svg", toolbar(400, 48, BLUE, 40, 1))
    write("Large", "toolbar_active2.svg", toolbar(400, 48, AMBER, 40, 1))
    write("Large", "toolbar_active3.svg", toolbar(400, 48, GREEN, 40, 1))
    write("Large", "toolbar_min.svg", toolbar_min(40, 48, SLATE, 1))
    write("Small", "m_toolbar_inactive.svg", toolbar(160, 36, SLATE, 30, SMALL))
    write("Small", "m_toolbar_active.svg", toolbar(300, 36, BLUE, 30, SMALL))
    write("Small", "m_toolbar_active2.svg", toolbar(300, 36, GREEN, 30, SMALL))
    write("Small", "m_toolbar_min.svg", toolbar_min(30, 36, SLATE, SMALL))


if __name__ == "__main__":
    main()
