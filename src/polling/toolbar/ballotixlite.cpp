/*
 * Builds and drives a frameless window that shows a status line or the polling controls beside a
 * left strip. Callers pick a numbered mode through setWidgetLayout, which switches pages, child
 * states and the polling flag; setMinimized folds the window and replays the current mode. The
 * placement code shares originalPosition: dragging, poll starts and screen changes write it, and
 * the default mode moves the window back to it. A timer and deactivation events both end in
 * stayOnTopStep, which neither moves nor raises anything until displayWin is true. Demographic
 * starts set the run's index first and then trigger the ordinary start action.
 */
#include "polling/toolbar/ballotixlite.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesessionstack.h"
#include "platform/window_nofocus.h"
#include "polling/actionlist.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/toolbar/idesignstyle.h"
#include "polling/toolbar/leftbar.h"
#include "polling/toolbar/pollingstoppedstatewidget.h"
#include "polling/toolbar/pollingvotestatewidget.h"
#include "polling/toolbar/screenplacement.h"
#include "polling/toolbar/statuswidget.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "polling/votetimer/votetimer.h"
#include "sessions/demographicsrun.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace {

// Log form of a rectangle, position first and then size: QRect(0, 0, 1920, 1040) becomes "0, 0,
// 1920x1040".
QString rectText(const QRect &r)
{
    return QStringLiteral("%1, %2, %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Keeps the passed pointers without deleting them. Settings, session stack, action list, timer and
// design style may be null, as their uses are tested; demographicsRun is used untested by the
// demographics methods and must exist. The children have to be built before the style and position
// steps, which call into them and depend on the window's size.
BallotixLite::BallotixLite(QApplication *application, IVoteSessionStack *voteSessionStack,
                           SessionsParameters *sessionsParameters, BallotixSettings *settings,
                           IDemographicsSettings *demographicsSettings, DemographicsRun *demographicsRun,
                           ActionList *actionList, VoteTimer *voteTimer, BaseManagementEventsQt *baseEvents,
                           IDesignStyle *designStyle, QWidget *parent)
    : QDialog(parent), m_actionList(actionList), m_voteSessionStack(voteSessionStack),
      m_sessionsParameters(sessionsParameters), m_voteTimer(voteTimer), m_baseEvents(baseEvents),
      m_designStyle(designStyle), m_application(application), m_settings(settings),
      m_demographicsSettings(demographicsSettings), m_demographicsRun(demographicsRun)
{
    // Frameless, translucent, on top, and never the keyboard's target;
    // the window's flags and form before its children, since changing the
    // flags later re-parents the window and restyles every child.
    setObjectName(QStringLiteral("BallotixLiteGUI"));
    setAttribute(Qt::WA_TranslucentBackground);
    PlatformWindow::makeFloatingNoFocus(this);
    resize(25, 29);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setWindowTitle(QStringLiteral("Ballotix"));
    setStyleSheet(QString());
    // Children inherit the widget locale, so numbers they format through it look the same on every
    // system. The tr() texts do not depend on it.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setAccessibleTexts();

    // Children, each made under the parent it keeps: moving a built
    // subtree restyles all of it.
    m_mainLayout = new QHBoxLayout(this);
    m_leftBar = new LeftBar(actionList, designStyle, this, this);
    // The stacked pages sit in a widget of their own: a stacked layout keeps
    // the size of hidden pages, and a folded toolbar must shrink to its strip.
    m_pageArea = new QWidget(this);
    m_pageLayout = new QStackedLayout(m_pageArea);
    m_statusWidget = new StatusWidget(m_pageArea);
    m_controlPage = new QWidget(m_pageArea);
    m_controlPageLayout = new QHBoxLayout(m_controlPage);
    m_voteControlWidget = new VoteControlWidget(sessionsParameters, settings, actionList, baseEvents,
                                                designStyle, m_controlPage);
    m_pollingStack = new QStackedWidget(m_controlPage);
    m_pollingVoteStateWidget = new PollingVoteStateWidget(actionList, voteTimer, designStyle, m_pollingStack);
    m_pollingStoppedStateWidget = new PollingStoppedStateWidget(m_pollingStack);
    originalPosition = pos();
    m_topTimer = new QTimer(this);
    m_topTimer->setObjectName(QStringLiteral("stayOnTopTimer"));
    m_autoAdvanceSeconds = 0;
    BXDEBUG << "pos()=" << pos() << "originalPosition=" << originalPosition << "defaultWidth=" << defaultWidth
            << "defaultHeight=" << defaultHeight;
    QMetaObject::connectSlotsByName(this);

    // Assemble.
    m_mainLayout->addWidget(m_pageArea);
    // Inserted at index 0 so that the strip lands in front of the page area added just before.
    m_mainLayout->insertWidget(0, m_leftBar);
    // The order of adding fixes the page numbers that setWidgetLayout and currentPage use: 0 is
    // the status line, 1 the control page.
    m_pageLayout->addWidget(m_statusWidget);
    m_pageLayout->addWidget(m_controlPage);
    m_controlPageLayout->addWidget(m_voteControlWidget, 0, Qt::AlignCenter);
    m_controlPageLayout->addWidget(m_pollingStack, 0, Qt::AlignCenter);
    // Added first so that it is page 0 of the stack, the one mode 4 selects.
    m_pollingStack->addWidget(m_pollingVoteStateWidget);
    m_pollingStack->addWidget(m_pollingStoppedStateWidget);
    m_pollingStack->hide();
    // The casts give the braced list one element type; without them the two kinds of layout
    // pointer could not share a list.
    for (QLayout *layout : {static_cast<QLayout *>(m_mainLayout), static_cast<QLayout *>(m_pageLayout),
                            static_cast<QLayout *>(m_controlPageLayout)}) {
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Ties the window to the layout's size hint, so hiding the page area shrinks it to the strip
    // and showing the polling stack widens it. A resize() elsewhere would not last.
    m_mainLayout->setSizeConstraint(QLayout::SetFixedSize);

    // Style.
    if (settings && settings->getCommandBarSize())
        switchNormalStyle();
    else
        switchSmallStyle();

    // Position.
    restorePosition();

    m_keepOnTop = true;
    // While this is false the timer's ticks have no visible effect; setDisplayWin(true) brings
    // them to life.
    displayWin = false;
    minimized = false;
    sendTopForRunning(false);

    m_topTimer->start(2000);
    // The slot is overloaded, so qOverload<> names the version without arguments, the one that
    // fits timeout.
    connect(m_topTimer, &QTimer::timeout, this, qOverload<>(&BallotixLite::sendTopForRunning));

    if (settings)
        connect(settings, &BallotixSettings::settingsUpdatedSignal, this, &BallotixLite::updateToolBarSize);
    if (voteSessionStack) {
        // The vote count is wired up only when the stack's event object is the Qt one; with
        // another implementation the cast gives null and the connection is skipped.
        if (auto *events = dynamic_cast<VoteEventsQt *>(voteSessionStack->getVoteEvents()))
            connect(events, &VoteEventsQtSignals::voteAnswerReceivedSignal, this,
                    &BallotixLite::newVoteReceived);
    }
    if (settings)
        connect(settings, &BallotixSettings::resetLocationSignal, this, &BallotixLite::resetLocationSlot);
    if (actionList) {
        if (actionList->demographicsQuestionGroup)
            connect(actionList->demographicsQuestionGroup, &QActionGroup::triggered, this,
                    &BallotixLite::startDemographicsPolling);
        // value() gives null when there is no entry 22, and the run-all start is then left
        // unconnected.
        if (QAction *runAll = actionList->actions.value(22))
            connect(runAll, &QAction::triggered, this, &BallotixLite::startAllDemographicsPolling);
    }
    // Both signals carry the affected screen, which is of no use here, so the lambda ignores it
    // and counts the screens again.
    auto screensChanged = [this] { desktopDisplayScreenCountChanged(QGuiApplication::screens().size()); };
    connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);

    refreshDesktopGeometry();
    BXDEBUG << "m_x=" << m_x << "m_y=" << m_y << "desktop=" << m_desktop;
}

BallotixLite::~BallotixLite()
{
    m_topTimer->stop();
}

// Called at construction and again from changeEvent on LanguageChange, since tr() is evaluated
// once per call and the stored texts would otherwise stay in the old language.
void BallotixLite::setAccessibleTexts()
{
    setAccessibleName(tr("BallotixLite main Toolbar"));
    setAccessibleDescription(tr("BallotixLite main Toolbar"));
}

// Defined here because turning the pointer into a QObject needs the widget's full type, which the
// header only forward-declares.
QObject *BallotixLite::voteControlObject()
{
    return m_voteControlWidget;
}

void BallotixLite::setLongAnswerPolling(bool on)
{
    m_voteControlWidget->setLongAnswerPolling(on);
}

int BallotixLite::currentPage() const
{
    return m_pageLayout->currentIndex();
}

// Turning the flag off hides the window and also stops the timer from moving or raising it.
// Turning it on does not call show() here; it runs one stayOnTopStep at once instead of waiting up
// to two seconds for the next tick. The flag is stored first because that step tests it.
void BallotixLite::setDisplayWin(bool value)
{
    displayWin = value;
    if (!value) {
        hide();
        return;
    }
    if (m_keepOnTop)
        stayOnTopStep(false);
}

// Asks isHidden() and not isVisible(): while the toolbar itself is hidden, isVisible() is false
// for both pages, and the area would be folded away although a page is meant to show. Once both
// pages are hidden the area goes too, and the fixed-size layout shrinks the window to the left
// strip.
void BallotixLite::updatePageArea()
{
    m_pageArea->setVisible(!m_statusWidget->isHidden() || !m_controlPage->isHidden());
}

// Changing a property does not make Qt evaluate style sheet selectors again, so the style is taken
// off and put back. Call it after polling or minimized has changed, not before, or rules that
// depend on them match the old values.
void BallotixLite::repolish()
{
    updatePageArea();
    style()->unpolish(this);
    style()->polish(this);
    update();
}

// Applies one numbered mode; unlisted numbers get the idle layout in the default branch. Modes 1,
// 2, 3, 6 and 8 select the status page, and the default branch alone selects the control page.
// Modes 4, 5, 7 and 9 select none, so they rely on the page chosen earlier. The mode is stored
// first so that setMinimized can replay it, which means a branch may run several times in a row
// and has to tolerate that.
void BallotixLite::setWidgetLayout(const int &mode)
{
    m_layoutMode = mode;
    const bool isSpp = m_voteSessionStack && m_voteSessionStack->isSppSession();
    switch (mode) {
    case 1:
        m_pageLayout->setCurrentIndex(0);
        m_statusWidget->setStatusText(tr("Scanning frequency ..."));
        break;
    case 2:
    case 3:
        BXDEBUG << (mode == 2 ? "toolbar searching" : "toolbar connecting");
        m_pageLayout->setCurrentIndex(0);
        m_statusWidget->setStatusText(mode == 2 ? tr("Searching for a base...")
                                                : tr("Base found. Connecting..."));
        // When folded, showing a page would unfold the toolbar, so the calls are skipped. When
        // unfolded they are explicit because the stacked layout does nothing if page 0 is already
        // current, and would leave the status line hidden after setMinimized had hidden it. The
        // vote control is shown too, since mode 8 hides it, and it then reappears together with
        // its page.
        if (!minimized) {
            m_statusWidget->show();
            m_voteControlWidget->show();
            m_controlPage->hide();
        }
        break;
    case 4:
        // Remembers the place before the window widens. moveIfOffScreen may then shift it left,
        // and the default branch uses this value to bring it back.
        originalPosition = pos();
        polling = true;
        m_voteControlWidget->refreshUiOnStartVotes(isSpp);
        m_pollingVoteStateWidget->refreshUiOnStartVotes(isSpp);
        // A running poll shows its controls even when the toolbar is folded, so the page hidden by
        // setMinimized is shown again here.
        if (minimized) {
            m_voteControlWidget->show();
            m_controlPage->show();
        }
        repolish();
        // These two polling flags outlast mode 5, which clears only the toolbar's own polling
        // property. They are reset in the default branch.
        m_voteControlWidget->setPolling(true);
        m_leftBar->setPolling(true);
        m_pollingStack->setCurrentIndex(0);
        m_pollingStack->show();
        // After the layout has grown.
        QMetaObject::invokeMethod(this, &BallotixLite::moveIfOffScreen, Qt::QueuedConnection);
        break;
    case 5:
        polling = false;
        m_voteControlWidget->refreshUiOnStopVotes();
        m_pollingVoteStateWidget->refreshUiOnStopVotes();
        m_pollingStack->hide();
        m_controlPage->show();
        repolish();
        break;
    case 6:
        m_pageLayout->setCurrentIndex(0);
        m_statusWidget->setStatusText(tr("Roll call"));
        if (!minimized) {
            m_statusWidget->show();
            m_pollingStack->hide();
            m_leftBar->setPolling(true);
        }
        polling = false;
        repolish();
        break;
    case 7:
        originalPosition = pos();
        m_leftBar->setPolling(true);
        m_voteControlWidget->disableControl();
        break;
    case 8:
        BXDEBUG << "Showing 'Closing' on' toolbar";
        m_statusWidget->setStatusText(tr("Closing ..."));
        m_pageLayout->setCurrentIndex(0);
        if (!minimized) {
            m_statusWidget->show();
            m_voteControlWidget->hide();
            m_controlPage->hide();
        }
        originalPosition = QPoint(0, 0);
        break;
    case 9:
        BXDEBUG << "Toolbar Waiting for spp setup";
        polling = false;
        m_voteControlWidget->refreshUiOnWaitingSppSetup();
        m_pollingVoteStateWidget->refreshUiOnStopVotes();
        m_pollingStack->hide();
        m_controlPage->show();
        repolish();
        break;
    default:
        // Undoes the shift made for a poll. If the window stood at x=1500 and was pushed to
        // x=1300, pos() differs from originalPosition and it returns to 1500. A drag during the
        // poll does not jump back, because mouseReleaseEvent has stored the new place. The
        // remembered point is validated first, as the screens may have changed meanwhile.
        if (pos() != originalPosition) {
            int x = originalPosition.x();
            int y = originalPosition.y();
            refreshDesktopGeometry();
            ScreenPlacement::validatePosition(x, y, ScreenPlacement::currentScreens());
            originalPosition = QPoint(x, y);
            move(originalPosition);
        }
        polling = false;
        m_pageLayout->setCurrentIndex(1);
        m_voteControlWidget->refreshWindowForVote();
        m_pollingStack->hide();
        m_voteControlWidget->setPolling(false);
        m_leftBar->setPolling(false);
        // Selecting page 1 above can show the control page, so the folded state has to be applied
        // after it, not before.
        m_voteControlWidget->setVisible(!minimized);
        m_controlPage->setVisible(!minimized);
        repolish();
        break;
    }
    updatePageArea();
}

// The flag is set before the mode is replayed, because setWidgetLayout reads it to decide what
// stays hidden. The replay brings the mode's other effects with it: in mode 4 the control page
// appears again even when folding, polling is set to true and the current position is remembered
// anew.
void BallotixLite::setMinimized(const bool on)
{
    minimized = on;
    BXDEBUG << "setMinimized()" << on;
    m_leftBar->setMinimized(on);
    if (on) {
        m_controlPage->hide();
        m_statusWidget->hide();
    }
    m_voteControlWidget->setVisible(!on);
    setWidgetLayout(m_layoutMode);
    repolish();
}

// Pulls a displayed window back onto a screen first, whether or not it needs raising. It is then
// raised unless it is already active or minimized by the window system; that state is separate
// from this class's own minimized flag, which means folded.
void BallotixLite::stayOnTopStep(bool retop)
{
    if (displayWin)
        keepOnScreen();
    const bool needsRaising = !isActiveWindow() && !(windowState() & Qt::WindowMinimized);
    if (m_keepOnTop && needsRaising && displayWin)
        PlatformWindow::raiseWithoutFocus(this, retop);
}

void BallotixLite::sendTopForRunning()
{
    sendTopForRunning(false);
}

void BallotixLite::sendTopForRunning(bool _retop)
{
    if (m_keepOnTop)
        stayOnTopStep(_retop);
}

// Activation changes restyle the window, and losing activation raises it at once without waiting
// for the timer. The event still goes to QDialog in each case, so noting it as handled affects the
// result but never takes the event from the base class.
bool BallotixLite::event(QEvent *event)
{
    bool handled = false;
    if (windowState() != Qt::WindowMinimized) {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
            repolish();
            handled = true;
        }
        if (event->type() == QEvent::WindowDeactivate && m_keepOnTop)
            stayOnTopStep(false);
    }
    const bool standard = QDialog::event(event);
    return handled || standard;
}

void BallotixLite::keyPressEvent(QKeyEvent *event)
{
    // Escape must never close the toolbar.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Other keys are accepted and dropped. QDialog's own handler is not called, so Enter does not
    // press a default button either.
    event->accept();
}

void BallotixLite::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Keeps the pointer's offset inside the frame so that the window does not jump under the
        // cursor. A press at (510, 308) on a frame at (500, 300) stores (10, 8); moving the
        // pointer to (530, 318) then puts the frame at (520, 310).
        dragPosition = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
}

void BallotixLite::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton) {
        move(event->globalPos() - dragPosition);
        event->accept();
    }
    repaint();
}

void BallotixLite::mouseReleaseEvent(QMouseEvent *)
{
    BXDEBUG << "Release";
    // Makes the dropped place the one the default mode returns to. It is not written to the
    // settings here; savePosition does that.
    originalPosition = pos();
}

void BallotixLite::paintEvent(QPaintEvent *)
{
    if (!m_designStyle)
        return;
    // Draws the style sheet's background image of this plain widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void BallotixLite::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleTexts();
    QDialog::changeEvent(event);
}

// Takes m_x and m_y from the remembered position, not from where the window is now. Placement code
// does not read this snapshot but asks for the current screens again, so a stale one affects only
// log output.
void BallotixLite::refreshDesktopGeometry()
{
    const QList<QRect> screens = ScreenPlacement::currentScreens();
    m_screenCount = screens.size();
    m_desktop = ScreenPlacement::desktopRect(screens);
    m_x = originalPosition.x();
    m_y = originalPosition.y();
}

QPoint BallotixLite::defaultPosition()
{
    return ScreenPlacement::defaultPosition(ScreenPlacement::currentScreens());
}

// Moves only when validateGeometry returns true, so the repeated ticks leave a well-placed window
// alone. originalPosition is not touched, and the next default mode still aims at the remembered
// place.
void BallotixLite::keepOnScreen()
{
    refreshDesktopGeometry();
    int x = pos().x();
    int y = pos().y();
    if (ScreenPlacement::validateGeometry(x, y, width(), height(), ScreenPlacement::currentScreens()))
        move(x, y);
}

// Mode 4 queues this call so that the frame is measured after the layout has grown. The old
// position is stored before the move: if a frame at x=1700 is told to go to 1520, originalPosition
// keeps 1700 for the way back.
void BallotixLite::moveIfOffScreen()
{
    refreshDesktopGeometry();
    const QRect frame = frameGeometry();
    const int x = ScreenPlacement::keepRightEdgeOn(frame, ScreenPlacement::currentScreens());
    if (x != frame.x()) {
        originalPosition = pos();
        move(x, frame.y());
    }
}

// Runs when a screen is added or removed: logs the screens, then gives up the current place for
// the default one. The settings are not written, so the saved position survives for the next
// restorePosition. The count passed in is only logged. The log entries carry the name
// desktopDisplayResolutionChanged, which is the text to search for.
void BallotixLite::desktopDisplayScreenCountChanged(int newScreenCount)
{
    refreshDesktopGeometry();
    const auto screens = QGuiApplication::screens();
    BXDEBUG << "Number of screens:" << screens.size();
    BXDEBUG << "Primary screen:"
            << (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->name() : QString());
    for (QScreen *screen : screens) {
        BXDEBUG << "Information for screen:" << screen->name();
        BXDEBUG << "  Available geometry:" << rectText(screen->availableGeometry());
        BXDEBUG << "  Depth:" << screen->depth() << "bits";
        BXDEBUG << "  Geometry:" << rectText(screen->geometry());
        BXDEBUG << "  Logical DPI:" << screen->logicalDotsPerInch();
        BXDEBUG << "  Physical DPI:" << screen->physicalDotsPerInch();
        BXDEBUG << "  Physical size:" << screen->physicalSize() << "mm";
        BXDEBUG << "  Refresh rate:" << screen->refreshRate() << "Hz";
        BXDEBUG << "  Virtual geometry:" << rectText(screen->virtualGeometry());
    }
    writeErrorLog(QtDebugMsg,
                  QStringLiteral("BallotixLite::desktopDisplayResolutionChanged(): newScreenCount=%1, "
                                 "m_sceenCount=%2, x=%3, y=%4")
                      .arg(newScreenCount)
                      .arg(m_screenCount)
                      .arg(pos().x())
                      .arg(pos().y()));
    writeErrorLog(QtDebugMsg, QStringLiteral("BallotixLite::desktopDisplayResolutionChanged(): "
                                             "m_desktopTopLeftX=%1, m_desktopTopLeftY=%2, "
                                             "m_desktopBottomLeftX=%3, m_desktopBottomLeftY=%4")
                                  .arg(m_desktop.left())
                                  .arg(m_desktop.top())
                                  .arg(m_desktop.left())
                                  .arg(m_desktop.bottom()));
    // QRect::right() and bottom() are the last pixel inside, so a desktop 1920 wide starting at 0
    // is logged with a right edge of 1919.
    writeErrorLog(QtDebugMsg, QStringLiteral("BallotixLite::desktopDisplayResolutionChanged(): "
                                             "m_desktopTopRightX=%1, m_desktopTopRightY=%2, "
                                             "m_desktopBottomRightX=%3, m_desktopBottomRightY=%4")
                                  .arg(m_desktop.right())
                                  .arg(m_desktop.top())
                                  .arg(m_desktop.right())
                                  .arg(m_desktop.bottom()));
    const QPoint target = defaultPosition();
    move(target);
    // Without this the default mode would send the window back to a place chosen for the earlier
    // set of screens.
    originalPosition = target;
    writeErrorLog(QtDebugMsg, QStringLiteral("BallotixLite::desktopDisplayResolutionChanged(): x=%1, y=%2")
                                  .arg(target.x())
                                  .arg(target.y()));
}

// Unlike a screen change, an explicit reset also overwrites the saved position, so it holds for
// the next start.
void BallotixLite::resetLocationSlot()
{
    const QPoint target = defaultPosition();
    move(target);
    if (m_settings) {
        m_settings->setCommandBarLeft(target.x());
        m_settings->setCommandBarTop(target.y());
    }
}

// A saved pair of (0, 0) counts as nothing saved and gives the default position, as do missing
// settings. A toolbar saved exactly in that corner therefore comes back at the default place,
// while (0, 5) is validated and used.
void BallotixLite::restorePosition()
{
    int x = m_settings ? m_settings->getCommandBarLeft() : 0;
    int y = m_settings ? m_settings->getCommandBarTop() : 0;
    refreshDesktopGeometry();
    if (x == 0 && y == 0) {
        const QPoint target = defaultPosition();
        x = target.x();
        y = target.y();
    } else {
        ScreenPlacement::validatePosition(x, y, ScreenPlacement::currentScreens());
    }
    move(x, y);
    originalPosition = pos();
}

void BallotixLite::savePosition()
{
    if (!m_settings)
        return;
    // The frame's corner is stored because move() in restorePosition places the frame as well;
    // storing the inner geometry could make the window drift with each save and restore.
    m_settings->setCommandBarLeft(frameGeometry().x());
    m_settings->setCommandBarTop(frameGeometry().y());
}

// Restyling the whole tree is costly, so an unchanged text is skipped unless always is set.
// m_styleSheet holds the last text applied through here, so a sheet set directly on the window
// would upset the comparison.
void BallotixLite::applyStyleSheet(const QString &text, bool always)
{
    if (!always && text == m_styleSheet)
        return;
    m_styleSheet = text;
    // Children polished early (a layout asks their size hints) are given a
    // new sheet only once the window itself is polished.
    ensurePolished();
    setStyleSheet(QString());
    setStyleSheet(text);
}

// Puts the children into their normal size and then applies the sheet even if its text is
// unchanged.
void BallotixLite::switchNormalStyle()
{
    m_leftBar->normalSize();
    m_statusWidget->normalSize();
    m_voteControlWidget->normalSize();
    m_pollingVoteStateWidget->normalSize();
    const QString text = m_designStyle ? m_designStyle->getToolbarStyleSheet() : QString();
    BXDEBUG << "normalStyleSheet=" << text.size() << "characters";
    applyStyleSheet(text, true);
}

// The children are always told to go small, even when applyStyleSheet then skips a sheet whose
// text is already in use.
void BallotixLite::switchSmallStyle()
{
    m_leftBar->smallSize();
    m_statusWidget->smallSize();
    m_voteControlWidget->smallSize();
    m_pollingVoteStateWidget->smallSize();
    applyStyleSheet(m_designStyle ? m_designStyle->getMiniToolbarStyleSheet() : QString(), false);
}

// Swaps the sheet only; the children keep the size last set by switchNormalStyle or
// switchSmallStyle. The same holds for the other Spp and NoneSpp variants.
void BallotixLite::switchSppNormalStyle()
{
    applyStyleSheet(m_designStyle ? m_designStyle->getSppToolbarStyleSheet() : QString(), true);
}

void BallotixLite::switchSppSmallStyle()
{
    applyStyleSheet(m_designStyle ? m_designStyle->getSppMiniToolbarStyleSheet() : QString(), false);
}

void BallotixLite::switchNoneSppNormalStyle()
{
    applyStyleSheet(m_designStyle ? m_designStyle->getToolbarStyleSheet() : QString(), false);
}

void BallotixLite::switchNoneSppSmallStyle()
{
    applyStyleSheet(m_designStyle ? m_designStyle->getMiniToolbarStyleSheet() : QString(), false);
}

// Without settings this picks the normal sheet, whereas updateToolBarSize picks the small style in
// that case.
void BallotixLite::switchNoneSppStyle()
{
    if (!m_settings || m_settings->getCommandBarSize())
        switchNoneSppNormalStyle();
    else
        switchNoneSppSmallStyle();
}

void BallotixLite::updateToolBarSize()
{
    if (m_settings && m_settings->getCommandBarSize())
        switchNormalStyle();
    else
        switchSmallStyle();
}

// The parameters follow the signal's signature; only the total is used, and it replaces the shown
// count instead of adding to it.
void BallotixLite::newVoteReceived(QString, bool, int, int totalVotes)
{
    m_pollingVoteStateWidget->setVoteCount(totalVotes);
}

void BallotixLite::loadDemographicsQuestions()
{
    // Serves as both input and output: these defaults hold for whatever keys getSelectedQuestions
    // leaves as they are.
    QMap<QString, QString> values;
    values.insert(QStringLiteral("EnableAutoAdvance"), QStringLiteral("FALSE"));
    values.insert(QStringLiteral("AutoAdvanceTimer"), QStringLiteral("00:30"));
    values.insert(QStringLiteral("DoNotAskMeForDelete"), QStringLiteral("FALSE"));
    m_demographicsQuestions = m_demographicsSettings ? m_demographicsSettings->getSelectedQuestions(values)
                                                     : QList<DemographicsQuestion>();
    // Cleared first so that a reload with auto-advance switched off does not keep the earlier
    // time.
    m_autoAdvanceSeconds = 0;
    if (values.value(QStringLiteral("EnableAutoAdvance")).toUpper() == QLatin1String("TRUE")) {
        // "mm:ss"; a bare number is taken as seconds, anything unreadable as
        // no automatic stop.
        const QStringList parts = values.value(QStringLiteral("AutoAdvanceTimer")).split(QLatin1Char(':'));
        bool minutesOk = true;
        bool secondsOk = true;
        int seconds = 0;
        if (parts.size() == 2)
            seconds = parts[0].trimmed().toInt(&minutesOk) * 60 + parts[1].trimmed().toInt(&secondsOk);
        else if (parts.size() == 1)
            seconds = parts[0].trimmed().toInt(&secondsOk);
        else
            secondsOk = false;
        // "01:30" gives 90 and "45" gives 45. "1:75" gives 135, as the seconds part has no upper
        // limit. "ab:10", "1:2:3" and "00:00" all end as 0.
        m_autoAdvanceSeconds = minutesOk && secondsOk && seconds > 0 ? seconds : 0;
    }
    // Same order as the question list, so that one index fits both the run and
    // m_demographicsQuestions.
    QStringList seeds;
    for (const DemographicsQuestion &question : m_demographicsQuestions)
        seeds << question.seedId;
    m_demographicsRun->setQuestions(seeds);
    // Emitted last, so that a slot calling back into the toolbar already finds the new list, timer
    // value and run.
    emit demographicsQuestionsLoaded(m_demographicsQuestions);
}

// The run's index starts at 1, so index 1 reads list entry 0. Outside the list, question is left
// as the caller passed it: with three questions and index 4, the result is 4 and count is 3, and
// the caller has to compare them before using question.
int BallotixLite::getCurrentDemographicsQuestion(DemographicsQuestion &question, bool &runAll,
                                                 int &count) const
{
    const int index = m_demographicsRun->index();
    if (index >= 1 && index <= m_demographicsQuestions.size())
        question = m_demographicsQuestions.at(index - 1);
    runAll = m_demographicsRun->isRunAll();
    count = m_demographicsQuestions.size();
    return index;
}

// No upper limit is checked here; callers find the end by comparing the index with the count from
// getCurrentDemographicsQuestion.
void BallotixLite::nextDemographicsQuestion()
{
    m_demographicsRun->setIndex(m_demographicsRun->index() + 1);
}

// Sends -1 through the call that startAllDemographicsPolling uses for the auto-advance time. That
// time is 0 or more, so the two cannot be confused.
void BallotixLite::restoreTimer()
{
    if (m_voteTimer)
        m_voteTimer->retrieveDemographicsDuration(-1);
}

void BallotixLite::setDemographicsParameters(bool isDemographics, int index)
{
    if (!m_sessionsParameters)
        return;
    m_sessionsParameters->setDemographics(isDemographics);
    m_sessionsParameters->setDemographicsIndex(index);
}

void BallotixLite::resetQuestionType()
{
    m_voteControlWidget->resetQuestionType();
}

// Goes through action 0 so that a demographic question starts by the same path as an ordinary one.
// With no list or no such action nothing happens, though the run's index is already set by then.
void BallotixLite::triggerStartStop()
{
    // A disabled action still emits on trigger(): a demographic question
    // must not start while the machine does not allow Start & Stop.
    QAction *startStop = m_actionList ? m_actionList->actions.value(0) : nullptr;
    if (startStop && startStop->isEnabled())
        startStop->trigger();
}

// The action's place in the group becomes the 1-based index: the third entry has position 2 and
// gives index 3. This relies on the group holding the actions in the order of the loaded
// questions. An action not in the group leaves the index as it was. The run is set up before the
// trigger because directly connected slots run inside it and may read the index at once.
void BallotixLite::startDemographicsPolling(QAction *demographicsQuestionAction)
{
    m_demographicsRun->setRunAll(false);
    if (m_actionList && m_actionList->demographicsQuestionGroup) {
        const int position =
            m_actionList->demographicsQuestionGroup->actions().indexOf(demographicsQuestionAction);
        if (position >= 0)
            m_demographicsRun->setIndex(position + 1);
    }
    triggerStartStop();
}

// Starts from question 1 and hands over the auto-advance time, 0 meaning no automatic stop, before
// triggering, so that the poll begins with the run and timer already prepared.
void BallotixLite::startAllDemographicsPolling()
{
    m_demographicsRun->setRunAll(true);
    m_demographicsRun->setIndex(1);
    if (m_voteTimer)
        m_voteTimer->retrieveDemographicsDuration(m_autoAdvanceSeconds);
    triggerStartStop();
}
