/*
 * Creates, shows, hides and destroys the chart windows as a state machine enters and leaves this
 * state, and passes a change made in one window on to the other. A class session works with a main
 * window and an optional comparison window; a self-paced session shows the progress window on
 * entry instead and gets its chart windows one call at a time. Entry needs no earlier call, since
 * the main window is made on first use. The last correct-answer change is kept as a copy, so that
 * it can be sent again later through a queued signal.
 */
#include "charts/statechartshown.h"

#include "charts/chartcontainer.h"
#include "charts/chartwebkit.h"
#include "core/logs.h"
#include "engine/qt/nimbquestion.h"
#include "engine/vote/isppprogress.h"
#include "engine/vote/ivoteconstants.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "sessions/votesessionstack.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>

namespace {

const int showHideChartAction = 2;
const int selectNextAnswerAction = 10;
const int compareOffset = 50;

} // namespace

StateChartShown::StateChartShown(IVoteSessionStack *stack, IVoteEvents *voteEvents,
                                 BallotixSettings *settings, IDemographicsSettings *demographics,
                                 IScreenshot *screenshot, ActionList *actions, Controller *controller,
                                 IPollingToolbar *toolbar, ISppProgressWindow *sppProgress, QState *parent)
    : QState(parent), stack(stack), voteEvents(voteEvents), settings(settings), demographics(demographics),
      screenshot(screenshot), actions(actions), controller(controller), toolbar(toolbar),
      sppProgress(sppProgress), lastCorrectQuestion(new NimbQuestion)
{
    // The resend runs after the polling-stopped state's entry has ended.
    connect(this, &StateChartShown::on_receivedCorrectAnswer, this,
            &StateChartShown::sendCorrectAnswerToServer, Qt::QueuedConnection);
    QAction *showHide = actions ? actions->actions.value(showHideChartAction) : nullptr;
    // The progress window is known here only as a QObject, hence the connection by signal name.
    // Closing it triggers the same action as closing the main chart window.
    if (QObject *progressWindow = sppProgress ? sppProgress->windowObject() : nullptr) {
        if (showHide)
            connect(progressWindow, SIGNAL(windowClosed()), showHide, SLOT(trigger()));
    }
}

// The windows and the question copy are held by plain owning pointers, so they are freed by hand.
StateChartShown::~StateChartShown()
{
    deleteSppChartContainers();
    deleteCompareContainer();
    delete chartContainer;
    chartContainer = nullptr;
    delete lastCorrectQuestion;
}

// Asked afresh on each call, so entry and exit each go by the question type set at that moment. A
// true result also guarantees a controller, which createNextSppQuestionChartContainer relies on.
bool StateChartShown::isSelfPaced() const
{
    return controller && controller->getParameters() &&
           controller->getParameters()->getQuestionType() == IVoteConstants::AN_QUIZ;
}

// ---- Windows ----

ChartContainer *StateChartShown::ensureChartContainer()
{
    if (!chartContainer)
        createChartContainer();
    return chartContainer;
}

// The first call builds the window, whereas mainWindow() returns null until one exists.
QWidget *StateChartShown::getChartContainer()
{
    return ensureChartContainer();
}

QMap<int, QWidget *> StateChartShown::getSppChartContainers()
{
    QMap<int, QWidget *> windows;
    for (auto it = sppChartContainers.constBegin(); it != sppChartContainers.constEnd(); ++it)
        windows.insert(it.key(), it.value());
    return windows;
}

// Replaces the main window even if one exists and drops the self-paced windows too, so pointers
// fetched earlier are invalid afterwards. The comparison window is left alone;
// resetChartContainers removes it as well.
void StateChartShown::createChartContainer()
{
    delete chartContainer;
    bool showOnScreen = false;
    chartContainer = new ChartContainer(stack, voteEvents, settings, demographics, screenshot, showOnScreen,
                                        false, 0, false, 0, 0, nullptr, this);
    connectChartContainer(chartContainer, true);
    deleteSppChartContainers();
}

// Both kinds of window report correct answers, precision and demographics. Compare requests are
// taken from the main window only: one from the comparison window would make compareBuild delete
// the window that is still emitting.
void StateChartShown::connectChartContainer(ChartContainer *window, bool mainWindow)
{
    connect(window, &ChartContainer::correctAnswerSignal, this, &StateChartShown::correctAnswerSpread);
    connect(window, &ChartContainer::recomputePrecision, this, &StateChartShown::precisionChanged);
    connect(window, &ChartContainer::demographicsQuestionSignal, this,
            &StateChartShown::demographicsQuestionChanged);
    if (!mainWindow)
        return;
    connect(window, &ChartContainer::compareRequest, this, &StateChartShown::compareBuild);
    if (QAction *showHide = actions ? actions->actions.value(showHideChartAction) : nullptr) {
        // Closing the window hides the chart through the state machine.
        connect(window, &ChartContainer::windowClosed, showHide, &QAction::trigger);
        // Adding the action to the window lets its shortcut work while the chart has the focus.
        window->addAction(showHide);
    }
}

void StateChartShown::deleteCompareContainer()
{
    if (!compareContainer)
        return;
    // Hidden and disconnected before the delete, so that nothing it emits while being destroyed
    // reaches the slots here.
    compareContainer->hide();
    compareContainer->disconnect();
    delete compareContainer;
    compareContainer = nullptr;
}

void StateChartShown::deleteSppChartContainers()
{
    // The member map is emptied before the windows go, so code that runs during their destruction
    // finds no dangling entries.
    const QMap<int, ChartContainer *> windows = sppChartContainers;
    sppChartContainers.clear();
    qDeleteAll(windows);
}

// The main window is only hidden and is used again at the next entry; the comparison window is
// deleted.
void StateChartShown::clearCharts()
{
    BXDEBUG << "clearing charts";
    if (chartContainer) {
        chartContainer->hide();
        chartContainer->setShownOnScreen(false);
    }
    deleteCompareContainer();
}

void StateChartShown::resetChartContainers()
{
    createChartContainer();
    deleteCompareContainer();
}

// ---- Entering and leaving ----

QScreen *StateChartShown::screenOf(QWidget *window)
{
    // By position: a window kept off the screen has no mapped native window
    // whose screen the platform would follow.
    if (QScreen *screen = QGuiApplication::screenAt(window->geometry().center()))
        return screen;
    return window->screen();
}

// For a screen at (1920, 0) of 1920 by 1080 the centre is (2879, 539), so a window of 800 by 600
// goes to (2479, 239).
QPoint StateChartShown::centredOn(const QRect &screenGeometry, const QSize &windowSize)
{
    const QPoint centre = screenGeometry.center();
    return QPoint(centre.x() - windowSize.width() / 2, centre.y() - windowSize.height() / 2);
}

// A window already on the toolbar's screen is not moved, which keeps the place the user gave it.
void StateChartShown::centreOnToolbarScreen(QWidget *window)
{
    QScreen *target = toolbar ? toolbar->toolbarWindow()->screen() : nullptr;
    if (!target || screenOf(window) == target)
        return;
    window->move(centredOn(target->geometry(), window->size()));
}

void StateChartShown::onEntry(QEvent *event)
{
    QState::onEntry(event);
    BXDEBUG << "StateChartShown::onEntry starting";
    if (isSelfPaced()) {
        if (sppProgress)
            sppProgress->displayProgressWindow();
        return;
    }
    deleteCompareContainer();
    ChartContainer *window = ensureChartContainer();
    centreOnToolbarScreen(window);
    // The window may still be shown off the screen, so it is hidden before it is switched to
    // on-screen display.
    window->hide();
    window->setShownOnScreen(true);
    window->refreshCurrentQuestion();
    // Dropping the old connection first keeps one trigger from advancing two answers should entry
    // run twice without an exit.
    disconnect(selectNextAnswer);
    if (QAction *next = actions ? actions->actions.value(selectNextAnswerAction) : nullptr)
        selectNextAnswer = connect(next, &QAction::triggered, this, &StateChartShown::selectNextAnswerSlot);
    BXDEBUG << "StateChartShown::onEntry finished";
}

void StateChartShown::onExit(QEvent *event)
{
    QState::onExit(event);
    BXDEBUG << "StateChartShown::onExit";
    // Whatever the entry connected, the next entry connects it once again.
    disconnect(selectNextAnswer);
    if (isSelfPaced()) {
        if (sppProgress)
            sppProgress->hideWindow();
        return;
    }
    clearCharts();
}

// ---- Polling ----

void StateChartShown::setPolling(const bool &value)
{
    // Repeating the current value does nothing, so a second true neither resets the windows nor
    // rebuilds the self-paced ones.
    if (value == polling)
        return;
    polling = value;
    if (!isSelfPaced()) {
        // A class session's first question: the chart must follow its votes.
        ChartContainer *main = value ? ensureChartContainer() : chartContainer;
        // Either pointer may be null: no comparison is open, or polling stops before a main window
        // was built. Only a start resets the windows for a new session.
        for (ChartContainer *window : {main, compareContainer}) {
            if (!window)
                continue;
            window->setPollingState(value);
            if (value)
                window->resetForNewVoteSession();
        }
        return;
    }
    // A new self-paced run discards the old windows and counts from zero before the first one is
    // built. Further windows come from later calls of the slot, and a stop changes nothing here.
    if (value) {
        deleteSppChartContainers();
        sppChartsCreated = 0;
        createNextSppQuestionChartContainer();
    }
}

// Builds the window for one question per call, numbered from 1. With three questions, the third
// call also queues the finished signal and a fourth does nothing; with a count of 0 no window is
// built and no signal comes.
void StateChartShown::createNextSppQuestionChartContainer()
{
    if (!isSelfPaced())
        return;
    const int count = controller->getSppQuestionCount();
    if (sppChartsCreated >= count)
        return;
    const int question = sppChartsCreated + 1;
    QStringList answers;
    if (ISppProgress *progress = sppProgress ? sppProgress->progress() : nullptr)
        answers = progress->getAnswerKey().value(question);
    bool showOnScreen = false;
    auto *window = new ChartContainer(stack, voteEvents, settings, demographics, screenshot, showOnScreen,
                                      false, 0, true, question, count, &answers, this);
    // The interval is read when a window is built, so a later change reaches only windows made
    // after it.
    window->chart()->setLoadCheckInterval(sppLoadCheckMs);
    window->insertSppQuestion();
    window->setPollingState(polling);
    sppChartContainers.insert(question, window);
    ++sppChartsCreated;
    // Queued: with one question the last window is built inside
    // setPolling(), before the polling state listens for the signal.
    if (sppChartsCreated == count)
        QTimer::singleShot(0, this, &StateChartShown::on_allSppChartsCreated);
}

// ---- Comparison ----

ChartContainer *StateChartShown::buildCompareContainer()
{
    // The main window must exist, since question, position and polling state are taken from it,
    // and no comparison may be left, as its pointer is overwritten. compareBuild sees to both.
    bool showOnScreen = true;
    compareContainer =
        new ChartContainer(stack, voteEvents, settings, demographics, screenshot, showOnScreen, true,
                           chartContainer->currentQuestionIndex(), false, 0, 0, nullptr, this);
    connectChartContainer(compareContainer, false);
    compareContainer->move(chartContainer->pos() + QPoint(compareOffset, compareOffset));
    compareContainer->setPollingState(chartContainer->pollingState());
    return compareContainer;
}

// With the main window on question 4, a missing comparison is built for 4 and a visible one is
// deleted. A hidden one is shown again if it is on 4, and replaced by a new one if it is on
// another question.
void StateChartShown::compareBuild()
{
    if (!chartContainer)
        return;
    if (!compareContainer) {
        buildCompareContainer();
        return;
    }
    if (compareContainer->isVisible()) {
        // The request toggles the comparison off.
        deleteCompareContainer();
        return;
    }
    const int index = chartContainer->currentQuestionIndex();
    if (compareContainer->currentQuestionIndex() == index) {
        // Closed by the user on the question the main window shows: back.
        compareContainer->setCurrentQuestionIndex(index);
        compareContainer->hide();
        compareContainer->setShownOnScreen(true);
        compareContainer->init();
        compareContainer->setPollingState(chartContainer->pollingState());
        return;
    }
    deleteCompareContainer();
    buildCompareContainer();
}

// ---- Changes spread over the windows ----

void StateChartShown::correctAnswerSpread(QString key, VoteSessionID voteSessionID, NimbQuestion *_question,
                                          bool set)
{
    // Without a main window the change is neither stored nor sent.
    if (!chartContainer)
        return;
    for (ChartContainer *window : {chartContainer, compareContainer}) {
        if (!window)
            continue;
        if (set)
            window->setCorrectBin(key, voteSessionID);
        else
            window->unsetCorrectBin(key, voteSessionID);
    }
    BXDEBUG << "key" << key << "id" << voteSessionID << "set" << set;
    // Without a question the windows are updated, but the change is not kept for the resend.
    if (!_question)
        return;
    lastCorrectKey = key;
    lastCorrectSessionID = voteSessionID;
    lastCorrectSet = set;
    // Copied by value, because the resend happens later, when the caller's question may be gone.
    lastCorrectQuestion->copyFrom(*_question);
    correctAnswerReceived = true;
    if (controller)
        controller->sendCorrectAnswer(key, voteSessionID, QUuid(), _question, set);
}

// The signal's connection is queued, so this returns before the resend takes place.
void StateChartShown::applyCorrectAnswer()
{
    emit on_receivedCorrectAnswer();
}

void StateChartShown::sendCorrectAnswerToServer()
{
    // The flag is tested when the queued call runs, so clearing it after the signal was emitted
    // still cancels the resend.
    if (!correctAnswerReceived || !controller)
        return;
    controller->sendCorrectAnswer(lastCorrectKey, lastCorrectSessionID, QUuid(), lastCorrectQuestion,
                                  lastCorrectSet);
}

void StateChartShown::selectNextAnswerSlot()
{
    BXDEBUG << "SelectNext Answer";
    if (chartContainer)
        chartContainer->selectNextAnswer();
}

void StateChartShown::precisionChanged(int precision, VoteSessionID voteSessionID)
{
    BXDEBUG << "State chart level: precision" << precision << "sessionID" << voteSessionID;
    // The stack changes before the windows are updated. With another kind of stack only the
    // windows take the new precision.
    if (auto *sessions = dynamic_cast<VoteSessionStack *>(stack))
        sessions->changePrecision(precision, voteSessionID);
    for (ChartContainer *window : {chartContainer, compareContainer}) {
        if (!window)
            continue;
        window->updateGUI(QString(), false, 0);
        window->setPrecision(precision, voteSessionID);
    }
}

void StateChartShown::demographicsQuestionChanged(QString questionMenuId, VoteSessionID voteSessionID)
{
    BXDEBUG << "State chart level: demographics question" << questionMenuId << "sessionID" << voteSessionID;
    for (ChartContainer *window : {chartContainer, compareContainer}) {
        if (window)
            window->setDemographicsQuestion(questionMenuId, voteSessionID);
    }
}

void StateChartShown::demographicsApplyRequest(int index)
{
    if (chartContainer)
        chartContainer->demographicsApplyRequest(index);
}

// Without a main window there is no question to move on to, so the answer is true.
bool StateChartShown::isLastQuestion()
{
    return !chartContainer || chartContainer->isLastQuestion();
}
