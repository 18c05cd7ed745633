"""Writes the session viewer's images: the anonymous-question badge and the
View Chart button's icon. Run it from anywhere; it writes beside itself."""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from pngimage import write_png  # noqa: E402

GREY = (90, 98, 110)


def badge(x, y):
    """A grey disc with a white figure without a face: someone anonymous."""
    size = 24.0
    cx, cy = size / 2, size / 2
    if math.hypot(x - cx, y - cy) > size / 2 - 0.5:
        return (0, 0, 0, 0)
    head = math.hypot(x - cx, y - 9.0) <= 4.2
    shoulders = y >= 14.5 and ((x - cx) / 7.5) ** 2 + ((y - 21.5) / 7.0) ** 2 <= 1.0
    if head or shoulders:
        return (255, 255, 255, 255)
    return GREY + (255,)


write_png(HERE / "anonymousBadge.png", 24, 24, badge)

(HERE / "view_chart.svg").write_text(
    '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
    '<rect x="1" y="9" width="3" height="6" fill="#1797dd"/>'
    '<rect x="6" y="4" width="3" height="11" fill="#c53568"/>'
    '<rect x="11" y="1" width="3" height="14" fill="#e98d00"/>'
    '<rect x="0" y="15" width="16" height="1" fill="#333"/></svg>\n',
    encoding="utf-8",
)
