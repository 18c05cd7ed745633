/*
 * Runs the start/stop button with its type menu, the histogram button and the options menu, and
 * keeps the picked question type in step with the session parameters. Picks from the menu, the
 * instructor remote's arrows and a reset meet in modeSelected, which refuses while polling. Button
 * clicks are relayed through signals of this class, which trigger the shared actions. Starting a
 * poll takes the type menu off the button, and refreshWindowForVote puts it back. A new text or
 * font on the start button can widen it and move its neighbours.
 */
#include "polling/toolbar/votecontrolwidget.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteconstantsqt.h"
#include "polling/actionlist.h"
#include "polling/controller/sessionsparameters.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <cmath>

namespace {

void place(QWidget *widget, int x, int y, int width, int height)
{
    widget->setFixedSize(width, height);
    widget->move(x, y);
}

// The start button's images stretch with the button. Their round mark ends
// at this share of the width, the divider before the menu arrow starts at
// the other; the label goes between the two.
constexpr double markShare = 27.1 / 90.0;
constexpr double dividerShare = 73.5 / 90.0;
// Between the label and the marks on either side of it.
constexpr int labelGap = 2;

// Rounds inwards on both sides so that the label keeps clear of the marks. A button 90 wide gives
// left 28 + 2 = 30 and right 73 - 2 = 71, so 41 pixels; one 66 wide gives 22 to 51, so 29. A
// button too narrow for the gaps gets width 0, not a negative one.
QRect labelArea(const QRect &button)
{
    const int left = int(std::ceil(markShare * button.width())) + labelGap;
    const int right = int(std::floor(dividerShare * button.width())) - labelGap;
    return QRect(left, button.top(), std::max(0, right - left), button.height());
}

// The start button, its label drawn by the style between the marks of its
// images rather than where the sheet's padding would put it, so that the
// label never runs into the round mark or the menu arrow.
class TriggerButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    // Paints in two passes. The copy for the label is taken while the text is still there; the
    // text is then cleared so that the first pass draws the button without it. The second pass
    // draws the text alone, with no icon to share the room.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        QStyleOptionToolButton label = option;
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        label.rect = labelArea(rect());
        label.icon = QIcon();
        label.toolButtonStyle = Qt::ToolButtonTextOnly;
        painter.drawControl(QStyle::CE_ToolButtonLabel, label);
    }
};

} // namespace

// The order matters: the buttons need their object names before they are connected by name, and
// the type actions must exist before multiple choice is selected. Settings, actions, session
// parameters and base events may each be null; what depends on them is then left out.
VoteControlWidget::VoteControlWidget(SessionsParameters *sessionsParameters, BallotixSettings *settings,
                                     ActionList *actionList, BaseManagementEventsQt *baseEvents,
                                     IDesignStyle *designStyle, QWidget *parent)
    : QWidget(parent), m_sessionsParameters(sessionsParameters), m_settings(settings),
      m_actionList(actionList), m_baseEvents(baseEvents), m_designStyle(designStyle)
{
    // The form.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VoteControlWidget"));
    setEnabled(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(174, 48);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setInputMethodHints(Qt::ImhNone);

    showBarchartToolButton = new QToolButton(this);
    showBarchartToolButton->setObjectName(QStringLiteral("showBarchartToolButton"));
    showBarchartToolButton->setGeometry(99, 8, 32, 32);
    showBarchartToolButton->setFixedSize(32, 32);
    showBarchartToolButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    showBarchartToolButton->setCursor(Qt::PointingHandCursor);
    showBarchartToolButton->setIconSize(QSize(0, 0));
    showBarchartToolButton->setCheckable(true);
    showBarchartToolButton->setChecked(false);
    showBarchartToolButton->setAutoRepeatDelay(1);

    voteTriggerButton = new TriggerButton(this);
    voteTriggerButton->setObjectName(QStringLiteral("voteTriggerButton"));
    voteTriggerButton->setEnabled(true);
    voteTriggerButton->setGeometry(1, 8, 90, 32);
    voteTriggerButton->setFixedSize(90, 32);
    voteTriggerButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    voteTriggerButton->setCursor(Qt::PointingHandCursor);
    voteTriggerButton->setIconSize(QSize(0, 0));
    voteTriggerButton->setCheckable(true);
    voteTriggerButton->setPopupMode(QToolButton::MenuButtonPopup);
    voteTriggerButton->setAutoRaise(true);

    optionToolButton = new QToolButton(this);
    optionToolButton->setObjectName(QStringLiteral("optionToolButton"));
    optionToolButton->setGeometry(140, 17, 24, 14);
    optionToolButton->setFixedSize(24, 14);
    optionToolButton->setPopupMode(QToolButton::MenuButtonPopup);

    APModeLabel = new QLabel(this);
    APModeLabel->setObjectName(QStringLiteral("APModeLabel"));
    APModeLabel->setGeometry(137, 2, 62, 16);
    QFont small = APModeLabel->font();
    small.setPointSize(7);
    APModeLabel->setFont(small);
    setupTexts();
    // The toolbar never takes the keyboard from the presentation.
    for (QToolButton *button : {showBarchartToolButton, voteTriggerButton, optionToolButton})
        button->setFocusPolicy(Qt::NoFocus);
    // Joins a button's clicked signal to this class's member named on_<object name>_clicked, so
    // the object names set above are part of the wiring: renaming one cuts its click off without a
    // compile error.
    QMetaObject::connectSlotsByName(this);

    // The start button: focus, icon and text beside it.
    voteTriggerButton->setFocus(Qt::OtherFocusReason);
    voteTriggerButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    voteTriggerButton->setIcon(QIcon(QStringLiteral(":/Styles/White/Large/empty.svg")));
    APModeLabel->hide();
    optionToolButton->setToolTip(tr("View toolbar options"));

    // The buttons carry the actions so that their shortcuts work here too.
    QAction *startStop = actionList ? actionList->actions.value(0) : nullptr;
    QAction *showHide = actionList ? actionList->actions.value(2) : nullptr;
    if (startStop)
        voteTriggerButton->addAction(startStop);
    if (showHide)
        showBarchartToolButton->addAction(showHide);
    voteTriggerButton->setContextMenuPolicy(Qt::NoContextMenu);
    showBarchartToolButton->setContextMenuPolicy(Qt::NoContextMenu);

    // Clicks, the toolbar's actions and the instructor remote's arrows.
    connect(voteTriggerButton, &QToolButton::clicked, this, &VoteControlWidget::startStopClicked);
    connect(optionToolButton, &QToolButton::clicked, optionToolButton, &QToolButton::showMenu);
    // Runs directly at the click, before the start/stop action below, which is queued until the
    // click has been fully handled.
    connect(this, &VoteControlWidget::on_voteTriggerButton_clicked, this,
            &VoteControlWidget::voteSessionChanged);
    if (showHide)
        connect(this, &VoteControlWidget::on_showBarchartToolButton_clicked, showHide, &QAction::trigger,
                Qt::QueuedConnection);
    if (startStop)
        connect(this, &VoteControlWidget::on_voteTriggerButton_clicked, startStop, &QAction::trigger,
                Qt::QueuedConnection);
    // The toggled signal also reports a change made by code or shortcut, so the AP mode label
    // follows the action and not just clicks.
    if (QAction *anonymous = actionList ? actionList->actions.value(3) : nullptr)
        connect(anonymous, &QAction::toggled, this, &VoteControlWidget::anonymusClicked);
    if (baseEvents) {
        connect(baseEvents, &BaseManagementQtSignals::instructorRemoteCommandLeftSignal, this,
                &VoteControlWidget::leftArrowClicked);
        connect(baseEvents, &BaseManagementQtSignals::instructorRemoteCommandRightSignal, this,
                &VoteControlWidget::rightArrowClicked);
    }

    // The question types, by vote mode.
    m_typeMenu = new QMenu(voteTriggerButton);
    m_typeGroup = new QActionGroup(voteTriggerButton);
    VoteConstantsQt constants;
    // QMap runs in ascending key order, so the menu and the remote's arrows both go by vote mode
    // number.
    const QMap<int, QString> names = constants.getQuestionTypeNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        // This mode gets no action to pick; its name is put on the start button for self-paced
        // polling instead.
        if (it.key() == IVoteConstants::AN_QUIZ)
            continue;
        QAction *action;
        // The long answer action joins the group and m_modeActions here but not the menu;
        // setLongAnswerPolling(true) adds it there.
        if (it.key() == IVoteConstants::LA) {
            action = new QAction(it.value(), this);
            m_longAnswerAction = action;
        } else {
            action = new QAction(it.value(), m_typeMenu);
            m_typeMenu->addAction(action);
        }
        action->setCheckable(true);
        m_typeGroup->addAction(action);
        m_modeActions.insert(it.key(), action);
    }

    // The type menu as the settings allow, and the options menu.
    m_mcOnly = settings && settings->getMcOnly();
    applyTypeMenu();
    voteTriggerButton->setPopupMode(QToolButton::MenuButtonPopup);
    if (actionList && actionList->toolbarMenu) {
        optionToolButton->setMenu(actionList->toolbarMenu);
        optionToolButton->setPopupMode(QToolButton::MenuButtonPopup);
        for (int id : qAsConst(actionList->toolbarMenuIds)) {
            QAction *action = actionList->actions.value(id);
            if (action && !optionToolButton->actions().contains(action))
                optionToolButton->addAction(action);
        }
    }

    // Multiple choice until another type is picked.
    selectMultipleChoice();

    // Picking a type from the menu.
    connect(m_typeMenu, &QMenu::triggered, this, &VoteControlWidget::modeSelected);
    voteTriggerButton->setEnabled(true);
    applyTypeMenu();
    connect(optionToolButton, &QToolButton::clicked, this, &VoteControlWidget::vclicked);
    // Sheets set the start button's font: its width follows.
    voteTriggerButton->installEventFilter(this);
}

void VoteControlWidget::setupTexts()
{
    setWindowTitle(tr("Form"));
    showBarchartToolButton->setToolTip(tr("Switch on/off the display of histogram window"));
    showBarchartToolButton->setAccessibleName(tr("Show or hide histogram window"));
    showBarchartToolButton->setAccessibleDescription(tr("Show or hide the vote histograms"));
    voteTriggerButton->setAccessibleName(tr("Start and stop vote polling"));
    voteTriggerButton->setAccessibleDescription(tr("Start and stop vote polling button"));
    APModeLabel->setText(tr("AP mode"));
}

// The button does not own the menu, so taking it off does not delete it and it can be set again
// later.
void VoteControlWidget::applyTypeMenu()
{
    voteTriggerButton->setMenu(m_mcOnly ? nullptr : m_typeMenu);
}

// Writes the state directly instead of calling modeSelected, so polling does not hold it back, and
// clears the anonymous flag too. The mode is set even if there is no action for multiple choice;
// then just the check mark and the label stay as they were.
void VoteControlWidget::selectMultipleChoice()
{
    QAction *mc = m_modeActions.value(IVoteConstants::MC);
    if (mc) {
        mc->setChecked(true);
        m_typeMenu->setActiveAction(mc);
    }
    m_mode = IVoteConstants::MC;
    if (m_sessionsParameters)
        m_sessionsParameters->setQuestionType(m_mode);
    m_anonymous = false;
    if (m_sessionsParameters)
        m_sessionsParameters->setAnonymous(false);
    if (mc)
        setVoteTriggerText(mc->text());
}

void VoteControlWidget::normalSize()
{
    m_smallSize = false;
    fitTriggerButton(true);
}

void VoteControlWidget::smallSize()
{
    m_smallSize = true;
    voteTriggerButton->setIconSize(QSize(2, 2));
    fitTriggerButton(true);
}

void VoteControlWidget::fitTriggerButton(bool placeAnyway)
{
    const int designed = m_smallSize ? 66 : 90;
    const QFontMetrics metrics(voteTriggerButton->font());
    int textWidth = 0;
    for (const QString &line : voteTriggerButton->text().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // One pixel more for the smoothed edges of the glyphs.
    int width = designed;
    // Three times the designed width is the limit, even if a very long text still does not fit.
    while (labelArea(QRect(0, 0, width, 1)).width() < textWidth + 1 && width < designed * 3)
        ++width;
    // Both toolbar sizes can come out at the same width although their places differ, so a change
    // of size passes placeAnyway. After a new text or font, an equal width means nothing has to
    // move.
    if (width == m_triggerWidth && !placeAnyway)
        return;
    m_triggerWidth = width;
    const int extra = width - designed;
    if (m_smallSize) {
        setFixedSize(130 + extra, 36);
        place(voteTriggerButton, 1, 6, width, 24);
        place(showBarchartToolButton, 73 + extra, 6, 24, 24);
        place(optionToolButton, 105 + extra, 13, 18, 10);
        place(APModeLabel, 98 + extra, 2, 55, 14);
    } else {
        setFixedSize(174 + extra, 48);
        place(voteTriggerButton, 1, 8, width, 32);
        place(showBarchartToolButton, 99 + extra, 8, 32, 32);
        place(optionToolButton, 140 + extra, 17, 24, 14);
        place(APModeLabel, 130 + extra, 2, 62, 16);
    }
}

bool VoteControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == voteTriggerButton && event->type() == QEvent::FontChange)
        fitTriggerButton(false);
    return QWidget::eventFilter(watched, event);
}

void VoteControlWidget::setToolTipVoteTrigger(const QString &text)
{
    toolTipVoteTrigger = text;
    voteTriggerButton->setToolTip(text);
}

void VoteControlWidget::setToolTipShowHideCharts(const QString &text)
{
    toolTipShowHideCharts = text;
    showBarchartToolButton->setToolTip(text);
}

// Puts each word on its own line, so a name of two words needs the width of its longer word and
// not of both.
void VoteControlWidget::setVoteTriggerText(QString text)
{
    voteTriggerButton->setText(text.replace(QLatin1Char(' '), QLatin1Char('\n')));
    fitTriggerButton(false);
}

void VoteControlWidget::vclicked()
{
    BXDEBUG << "vclicked()";
}

void VoteControlWidget::startStopClicked(bool)
{
    BXDEBUG << "startStopClicked";
}

// A click flips the flag before it is known whether polling starts or stops. The start, stop and
// waiting methods set it outright, which corrects a flip that led to nothing.
void VoteControlWidget::voteSessionChanged()
{
    m_sessionUiActive = !m_sessionUiActive;
    if (m_sessionUiActive) {
        QAction *checked = m_typeGroup->checkedAction();
        BXDEBUG << "checked action:" << (checked ? checked->text() : QString());
        BXDEBUG << "voteSessionChanged in VoteControlWidget -> sends" << m_mode;
    }
}

void VoteControlWidget::refreshUiOnStartVotes(bool isSppSession)
{
    m_sessionUiActive = true;
    m_polling = true;
    voteTriggerButton->setEnabled(true);
    voteTriggerButton->setChecked(true);
    optionToolButton->setEnabled(false);
    showBarchartToolButton->setEnabled(true);
    // Without the menu the type cannot be changed from the button; modeSelected refuses as well
    // while m_polling is set.
    voteTriggerButton->setMenu(nullptr);
    m_isSpp = isSppSession;
    // Just the label changes for self-paced polling: m_mode keeps the picked type, and getMode
    // goes on returning it.
    if (isSppSession)
        setVoteTriggerText(VoteConstantsQt().getQuestionTypeName(IVoteConstants::AN_QUIZ));
}

// m_polling is left as it is: the types stay locked until setPolling(false), and the menu is not
// put back here.
void VoteControlWidget::refreshUiOnStopVotes()
{
    m_sessionUiActive = false;
    voteTriggerButton->setEnabled(false);
}

void VoteControlWidget::refreshUiOnWaitingSppSetup()
{
    m_sessionUiActive = false;
    voteTriggerButton->setEnabled(false);
    setVoteTriggerText(VoteConstantsQt().getQuestionTypeName(IVoteConstants::AN_QUIZ));
}

IVoteConstants::VoteMode VoteControlWidget::getMode()
{
    return IVoteConstants::VoteMode(m_mode);
}

void VoteControlWidget::setPolling(bool _polling)
{
    m_polling = _polling;
    voteTriggerButton->setEnabled(true);
    // A click toggles this checkable button by itself, so the real state is written over it;
    // setChecked emits no clicked signal and so starts nothing.
    voteTriggerButton->setChecked(_polling);
    optionToolButton->setEnabled(!_polling);
    showBarchartToolButton->setEnabled(true);
}

void VoteControlWidget::refreshWindowForVote()
{
    voteTriggerButton->setEnabled(true);
    applyTypeMenu();
}

void VoteControlWidget::disableControl()
{
    voteTriggerButton->setEnabled(false);
    optionToolButton->setEnabled(false);
    showBarchartToolButton->setEnabled(false);
}

// Changes the mode, the session parameters and the label together. The check mark is not set here:
// a pick from the menu has set it already, and the other callers do it themselves.
void VoteControlWidget::modeSelected(QAction *selectedActions)
{
    BXDEBUG << "action selected" << (selectedActions ? selectedActions->text() : QString());
    if (m_polling || !selectedActions)
        return;
    // An action that is no longer in the map counts as multiple choice.
    m_mode = m_modeActions.key(selectedActions, IVoteConstants::MC);
    if (m_sessionsParameters)
        m_sessionsParameters->setQuestionType(m_mode);
    setVoteTriggerText(selectedActions->text());
}

void VoteControlWidget::anonymusClicked(bool value)
{
    m_anonymous = value;
    if (m_sessionsParameters)
        m_sessionsParameters->setAnonymous(value);
    if (value) {
        BXDEBUG << "Anonymus polling";
        APModeLabel->show();
    } else {
        BXDEBUG << "Clear polling";
        APModeLabel->hide();
    }
}

// Steps through the map in key order and wraps at both ends: next from the last type gives the
// first. Does nothing while polling or when only multiple choice is allowed.
void VoteControlWidget::selectByArrow(bool next)
{
    if (m_polling || m_mcOnly || m_modeActions.isEmpty())
        return;
    auto current = m_modeActions.constFind(m_mode);
    QAction *target;
    if (next) {
        // The mode is missing from the map when long answers were switched off while picked. The
        // end is tested first, as stepping past it is undefined.
        if (current == m_modeActions.constEnd() || std::next(current) == m_modeActions.constEnd()) {
            BXDEBUG << "returning at beginning";
            target = m_modeActions.first();
        } else {
            target = std::next(current).value();
        }
    } else {
        if (current == m_modeActions.constEnd() || current == m_modeActions.constBegin()) {
            BXDEBUG << "returning at end";
            target = m_modeActions.last();
        } else {
            target = std::prev(current).value();
        }
    }
    // setChecked does not make the menu emit triggered, so modeSelected has to be called here.
    modeSelected(target);
    target->setChecked(true);
    m_typeMenu->setActiveAction(target);
}

void VoteControlWidget::leftArrowClicked()
{
    BXDEBUG << "LEFT CLICKED!!";
    selectByArrow(false);
}

void VoteControlWidget::rightArrowClicked()
{
    BXDEBUG << "RIGHT CLICKED!!";
    selectByArrow(true);
}

// Takes the type with the lowest vote mode number, by the same steps as an arrow.
void VoteControlWidget::resetQuestionType()
{
    if (m_modeActions.isEmpty())
        return;
    QAction *first = m_modeActions.first();
    modeSelected(first);
    first->setChecked(true);
    m_typeMenu->setActiveAction(first);
}

void VoteControlWidget::setLongAnswerPolling(bool on)
{
    if (on != m_longAnswerEnabled) {
        m_longAnswerEnabled = on;
        if (on)
            m_modeActions.insert(IVoteConstants::LA, m_longAnswerAction);
        else
            m_modeActions.remove(IVoteConstants::LA);
    }
    // Removing first and adding again leaves the action in the menu once, at its end, however
    // often this is called.
    m_typeMenu->removeAction(m_longAnswerAction);
    if (on)
        m_typeMenu->addAction(m_longAnswerAction);
    applyTypeMenu();
}

void VoteControlWidget::changeEvent(QEvent *event)
{
    // The fixed texts are translated again, and the type goes back to multiple choice, which also
    // rewrites the start button's label.
    if (event->type() == QEvent::LanguageChange) {
        setupTexts();
        selectMultipleChoice();
    }
    QWidget::changeEvent(event);
}
