#!/usr/bin/env python3
# Writes xl/styles.xml of the base packages. The worksheet stylesheets name
# cell formats by index, so each index below is fixed; an index no sheet
# uses is a plain format. Change the table and run the script.
import os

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
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "xl", "styles.xml"), "w") as f:
    f.write("\n".join(out) + "\n")
