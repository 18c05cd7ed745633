/*
 * Shows the running time and the number of votes in a white box that grows with the count.
 * Starting a poll clears the counter, shows the widget and starts a refresh timer that copies the
 * vote timer's text ten times a second; stopping hides the widget and ends the refresh. The time
 * buttons just trigger shared actions. Places for both toolbar sizes come from fixed tables, and a
 * new count, counter font or toolbar size ends in fitCount, which sets the final widths.
 */
#include "polling/toolbar/pollingvotestatewidget.h"

#include "polling/actionlist.h"
#include "polling/votetimer/votetimer.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

QLabel *bigLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font = label->font();
    font.setPointSize(24);
    font.setWeight(75);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setText(text);
    return label;
}

QToolButton *timeButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setMinimumSize(geometry.size());
    button->setMaximumSize(geometry.size());
    button->setIconSize(QSize(0, 0));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Fixing the size replaces the limits of the other toolbar size, which would hold back a plain
// setGeometry.
void place(QWidget *widget, const QRect &geometry)
{
    widget->setFixedSize(geometry.size());
    widget->move(geometry.topLeft());
}

// Where the children sit at each toolbar size.
struct ChildGeometry
{
    // The tables below fill these by position, so the order here must match theirs.
    QRect frame, add, subtract, timer, count;
};
const ChildGeometry normalPlaces{
    {0, 4, 175, 40}, {86, 12, 12, 12}, {86, 24, 12, 12}, {3, 12, 80, 24}, {101, 12, 70, 24}};
// About three quarters of the normal places, in whole pixels: the timer's 80 x 24 becomes 60 x 18.
const ChildGeometry smallPlaces{
    {0, 3, 132, 30}, {65, 9, 9, 9}, {65, 18, 9, 9}, {3, 9, 60, 18}, {75, 9, 55, 18}};
const QSize normalWidgetSize(186, 48);
const QSize smallWidgetSize(140, 36);

// Between the count's last digit and the box's border, inside the counter.
constexpr int countRightMargin = 4;

} // namespace

PollingVoteStateWidget::PollingVoteStateWidget(ActionList *actionList, VoteTimer *voteTimer,
                                               IDesignStyle *designStyle, QWidget *parent)
    : QWidget(parent), actionList(actionList), voteTimer(voteTimer), designStyle(designStyle)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PollingVoteStateWidget"));
    setWindowTitle(tr("Form"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(186, 48);
    // The style sheet before the children: each is styled once as it is
    // made, not styled and then restyled.
    setStyleSheet(QStringLiteral("QWidget { background-color: white;}"));
    refreshTimer = new QTimer(this);
    hide();
    connect(refreshTimer, &QTimer::timeout, this, &PollingVoteStateWidget::refreshLcd);

    // The box is made before the counter: once the counter's event filter is installed, a font
    // change can call fitCount, which places the box.
    whiteFrame = new QPlainTextEdit(this);
    whiteFrame->setObjectName(QStringLiteral("whiteFrame"));
    whiteFrame->setGeometry(0, 4, 175, 40);
    whiteFrame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    whiteFrame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    whiteFrame->setReadOnly(true);
    // A frame only: it never takes the keyboard or the pointer.
    whiteFrame->setFocusPolicy(Qt::NoFocus);
    whiteFrame->viewport()->setCursor(Qt::ArrowCursor);
    totalVoteNumberLabel =
        bigLabel(this, "totalVoteNumberLabel", QRect(101, 12, 70, 24), QStringLiteral("9999"));
    totalVoteNumberLabel->setAccessibleName(tr("Number of received votes for this session"));
    totalVoteNumberLabel->setContentsMargins(0, 0, countRightMargin, 0);
    // The sheet gives the counter its font once the toolbar is polished.
    totalVoteNumberLabel->installEventFilter(this);
    timerLabel = bigLabel(this, "timerLabel", QRect(3, 12, 80, 24), QStringLiteral("00:00"));
    subtractTimeButton = timeButton(this, "subtractTimeButton", QRect(86, 24, 12, 12));
    subtractTimeButton->setToolTip(tr("Subtract time to timer"));
    subtractTimeButton->setAccessibleName(tr("Decrease vote polling duration"));
    addTimeButton = timeButton(this, "addTimeButton", QRect(86, 12, 12, 12));
    addTimeButton->setToolTip(tr("Add time to timer"));
    addTimeButton->setAccessibleName(tr("Increase vote polling duration"));
    // The box lies under the labels and buttons; above them it would cover them and take their
    // clicks.
    whiteFrame->lower();

    if (actionList) {
        if (QAction *increase = actionList->actions.value(7)) {
            whiteFrame->addAction(increase);
            // Queued, so that the action runs after the click has been fully handled.
            connect(addTimeButton, &QToolButton::clicked, increase, &QAction::trigger, Qt::QueuedConnection);
        }
        if (QAction *decrease = actionList->actions.value(8)) {
            whiteFrame->addAction(decrease);
            connect(subtractTimeButton, &QToolButton::clicked, decrease, &QAction::trigger,
                    Qt::QueuedConnection);
        }
    }
    setVoteCount(0);
}

// Pads with spaces on the left: 37 becomes two spaces and 37, while 12345 keeps its five digits
// and fitCount makes room for them.
void PollingVoteStateWidget::setVoteCount(int count)
{
    totalVoteNumberLabel->setText(QStringLiteral("%1").arg(count, 4, 10, QLatin1Char(' ')));
    fitCount();
}

void PollingVoteStateWidget::refreshUiOnStartVotes(bool)
{
    setVoteCount(0);
    addTimeButton->setEnabled(true);
    subtractTimeButton->setEnabled(true);
    // The buttons show for a countdown alone; without a vote timer they stay hidden too.
    const bool countdown = voteTimer && voteTimer->getMode() == VoteTimer::Countdown;
    addTimeButton->setVisible(countdown);
    subtractTimeButton->setVisible(countdown);
    show();
    // The text is also set at once below, or an old time would stay for the first 100 ms.
    refreshTimer->start(100);
    if (voteTimer)
        timerLabel->setText(voteTimer->toString());
}

void PollingVoteStateWidget::refreshLcd()
{
    if (voteTimer)
        timerLabel->setText(voteTimer->toString());
}

void PollingVoteStateWidget::refreshUiOnStopVotes()
{
    addTimeButton->setEnabled(false);
    subtractTimeButton->setEnabled(false);
    hide();
    refreshTimer->stop();
}

bool PollingVoteStateWidget::isRefreshing() const
{
    return refreshTimer->isActive();
}

void PollingVoteStateWidget::normalSize()
{
    placeChildren(true);
}

void PollingVoteStateWidget::smallSize()
{
    placeChildren(false);
}

void PollingVoteStateWidget::placeChildren(bool normal)
{
    m_normal = normal;
    const ChildGeometry &at = normal ? normalPlaces : smallPlaces;
    place(addTimeButton, at.add);
    place(subtractTimeButton, at.subtract);
    place(timerLabel, at.timer);
    // No real widening is -1, so fitCount cannot return early and places the box and the counter
    // for the new size.
    m_countExtra = -1;
    fitCount();
}

void PollingVoteStateWidget::fitCount()
{
    const ChildGeometry &at = m_normal ? normalPlaces : smallPlaces;
    const QFontMetrics metrics(totalVoteNumberLabel->font());
    // Measuring by the widest digit keeps the box steady while a count of up to four digits runs
    // up.
    int widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    // One pixel more for the smoothed edges of the glyphs.
    const int textWidth =
        std::max(4 * widestDigit, metrics.horizontalAdvance(totalVoteNumberLabel->text())) + 1;
    // Until polished the counter has its built-in font, not the sheet's.
    const bool styled = totalVoteNumberLabel->testAttribute(Qt::WA_WState_Polished);
    // For example, digits 17 pixels wide need 4 * 17 + 1 = 69, and the margin of 4 makes 73; the
    // normal counter has 70, so extra is 3 and the widget becomes 189 wide.
    const int extra = styled ? std::max(0, textWidth + countRightMargin - at.count.width()) : 0;
    // An unchanged width leaves the geometry alone, which spares a new layout for each count.
    if (extra == m_countExtra)
        return;
    m_countExtra = extra;
    const QSize size = m_normal ? normalWidgetSize : smallWidgetSize;
    setFixedSize(size.width() + extra, size.height());
    // Only the right edges move, so the timer and its buttons stay where placeChildren put them.
    place(whiteFrame, at.frame.adjusted(0, 0, extra, 0));
    place(totalVoteNumberLabel, at.count.adjusted(0, 0, extra, 0));
}

// Watches without consuming: the label still gets the event itself.
bool PollingVoteStateWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == totalVoteNumberLabel &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::Polish))
        fitCount();
    return QWidget::eventFilter(watched, event);
}
