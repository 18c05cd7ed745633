#!/usr/bin/env python3
# Writes xl/styles.xml of the base packages: the shared one (the session
# summary's) and the student and overall summaries' own, which their
# template folders' base/ lays over it. The worksheet stylesheets name cell
# formats by index, so each index below is fixed; an index no sheet uses is
# a plain format. Change a table and run the script.
import os

# The session summary: fonts, fills and borders by position.
fonts = [  # (bold, underline, size, name, colour)
    (0, 0, 10, "Verdana", None),        # 0 plain
    (1, 0, 16, "Verdana", None),        # 1
    (0, 0, 10, "Arial", None),          # 2
    (0, 0, 12, "Verdana", None),        # 3
    (1, 0, 10, "Verdana", None),        # 4
    (1, 0, 12, "Verdana", None),        # 5
    (1, 1, 10, "Verdana", 'indexed="12"'),  # 6
    (1, 0, 12, "Verdana", 'rgb="FFFF0000"'),  # 7
]
fills = [  # solid fills after the two every package starts with
    'theme="0" tint="-0.1499984740745262"',  # 2 grey 15%
    'rgb="FFFBF5CF"',                          # 3 yellow
    'theme="0" tint="-4.9989318521683403E-2"',  # 4 grey 5%
    'theme="0" tint="-0.249977111117893"',     # 5 grey 25%
    'theme="0"',                               # 6
]
borders = [  # sides with a thin line
    "", "r", "lrtb", "ltb", "tb", "rtb", "l", "r", "lb", "b", "rb",
]
D, T, P = 164, 165, None
numfmts = {164: r"m/d/yy\ hh:mm\ AM/PM", 165: r"[$-F400]h:mm:ss\ AM/PM"}
# index: (font, fill, border, numFmt, horizontal, indent)
xfs = {
    1: (1, 0, 0, 0, None, 0), 2: (2, 0, 0, 0, None, 0), 4: (3, 0, 0, 0, None, 0),
    5: (4, 0, 0, 0, None, 0), 6: (3, 0, 0, 0, "left", 1), 7: (4, 0, 0, 0, "right", 0),
    8: (0, 0, 0, 0, None, 0), 10: (4, 0, 1, 0, "right", 0), 11: (5, 2, 2, 0, "left", 1),
    12: (4, 2, 3, 0, "center", 0), 13: (4, 2, 4, 0, "center", 0), 14: (4, 2, 5, 0, "center", 0),
    15: (5, 2, 2, 0, "center", 0), 16: (5, 3, 0, 0, "center", 0), 17: (3, 3, 0, 0, None, 0),
    18: (5, 3, 0, 0, "right", 1), 19: (3, 3, 0, 0, "right", 0), 20: (3, 3, 0, 0, "right", 1),
    21: (3, 3, 0, 0, "center", 0), 22: (5, 0, 0, D, "left", 1), 25: (2, 0, 0, 0, None, 0),
    27: (5, 2, 3, 0, "left", 1), 28: (5, 2, 4, 0, "left", 1), 29: (5, 2, 5, 0, "left", 1),
    30: (3, 4, 6, 0, "left", 1), 31: (3, 4, 0, 0, "left", 1), 32: (3, 4, 7, 0, "left", 1),
    33: (5, 4, 6, 0, "left", 1), 34: (3, 4, 8, 0, "left", 1), 35: (3, 4, 9, 0, "left", 1),
    36: (3, 4, 10, 0, "left", 1), 38: (6, 2, 2, 0, "center", 0), 39: (3, 0, 2, 0, "left", 1),
    40: (7, 0, 2, 0, "center", 0), 41: (3, 0, 2, 0, "center", 0), 44: (4, 3, 2, 2, "center", 0),
    45: (4, 0, 2, 2, "center", 0), 46: (4, 0, 2, 2, "center", 0), 47: (5, 6, 0, 0, "left", 1),
    48: (4, 0, 0, 0, "right", 0), 49: (4, 0, 2, T, "center", 0), 50: (4, 0, 2, T, "center", 0),
    51: (4, 3, 2, 9, "center", 0), 52: (4, 0, 2, 9, "center", 0), 53: (3, 0, 2, 2, "left", 1),
    54: (3, 3, 2, 2, "center", 0), 55: (3, 0, 2, 2, "center", 0), 56: (7, 0, 2, 2, "center", 0),
    58: (3, 3, 0, 9, "center", 0), 59: (3, 3, 0, 2, "center", 0), 65: (5, 5, 3, 0, "center", 0),
    66: (5, 5, 4, 0, "center", 0), 67: (5, 5, 5, 0, "center", 0),
}



# The summaries' tables name each format by its look; the fonts, fills,
# borders and number formats are gathered from them.
# index: (font, fill, borders, number format, horizontal, indent); a font is
# its size with b bold, u underlined in the hyperlink colour, r red, and A
# for Arial; a fill an RGB, or g and the per cent white is darkened by.
student = {
    1: ("16b",), 2: ("12",), 3: ("12", None, "", None, "left", 1),
    6: ("12", "FBF5CF"), 7: ("12", "FBF5CF", "", None, "left", 1), 8: ("12", "FBF5CF", "", None, "center"),
    9: ("10", "FBF5CF", "", None, "right"), 10: ("12b", "g15", "lrtb", None, "left", 1), 11: ("A10",),
    15: ("12", None, "", None, "left", 1), 18: ("12", "FAF4C5", "", None, "right", 1),
    19: ("12", "FAF4C5", "", None, "center"), 20: ("12b", None, "", "m/d/yy\\ hh:mm\\ AM/PM", "left", 1),
    21: ("12b", "FBF5CF", "", None, "right"), 22: ("12b", "FBF5CF", "", None, "center"),
    23: ("12", "FAF4C5", "", None, "right", 1), 24: ("12", "FAF4C5", "", None, "center"),
    25: ("10b", "g15", "lrtb", None, "center"), 26: ("12", None, "lr", None, "left", 1),
    27: ("12", "FBF5CF", "lr", "0%", "center"), 28: ("10b", None, "t", None, "right"),
    29: ("10b", None, "rt", None, "right"), 30: ("10b", None, "r", None, "right"), 31: ("10b", None, "", None, "right"),
    32: ("10b", "FBF5CF", "lrb", "0.0%", "center"), 33: ("12", "g0"), 34: ("12", "g0", "", None, "left", 1),
    35: ("10b", "g15", "lrtb", "short date", "center"), 36: ("10b", "FBF5CF", "lrtb", None, "center"),
    37: ("12u", None, "", None, "left", 1), 38: ("12", None, "l", None, "left", 1),
    39: ("10b", "FBF5CF", "lrb", "0%", "center"), 40: ("12", "FBF5CF", "", "0.00", "center"),
    41: ("12", None, "lr", "0.00", "center"), 42: ("12", None, "", "0.00", "center"),
    43: ("10b", "FBF5CF", "lrb", "0.00", "center"), 44: ("10b", None, "lrb", "0.00", "center"),
    45: ("10b", "FBF5CF", "lrtb", "0.00", "center"), 46: ("10b", None, "lrtb", "0.00", "center"),
    47: ("10b", None, "b", "0%", "center"), 48: ("10b", None, "lrtb", "0%", "center"),
    50: ("12br", None, "lr", "0.00", "center"), 51: ("10b", None, "lrb", "0.00", "center"),
    52: ("10b", None, "lrtb", "0.00", "center"), 53: ("12", None, "lrt"),
    56: ("12b", "g25", "ltb", None, "center"), 57: ("12b", "g25", "tb", None, "center"),
    58: ("12b", "g25", "rtb", None, "center"), 59: ("12b", "FBF5CF", "", None, "center"),
    60: ("12", "FBF5CF", "", None, "center"), 61: ("12", "FBF5CF", "", None, "center"),
}
overall = {
    1: ("16b",), 2: ("12", None, "", None, "center"), 3: ("12",), 4: ("10b", None, "", None, "right"),
    5: ("10",), 6: ("12b",), 7: ("12",), 8: ("10b", None, "rt", None, "right"),
    9: ("12b", "g15", "lrtb", None, "left", 1), 10: ("10b", "g15", "lrtb", None, "center"),
    11: ("10b", None, "lrt", None, "center"), 12: ("12", "g5", "l", None, "left", 1),
    13: ("12", "g5", "", None, "left", 1), 14: ("12", "g5", "r", None, "left", 1),
    15: ("12", "g5", "lb", None, "left", 1), 16: ("12", "g5", "b", None, "left", 1),
    17: ("12", "g5", "rb", None, "left", 1), 18: ("12b", "g15", "lt", None, "left", 1),
    19: ("12b", "g15", "t", None, "left", 1), 20: ("12b", "g15", "rt", None, "left", 1),
    21: ("12", "FAF4C5", "", None, "right", 1), 22: ("12", "FAF4C5", "", None, "center"),
    23: ("12", None, "lr", "m/d/yyyy;@", "left", 1), 24: ("10b", "g15", "lrtb", None, "left", 1),
    25: ("12", None, "lr", None, "center"), 26: ("12", None, "lr", "0%", "center"),
    27: ("12", None, "lr", "0", "center"), 28: ("10b", None, "rt", None, "center"),
    32: ("12u", None, "lr", None, "left", 1), 33: ("12", None, "t"), 34: ("10b", None, "lrb", "0", "center"),
    35: ("12", None, "lr", "0.00", "center"), 36: ("10b", None, "lrt", "0.00", "center"),
    37: ("10b", None, "lrb", "0.00", "center"), 38: ("10b", None, "rb", "0%", "center"),
}

TINTS = {"g0": 'theme="0"', "g5": 'theme="0" tint="-4.9989318521683403E-2"',
         "g15": 'theme="0" tint="-0.1499984740745262"', "g25": 'theme="0" tint="-0.249977111117893"'}
BUILT_IN = {None: 0, "0": 1, "0.00": 2, "0%": 9, "short date": 14}


def gathered(table):
    """The position tables of a table of looks."""
    fonts_, fills_, borders_, formats = [(0, 0, 10, "Verdana", None)], [], [""], {}
    xfs_ = {}

    def place(items, item, offset=0):
        if item not in items:
            items.append(item)
        return items.index(item) + offset

    for index, look in table.items():
        font, fill, border, fmt, horizontal, indent = (tuple(look) + (None, "", None, None, 0)[len(look) - 1:])
        size = int(font.strip("bAur"))
        colour = 'indexed="12"' if "u" in font else ('rgb="FFFF0000"' if "r" in font else None)
        f = place(fonts_, ("b" in font and 1 or 0, "u" in font and 1 or 0, size,
                           "Arial" if font.startswith("A") else "Verdana", colour))
        fl = 0 if fill is None else place(fills_, TINTS.get(fill) or 'rgb="FF%s"' % fill, 2)
        b = place(borders_, border)
        if fmt in BUILT_IN:
            n = BUILT_IN[fmt]
        else:
            n = formats.setdefault(fmt, 164 + len(formats))
        xfs_[index] = (f, fl, b, n, horizontal, indent)
    return fonts_, fills_, borders_, {v: k for k, v in formats.items()}, xfs_


def write(path, fonts, fills, borders, numfmts, xfs):
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
           '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">']
    out.append('<numFmts count="%d">' % len(numfmts))
    for k, v in numfmts.items():
        out.append('<numFmt numFmtId="%d" formatCode="%s"/>' % (k, v.replace('"', "&quot;")))
    out.append('</numFmts>')
    out.append('<fonts count="%d">' % len(fonts))
    for bold, under, size, name, colour in fonts:
        f = "<font>" + ("<b/>" if bold else "") + ("<u/>" if under else "") + '<sz val="%d"/>' % size
        f += ("<color %s/>" % colour) if colour else ""
        f += '<name val="%s"/><family val="2"/></font>' % name
        out.append(f)
    out.append('</fonts>')
    out.append('<fills count="%d">' % (len(fills) + 2))
    out.append('<fill><patternFill patternType="none"/></fill>')
    out.append('<fill><patternFill patternType="gray125"/></fill>')
    for c in fills:
        out.append('<fill><patternFill patternType="solid"><fgColor %s/><bgColor indexed="64"/></patternFill></fill>' % c)
    out.append('</fills>')
    out.append('<borders count="%d">' % len(borders))
    for b in borders:
        s = "<border>"
        for side, key in (("left", "l"), ("right", "r"), ("top", "t"), ("bottom", "b")):
            s += ('<%s style="thin"><color auto="1"/></%s>' % (side, side)) if key in b else "<%s/>" % side
        out.append(s + "<diagonal/></border>")
    out.append('</borders>')
    out.append('<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>')
    last = max(xfs)
    out.append('<cellXfs count="%d">' % (last + 1))
    for i in range(last + 1):
        font, fill, border, fmt, horizontal, indent = xfs.get(i, (0, 0, 0, 0, None, 0))
        x = '<xf numFmtId="%d" fontId="%d" fillId="%d" borderId="%d" xfId="0"' % (fmt, font, fill, border)
        x += ''.join(' apply%s="1"' % n for n, v in (("NumberFormat", fmt), ("Font", font), ("Fill", fill),
                                                       ("Border", border), ("Alignment", horizontal)) if v)
        if horizontal:
            x += '><alignment horizontal="%s"%s/></xf>' % (horizontal, ' indent="%d"' % indent if indent else "")
        else:
            x += "/>"
        out.append(x)
    out.append('</cellXfs>')
    out.append('<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>')
    out.append('<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleMedium4"/>')
    out.append('</styleSheet>')
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


here = os.path.dirname(os.path.abspath(__file__))
write(os.path.join(here, "xl", "styles.xml"), fonts, fills, borders, numfmts, xfs)
for name, table in (("student", student), ("overall", overall)):
    folder = os.path.join(here, "..", "excel", name, "base", "xl")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "styles.xml"), *gathered(table))
