/*
 * Computes window positions as plain rectangles and applies them to widgets. Each public function
 * that moves a window first finds the available geometry of a screen, then reckons with the
 * frame's size, measured or estimated, because a top-level window is moved by its frame but
 * resized by its content. The pure functions fitted and clearOf choose the rectangle, and both end
 * in clampInto, so their results lie within the area given. Shrinking comes before moving, since
 * the final size decides the position. Boxes whose size settles only as they show are handled by
 * an event filter that repeats the choice.
 */
#include "core/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowPlacement {

namespace {

// Between a box and the window it keeps clear of.
constexpr int gap = 8;

// The size is cut first; after that a rectangle that overshoots one edge can be pushed back
// without crossing the opposite one. Across an area 0 to 1919, a rectangle 300 wide at 1800 ends
// at 2099, so its right edge goes to 1919 and its left to 1620.
QRect clampInto(QRect rect, const QRect &available)
{
    rect.setSize(rect.size().boundedTo(available.size()));
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    if (rect.bottom() > available.bottom())
        rect.moveBottom(available.bottom());
    if (rect.left() < available.left())
        rect.moveLeft(available.left());
    if (rect.top() < available.top())
        rect.moveTop(available.top());
    return rect;
}

// Prefers the screen the native window reports; a widget without a native window is judged by its
// centre. The result is null when that centre lies on no screen, so callers need a fallback.
QScreen *screenOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    if (window->windowHandle() && window->windowHandle()->screen())
        return window->windowHandle()->screen();
    return QGuiApplication::screenAt(window->frameGeometry().center());
}

// What the window system adds around the window: known once it framed the
// window; before that a title bar and a thin border as the style measures
// them, so a window shown for the first time fits as well.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // Differences of matching edges, so QRect's inclusive right and bottom need no correction by
    // one.
    if (frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    // These windows get no title bar or border, so equal rectangles are the true answer here and
    // not a sign that framing is still to come.
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip)
        return QMargins();
    const int border = 2;
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // With a title bar of 30 the margins are 2 left, 32 top, 2 right and 2 bottom.
    return QMargins(border, title + border, border, border);
}

// Keeps a box clear of a window while the box shows and whenever its size
// changes (a message box takes its final size as it shows).
class ClearOfFilter : public QObject
{
public:
    // The box is the filter's parent, so the filter lives exactly as long as the box needs it.
    ClearOfFilter(QWidget *box, const QWidget *avoid) : QObject(box), box(box), avoid(avoid)
    {
        setObjectName(QStringLiteral("WindowPlacementClearOf"));
    }
    void setAvoid(const QWidget *widget) { avoid = widget; }
    void apply()
    {
        if (!avoid || !box)
            return;
        QScreen *screen = screenOf(avoid);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect place =
            clearOf(box->frameGeometry().size(), avoid->frameGeometry(), screen->availableGeometry());
        // Only the position is taken from the result. Skipping a move to the same place spares
        // needless window system traffic.
        if (place.topLeft() != box->frameGeometry().topLeft())
            box->move(place.topLeft());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is only observed: returning false lets the box handle it as usual. Moving the
        // box raises neither of these two event types, so apply does not set itself off again.
        if (watched == box && box->isVisible() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            apply();
        return false;
    }

private:
    QPointer<QWidget> box;
    // Guarded, because the avoided window may be destroyed while the box still exists; apply then
    // does nothing.
    QPointer<const QWidget> avoid;
};

} // namespace

QRect fitted(const QSize &frame, const QRect &anchor, const QRect &available)
{
    QRect rect(QPoint(0, 0), frame.boundedTo(available.size()));
    rect.moveCenter(anchor.center());
    return clampInto(rect, available);
}

QRect clearOf(const QSize &frame, const QRect &avoid, const QRect &available)
{
    // All four candidates start centred on the avoided window, and each is then moved along one
    // axis only, which keeps it centred on the other.
    const QSize size = frame.boundedTo(available.size());
    QRect below(QPoint(0, 0), size);
    below.moveCenter(avoid.center());
    QRect above = below;
    QRect right = below;
    QRect left = below;
    // QRect's bottom is the last row inside, hence the 1: an avoided window ending at row 199 puts
    // the box at 208, leaving the 8 rows 200 to 207 free.
    below.moveTop(avoid.bottom() + 1 + gap);
    above.moveBottom(avoid.top() - 1 - gap);
    right.moveLeft(avoid.right() + 1 + gap);
    left.moveRight(avoid.left() - 1 - gap);

    QRect best;
    qint64 bestCovered = -1;
    for (const QRect &candidate : {below, above, right, left}) {
        // Overlap is measured after clamping, as being pushed back onto the screen can move a
        // candidate over the avoided window again.
        const QRect placed = clampInto(candidate, available);
        const QRect covered = placed.intersected(avoid);
        const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (area == 0)
            return placed;
        // The comparison is strict, so of equally covered places the earlier in the order below,
        // above, right, left wins; -1 marks that none has been kept yet.
        if (bestCovered < 0 || area < bestCovered) {
            bestCovered = area;
            best = placed;
        }
    }
    return best;
}

namespace {

// A hidden anchor is ignored, whereas the parent counts even when hidden. An empty rectangle means
// no screen at all, on which place and fit give up.
QRect availableNear(const QWidget *window, const QWidget *anchor)
{
    QScreen *screen = anchor && anchor->isVisible() ? screenOf(anchor) : nullptr;
    if (!screen && window && window->parentWidget())
        screen = screenOf(window->parentWidget());
    if (!screen)
        screen = screenOf(window);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Shrinks the window to what the screen leaves it, frame included, and
// gives its frame's size. A minimum larger than the screen (a form's
// design size at a large scale) gives way: a window the screen cannot
// show whole is of no use.
QSize shrinkTo(QWidget *window, const QRect &available)
{
    // A window never shown nor sized yet takes the size show() would give it.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QMargins margins = frameMargins(window);
    // At least 1 each way, so margins wider than the area cannot give a negative size. An area of
    // 1920 by 1060 with margins 2, 32, 2, 2 leaves 1916 by 1026.
    const QSize room(std::max(1, available.width() - margins.left() - margins.right()),
                     std::max(1, available.height() - margins.top() - margins.bottom()));
    const QSize minimum = window->minimumSize();
    // Must come before the resize, because Qt does not let a widget become smaller than its
    // minimum size.
    if (minimum.width() > room.width() || minimum.height() > room.height())
        window->setMinimumSize(minimum.boundedTo(room));
    const QSize inner = window->size();
    if (inner.width() > room.width() || inner.height() > room.height())
        window->resize(inner.boundedTo(room));
    return window->size().grownBy(margins);
}

} // namespace

void place(QWidget *window, const QWidget *anchor)
{
    if (!window)
        return;
    if (!anchor && window->parentWidget())
        anchor = window->parentWidget()->window();
    const QRect available = availableNear(window, anchor);
    if (available.isEmpty())
        return;
    const QSize frame = shrinkTo(window, available);
    // A hidden anchor has no meaningful place on screen, so the window is then centred on the
    // available area.
    const QRect centre = anchor && anchor->isVisible() ? anchor->frameGeometry() : available;
    window->move(fitted(frame, centre, available).topLeft());
}

void fit(QWidget *window)
{
    if (!window)
        return;
    const QRect available = availableNear(window, nullptr);
    if (available.isEmpty())
        return;
    const QSize frame = shrinkTo(window, available);
    // The size comes from shrinkTo and not from frameGeometry, which lacks the title bar until the
    // window has been framed.
    const QRect own(window->frameGeometry().topLeft(), frame);
    const QRect placed = fitted(frame, own, available);
    if (placed.topLeft() != own.topLeft())
        window->move(placed.topLeft());
}

QRect availableFor(const QWidget *window)
{
    return availableNear(window, nullptr);
}

QSize roomFor(const QWidget *window)
{
    // No window gives an invalid size, while a missing screen gives 1 by 1.
    if (!window)
        return QSize();
    const QRect available = availableNear(window, nullptr);
    const QMargins margins = frameMargins(window);
    return QSize(std::max(1, available.width() - margins.left() - margins.right()),
                 std::max(1, available.height() - margins.top() - margins.bottom()));
}

QRect titleBarOf(const QWidget *window)
{
    if (!window)
        return QRect();
    const QMargins margins = frameMargins(window);
    // For a top-level window pos() is the frame's corner. A frameless window has a top margin of
    // 0, so the rectangle is empty and both functions that keep a window clear leave it alone.
    return QRect(window->pos(), QSize(window->width() + margins.left() + margins.right(), margins.top()));
}

void keepTitleBarClearOf(QWidget *window, const QWidget *avoid)
{
    if (!window || !avoid || !avoid->isVisible())
        return;
    const QRect blocked = avoid->frameGeometry();
    const QRect title = titleBarOf(window);
    if (title.isEmpty() || !title.intersects(blocked))
        return;
    const QRect available = availableNear(window, nullptr);
    const QMargins margins = frameMargins(window);
    const int frameHeight = window->height() + margins.top() + margins.bottom();
    const int below = blocked.bottom() + 1 + gap;
    // With the avoided window at row 100 and a top margin of 32 this gives 60: the title bar takes
    // rows 60 to 91 and 8 rows stay free. The window's content may still run under the avoided
    // window.
    const int above = blocked.top() - gap - margins.top();
    if (below + frameHeight - 1 <= available.bottom()) {
        window->move(title.left(), below);
    } else if (above >= available.top()) {
        window->move(title.left(), above);
    } else {
        // The content height left below, frame excluded: with the area ending at row 1079, below
        // at 208 and margins of 32 and 2, it is 838.
        const int room = available.bottom() + 1 - below - margins.top() - margins.bottom();
        if (room < 1)
            return;
        if (window->minimumHeight() > room)
            window->setMinimumHeight(room);
        window->resize(window->width(), std::min(window->height(), room));
        window->move(title.left(), below);
    }
}

void keepClearOf(QWidget *window, const QWidget *avoid)
{
    if (!window || !avoid || !avoid->isVisible())
        return;
    const QRect blocked = avoid->frameGeometry();
    const QRect title = titleBarOf(window);
    const QMargins margins = frameMargins(window);
    const QSize frameSize(window->width() + margins.left() + margins.right(),
                          window->height() + margins.top() + margins.bottom());
    if (title.isEmpty() || !QRect(title.topLeft(), frameSize).intersects(blocked))
        return;
    const QRect available = availableNear(window, nullptr);
    const int below = blocked.bottom() + 1 + gap;
    if (below + frameSize.height() - 1 <= available.bottom()) {
        window->move(title.left(), below);
        return;
    }
    const QRect side = clearOf(frameSize, blocked, available);
    // clearOf may return a cut size or a place that still overlaps; neither will do, since the
    // window is only moved here and not resized.
    if (side.size() == frameSize && !side.intersects(blocked)) {
        window->move(side.topLeft());
        return;
    }
    const int room = available.bottom() + 1 - below - margins.top() - margins.bottom();
    // Unlike keepTitleBarClearOf, this respects the window's minimum height and its layout's hint,
    // so the content is not squeezed below what it can show.
    if (room >= window->minimumSizeHint().height() && room >= window->minimumHeight()) {
        window->resize(window->width(), std::min(window->height(), room));
        window->move(title.left(), below);
        return;
    }
    keepTitleBarClearOf(window, avoid);
}

void placeClearOf(QWidget *box, const QWidget *avoid)
{
    if (!box || !avoid)
        return;
    // The filter has no meta-object of its own: found by its name.
    auto *filter = static_cast<ClearOfFilter *>(
        box->findChild<QObject *>(QStringLiteral("WindowPlacementClearOf"), Qt::FindDirectChildrenOnly));
    // One filter per box: a repeated call only gives it a new window to avoid, so filters do not
    // pile up.
    if (!filter) {
        filter = new ClearOfFilter(box, avoid);
        box->installEventFilter(filter);
    }
    filter->setAvoid(avoid);
    // A box not yet visible is placed by the filter when its Show event arrives.
    if (box->isVisible())
        filter->apply();
}

} // namespace WindowPlacement
