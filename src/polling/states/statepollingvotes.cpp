/*
 * Runs the polling phase of a question, from the pictures and the start of the vote session to the
 * stop signal. onEntry starts the session and calls startPolling() at once or, for a self-paced
 * session with questions, after the charts have been created. Start & Stop ends a normal question
 * directly; a self-paced one goes through a confirmation box and stopSpp(). Stops leave through
 * emitStop(), whose flag tells onExit whether the question still has to be ended there. onEntry
 * and onExit also bracket the shared polling flag.
 */
#include "polling/states/statepollingvotes.h"

#include "core/logs.h"
#include "core/windowplacement.h"
#include "engine/device/isettingsapi.h"
#include "engine/vote/ivoteconstants.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/ieventbeaconstarter.h"
#include "polling/lcd/ilcdscreenmessage.h"
#include "polling/screenshot/iscreenshot.h"
#include "polling/states/pollingflags.h"
#include "polling/states/questionend.h"
#include "polling/states/stateservices.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "polling/votetimer/votetimer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTimer>

StatePollingVotes::StatePollingVotes(Controller *controller, ILCDScreenMessage *lcd, IPollingToolbar *toolbar,
                                     IScreenshot *screenshot, IChartState *chartState, VoteTimer *timer,
                                     ActionList *actions, ISettingsAPI *engineSettings,
                                     ISppProgressWindow *sppProgress, IFrequencyAlert *freqAlert,
                                     IQuestionViewer *questionViewer, QState *parent)
    : QState(parent), controller(controller), lcd(lcd), toolbar(toolbar), screenshot(screenshot),
      chartState(chartState), timer(timer), actions(actions), engineSettings(engineSettings),
      sppProgress(sppProgress), freqAlert(freqAlert),
      freqAlertObject(freqAlert ? freqAlert->alertObject() : nullptr), questionViewer(questionViewer),
      msgBox(new QMessageBox), checkBox(new QCheckBox)
{
    msgBox->setWindowTitle(tr("Self-Paced Polling"));
    msgBox->setText(endSessionText());
    msgBox->setWindowFlags(Qt::Sheet);
    msgBox->setIcon(QMessageBox::Warning);
    msgBox->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    msgBox->setDefaultButton(QMessageBox::No);
    checkBox->setText(progressCheckText());
    msgBox->setCheckBox(checkBox);
    connect(msgBox->button(QMessageBox::Yes), &QAbstractButton::clicked, this, &StatePollingVotes::stopSpp);
    connect(msgBox, &QMessageBox::finished, this, &StatePollingVotes::msgBoxResponded);
}

StatePollingVotes::~StatePollingVotes()
{
    delete msgBox.data();
}

QString StatePollingVotes::progressCheckText()
{
    return tr("Show the progress window after the session has ended.");
}

QString StatePollingVotes::endSessionText()
{
    return tr("Once ended, a Self-Paced Polling session cannot be resumed. Do you want to end this session?");
}

// Reports the start to the beacon in one of four forms. demographic is true only when a toolbar
// supplied a non-zero index, so the toolbar needs no test here.
void StatePollingVotes::startBeacon(bool demographic, bool runAll, int index)
{
    if (!beaconStarter || !controller)
        return;
    if (isSelfPaced())
        beaconStarter->selfPacedRunStarted();
    else if (demographic && runAll)
        beaconStarter->allDemographicQuestionsStarted(toolbar->getDemographicsQuestions());
    else if (demographic)
        beaconStarter->demographicQuestionStarted(index, toolbar->getDemographicsQuestions());
    else
        beaconStarter->questionStarted(controller->getParameters()->voteSessionId,
                                       controller->getParameters()->questionType);
}

// Without a controller this is false, so code behind it may use the controller untested.
bool StatePollingVotes::isSelfPaced() const
{
    return controller && controller->getParameters()->questionType == IVoteConstants::AN_QUIZ;
}

void StatePollingVotes::onEntry(QEvent *event)
{
    BXDEBUG << "StatePollingVotes::onEntry starting";
    stopRequested = false;
    stopSignalled = false;
    // Written before pollingInProgress, so a thread that sees polling running does not read the
    // previous question's fetch result.
    PollingFlags::lastVoteFetchSucceeded = controller && controller->isNimbEnabled();
    PollingFlags::pollingInProgress = true;
    QState::onEntry(event);

    DemographicsQuestion question;
    bool runAll = false;
    int count = 0;
    const int index = toolbar ? toolbar->getCurrentDemographicsQuestion(question, runAll, count) : 0;
    if (toolbar) {
        if (index != 0)
            toolbar->resetQuestionType();
        toolbar->setDemographicsParameters(index != 0, index);
    }
    const bool demographic = index != 0;

    // Becomes true only for a picture taken for an ordinary question; the call below is made for
    // demographic ones too, but its result is dropped.
    bool screenshotTaken = false;
    if (!isSelfPaced()) {
        const bool alertWasShown = freqAlertObject && freqAlert->getShownBeforeTakingScreenshot();
        // When count is above 0 the chart gets the demographics request first, and its picture
        // follows 20 ms later in the callback, which uses the chart kept in resetChart. Otherwise
        // the picture is taken at once.
        if (count > 0 && chartState) {
            chartState->demographicsApplyRequest(0);
            resetChart = chartState->getChartContainer();
            QTimer::singleShot(20, this,
                               &StatePollingVotes::callbackTakeScreenshotChartAfterResetDemographics);
        } else {
            resetChart = nullptr;
            if (chartState && screenshot)
                screenshot->takeScreenshotChartWindow(chartState->getChartContainer());
        }
        // A demographic question gets no picture of its own: it has no
        // number in the session file.
        if (screenshot)
            screenshotTaken =
                screenshot->takeScreenshotOnStart(toolbar ? toolbar->toolbarWindow() : nullptr,
                                                  alertWasShown || demographic, screenshotIndex) &&
                !demographic;
        if (freqAlertObject)
            freqAlert->clearShownBeforeTakingScreenshot();
    }

    if (questionViewer) {
        if (demographic)
            questionViewer->showQuestion(question);
        else if (questionViewer->isViewerVisible())
            questionViewer->hideViewer();
    }

    // Only failures from this question on count for the warning in StatePollingStopped::onExit.
    if (controller)
        controller->clearPingFailures();

    if (isSelfPaced()) {
        if (sppProgress)
            sppProgress->resetProgress();
        if (controller)
            controller->startSppVoteSession(screenshot, sppProgress ? sppProgress->progress() : nullptr);
    } else if (controller) {
        if (screenshotTaken) {
            controller->startVoteSession(screenshot);
        } else {
            // The session starts without a picture, which callbackFreqAlertUI() takes and sends
            // afterwards: after 100 ms with a screenshotIndex of 0 or more, after 1000 ms
            // otherwise.
            controller->startVoteSession(nullptr);
            QTimer::singleShot(screenshotIndex >= 0 ? 100 : 1000, this,
                               &StatePollingVotes::callbackFreqAlertUI);
        }
    }
    startBeacon(demographic, runAll, index);
    // begin() takes the stack's current session, so it has to follow the start calls above.
    if (questionEnd)
        questionEnd->begin();

    if (chartState)
        chartState->setPolling(true);

    if (isSelfPaced() && controller->getSppQuestionCount() >= 1 && chartState) {
        // The sources start once every chart of the session exists.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (toolbar)
            toolbar->setWidgetLayout(9);
        // Tells the slot and onExit that a connection and a wait cursor are pending.
        waitingForSppCharts = true;
        // The names are matched at run time, so renaming the signal or the slot would break this
        // without a compile error.
        connect(chartState->chartStateObject(), SIGNAL(on_allSppChartsCreated()), this,
                SLOT(handleContinueSetupSpp()));
    } else {
        startPolling();
    }
    BXDEBUG << "StatePollingVotes::onEntry finished";
}

void StatePollingVotes::handleContinueSetupSpp()
{
    // A second signal finds the flag cleared and does not start polling twice.
    if (!waitingForSppCharts)
        return;
    waitingForSppCharts = false;
    disconnect(chartState->chartStateObject(), SIGNAL(on_allSppChartsCreated()), this,
               SLOT(handleContinueSetupSpp()));
    QApplication::restoreOverrideCursor();
    if (controller)
        controller->continueSetupSppVoteSession(screenshot, sppProgress ? sppProgress->progress() : nullptr);
    startPolling();
}

// Common last step of both ways through onEntry. The layout change is posted with a zero timer, so
// it runs once control is back in the event loop. The action is connected only once, because a
// second connection would call the handler twice per trigger.
void StatePollingVotes::startPolling()
{
    if (chartState)
        chartState->setCorrectAnswerReceived(false);
    if (lcd)
        lcd->start();
    doubleClickHandle();
    QTimer::singleShot(0, this, &StatePollingVotes::callbackUI);
    if (timer)
        timer->start();
    if (QAction *startStop = actions ? actions->actions.value(0) : nullptr) {
        if (!startStopConnected)
            connect(startStop, &QAction::triggered, this, &StatePollingVotes::handleToggleStartStopTriggered);
        startStopConnected = true;
    }
}

// Locks Start & Stop for the double-click time, 250 ms without engine settings, so the second
// click of a double click does not end the question it started.
void StatePollingVotes::doubleClickHandle()
{
    QAction *startStop = actions ? actions->actions.value(0) : nullptr;
    if (!startStop)
        return;
    startStop->setEnabled(false);
    startStopLocked = true;
    const int wait = engineSettings ? int(engineSettings->getDoubleClickTime()) : 250;
    QTimer::singleShot(wait, this, &StatePollingVotes::timerCallback);
}

// The lock is lifted and the action enabled before trigger(), because a disabled action ignores it
// and the handler returns while startStopLocked is set. active() keeps a late timer from
// triggering a stop after the state has been left.
void StatePollingVotes::timerCallback()
{
    startStopLocked = false;
    QAction *startStop = actions ? actions->actions.value(0) : nullptr;
    if (!startStop)
        return;
    startStop->setEnabled(true);
    // A countdown that ran out while Start & Stop was locked could not
    // trigger it: the question would go on polling at 00:00.
    if (active() && timer && timer->isCountdownOver())
        startStop->trigger();
}

// The state may have been left before the zero timer fires; then the layout set since must stay.
void StatePollingVotes::callbackUI()
{
    if (active() && toolbar)
        toolbar->setWidgetLayout(4);
}

void StatePollingVotes::callbackFreqAlertUI()
{
    if (isSelfPaced() || !screenshot)
        return;
    screenshot->takeScreenshotOnStartFromStoredData(toolbar ? toolbar->toolbarWindow() : nullptr);
    if (controller)
        controller->sendScreenshot(screenshot);
}

void StatePollingVotes::callbackTakeScreenshotChartAfterResetDemographics()
{
    if (resetChart && screenshot)
        screenshot->takeScreenshotChartWindow(resetChart);
}

// The flag is set before the signal, so onExit finds it even if the state is left during the emit.
void StatePollingVotes::emitStop()
{
    stopSignalled = true;
    emit on_receivedStopPolling();
}

void StatePollingVotes::handleToggleStartStopTriggered()
{
    if (!active())
        return;
    // A trigger that bypasses the disabled action (a direct call) is held
    // by the same double-click time.
    if (startStopLocked) {
        BXDEBUG << "StatePollingVotes: Start & Stop within the double-click time, ignored";
        return;
    }
    if (!isSelfPaced()) {
        emitStop();
        return;
    }
    if (sppProgress)
        sppProgress->closeWarningBox();
    if (timer && timer->getMode() == VoteTimer::Countdown && timer->getStatus() == VoteTimer::Stopped) {
        // Time ran out: keep counting up while the instructor decides.
        timer->retrieveSppNoTimeLimit();
        timer->start();
    }
    // A repeated trigger leaves an open box and its check mark alone.
    if (!msgBox || msgBox->isVisible())
        return;
    // The box goes over the toolbar, which the machine's start does not
    // build; a session's end finds it built.
    if (toolbar && !msgBox->parentWidget())
        msgBox->setParent(toolbar->toolbarWindow(), msgBox->windowFlags());
    // Its buttons never under the toolbar, which stays on top.
    if (toolbar)
        WindowPlacement::placeClearOf(msgBox, toolbar->toolbarWindow());
    checkBox->setChecked(sppProgress && sppProgress->isWindowVisible());
    msgBox->setDefaultButton(QMessageBox::No);
    // show() returns at once, so polling goes on while the box is open.
    msgBox->show();
    if (sppProgress)
        sppProgress->setMessageBoxOpen(true);
}

// Ends a self-paced session after Yes. If the progress window is wanted, hidden and has its
// warning enabled, it is shown now and the stop is left to emitStopSppSignal(); the request to
// show it later is cleared because it is already open. If it is not wanted but visible, it is
// hidden and the stop goes out directly.
void StatePollingVotes::stopSpp()
{
    stopRequested = true;
    if (isSelfPaced() && controller) {
        controller->setShowProgressAfterEnd(msgBox && checkBox->isChecked());
        controller->updateSppDuration(-1);
    }
    const bool showAfter = controller && controller->getShowProgressAfterEnd();
    if (showAfter && sppProgress && sppProgress->isWarningEnabled() && !sppProgress->isWindowVisible()) {
        controller->setShowProgressAfterEnd(false);
        // The stop follows when the progress window's warning closes.
        sppProgress->displayProgressWindow();
        return;
    }
    if (!showAfter && sppProgress && sppProgress->isWindowVisible())
        sppProgress->hideWindow();
    if (stopRequested && isSelfPaced())
        emitStop();
}

void StatePollingVotes::msgBoxResponded()
{
    if (sppProgress)
        sppProgress->setMessageBoxOpen(false);
}

// Sends the stop that stopSpp() held back. Without a pending request, for instance after onExit
// has cleared it, this call stops nothing.
void StatePollingVotes::emitStopSppSignal()
{
    if (stopRequested && isSelfPaced())
        emitStop();
}

void StatePollingVotes::onExit(QEvent *event)
{
    BXDEBUG << "StatePollingVotes::onExit starting";
    stopRequested = false;
    PollingFlags::pollingInProgress = false;
    if (QAction *startStop = actions ? actions->actions.value(0) : nullptr)
        disconnect(startStop, &QAction::triggered, this, &StatePollingVotes::handleToggleStartStopTriggered);
    startStopConnected = false;
    // Left while the charts were still being created: the wait cursor pushed in onEntry has to be
    // taken off here, since the slot will no longer run.
    if (waitingForSppCharts) {
        waitingForSppCharts = false;
        disconnect(chartState->chartStateObject(), SIGNAL(on_allSppChartsCreated()), this,
                   SLOT(handleContinueSetupSpp()));
        QApplication::restoreOverrideCursor();
    }
    if (msgBox && msgBox->isVisible())
        msgBox->hide();
    // Left without a stop (base lost, toolbar closed, quit): the question
    // ends here, as it stands, and is stored.
    if (!stopSignalled && questionEnd)
        questionEnd->endNow();
    QState::onExit(event);
    BXDEBUG << "StatePollingVotes::onExit finished";
}
