/*
 * Implements states of a Qt state machine whose work hangs on onEntry and onExit, so the machine's
 * moves decide when a class session opens, an alert shows or a remote key is wired. The session
 * state opens the session on entry and takes it down on exit in a fixed order: a running question
 * is ended first, then screenshots and export run, and only then are the stack and charts reset.
 * The standby and alert states steer the machine by emitting signals. The E key states each hold
 * one connection for as long as they are active.
 */
#include "polling/states/windowstates.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "engine/vote/ivoteconstants.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/ieventbeaconstarter.h"
#include "polling/screenshot/iscreenshot.h"
#include "polling/states/questionend.h"
#include "polling/states/stateservices.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "sessions/ivotesessionstackexporter.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackexporter.h"
#include "sessions/votesessionstackprocess.h"

#include <QAbstractTransition>
#include <QAction>
#include <QLabel>
#include <QTimer>

// ---- The E key ----

StateEKeyAddSecondsToTimer::StateEKeyAddSecondsToTimer(BaseManagementEventsQt *baseEvents, QAction *action,
                                                       QState *parent)
    : QState(parent), baseEvents(baseEvents), action(action)
{
}

// Only stores the pointers; nothing is attached to the state yet. Call it before the two setters
// below, because a setter that finds a null transition returns and does not remember the request.
void StateEKeyAddSecondsToTimer::setTransitions(QAbstractTransition *pollingStopped,
                                                QAbstractTransition *chartShown)
{
    onPollingStopped = pollingStopped;
    onChartShown = chartShown;
}

void StateEKeyAddSecondsToTimer::setOnPollingVotesStoppedTransition(const bool add)
{
    // Asking for the state already in force is ignored, so a transition is not added or removed
    // twice. The flag changes only together with the real add or remove, which keeps the property
    // truthful.
    if (!onPollingStopped || add == transitionOnPollingVotesStoppedAdded)
        return;
    if (add) {
        BXDEBUG << "Adding connectEkeyToSelectAnswerOnVotesStoppedTransition";
        addTransition(onPollingStopped);
    } else {
        BXDEBUG << "Removing connectEkeyToSelectAnswerOnVotesStoppedTransition";
        // QState gives up ownership on removal but does not delete the transition, so the stored
        // pointer can be added again later. While removed, its lifetime is no longer tied to this
        // state.
        removeTransition(onPollingStopped);
    }
    transitionOnPollingVotesStoppedAdded = add;
}

// Works like the setter above but with its own flag, so the two transitions can be switched
// independently.
void StateEKeyAddSecondsToTimer::setOnChartShownTransition(const bool add)
{
    if (!onChartShown || add == transitionOnChartShownAdded)
        return;
    if (add) {
        BXDEBUG << "Adding connectEkeyToSelectAnswerOnChartShownTransition";
        addTransition(onChartShown);
    } else {
        BXDEBUG << "Removing connectEkeyToSelectAnswerOnChartShownTransition";
        removeTransition(onChartShown);
    }
    transitionOnChartShownAdded = add;
}

void StateEKeyAddSecondsToTimer::onEntry(QEvent *event)
{
    QState::onEntry(event);
    BXDEBUG << "StateEKeyAddSecondsToTimer::onEntry()";
    if (baseEvents && action)
        connection = connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandSelectAnswerSignal,
                             action, &QAction::trigger);
}

void StateEKeyAddSecondsToTimer::onExit(QEvent *event)
{
    BXDEBUG << "StateEKeyAddSecondsToTimer::onExit()";
    QState::onExit(event);
    // Drops exactly the connection made on entry. If entry made none because a pointer was null,
    // the handle is empty and this does nothing.
    disconnect(connection);
}

StateEKeySelectAnswer::StateEKeySelectAnswer(BaseManagementEventsQt *baseEvents, QAction *action,
                                             QState *parent)
    : QState(parent), baseEvents(baseEvents), action(action)
{
}

// Listens to the same signal as StateEKeyAddSecondsToTimer but triggers its own action. Each state
// must therefore disconnect on exit, or one key press would trigger both actions.
void StateEKeySelectAnswer::onEntry(QEvent *event)
{
    BXDEBUG << "StateEKeySelectAnswer::onEntry()";
    QState::onEntry(event);
    if (baseEvents && action)
        connection = connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandSelectAnswerSignal,
                             action, &QAction::trigger);
}

void StateEKeySelectAnswer::onExit(QEvent *event)
{
    BXDEBUG << "StateEKeySelectAnswer::onExit()";
    QState::onExit(event);
    disconnect(connection);
}

// ---- Quit ----

StateFinal::StateFinal(Controller *controller, IPollingToolbar *toolbar, QObject *rollCallWindow,
                       QState *parent)
    : QFinalState(parent), controller(controller), toolbar(toolbar), rollCallWindow(rollCallWindow)
{
}

void StateFinal::onEntry(QEvent *event)
{
    BXDEBUG << "StateFinal::onEntry";
    QFinalState::onEntry(event);
    // Quit while polling: the running question is kept like any other.
    if (questionEnd)
        questionEnd->endNow();
    // Comes after endNow(), so the question is ended before the sources' radio activity stops.
    if (controller)
        controller->stopRFActivity();
    if (toolbar)
        toolbar->savePosition();
    // Deleting null is harmless, and clearing the pointer keeps a second entry from deleting the
    // object twice.
    delete rollCallWindow;
    rollCallWindow = nullptr;
}

// ---- Standby ----

StateStandby::StateStandby(IPollingToolbar *toolbar, QState *parent) : QState(parent), toolbar(toolbar) {}

void StateStandby::onEntry(QEvent *event)
{
    QState::onEntry(event);
    if (toolbar)
        toolbar->setWidgetLayout(0);
    // Mode 1 alone takes the automatic road; any other value, including the initial 0, takes the
    // normal one.
    if (mode == 1)
        emit autoTransition();
    else
        emit normalTransition();
}

// ---- The class session ----

StateToolBarShown::StateToolBarShown(BallotixSettings *settings, Controller *controller,
                                     VoteSessionStack *stack, VoteSessionStackProcess *process,
                                     IVoteSessionStackExporter *exporter, IScreenshot *screenshot,
                                     IChartState *chartState, ILoanedRemotes *loanDialog,
                                     IStartWindow *startWindow, IPollingToolbar *toolbar,
                                     ISettingsDialog *settingsDialog, QState *parent)
    : QState(parent), settings(settings), controller(controller), stack(stack), process(process),
      exporter(exporter), screenshot(screenshot), chartState(chartState), loanDialog(loanDialog),
      startWindow(startWindow), toolbar(toolbar), settingsDialog(settingsDialog)
{
}

void StateToolBarShown::updateDemographicsSubMenu()
{
    if (toolbar)
        toolbar->loadDemographicsQuestions();
}

// The chart is the one onExit() remembered when no demographic question was counted. Until such an
// exit has happened the pointer is null and no screenshot is taken.
void StateToolBarShown::callbackTakeScreenshotChartAfterResetDemographics()
{
    if (pendingChart && screenshot)
        screenshot->takeScreenshotChartWindow(pendingChart);
}

// Opens the session before anything is shown, because the result decides how entry continues. On
// an error the method returns early: the start window is not hidden, the toolbar is not shown and
// the loan dialog is not told of an active session. The beacon starter and the exporter have been
// told by then in either case.
void StateToolBarShown::onEntry(QEvent *event)
{
    BXDEBUG << "StateToolBarShown::onEntry starting";
    QState::onEntry(event);
    if (toolbar && controller && settings)
        toolbar->setLongAnswerPolling(controller->isZuEnabled() && settings->getLongAnswerPolling());
    if (toolbar)
        toolbar->loadDemographicsQuestions();
    // The unique connection keeps a repeated entry from stacking a second one, which would reload
    // the menu twice for each settings change. It needs a member function as the slot; Qt does not
    // support it for lambdas.
    if (settings)
        connect(settings, &BallotixSettings::settingsUpdatedSignal, this,
                &StateToolBarShown::updateDemographicsSubMenu, Qt::UniqueConnection);

    ErrResp err;
    if (controller) {
        controller->openSession(err);
        controller->updateSessionNumber();
    }
    // Whatever the opening gave: the meeting has begun.
    if (beaconStarter)
        beaconStarter->classMeetingOpened();
    // The meeting's file name is fixed now, unique among the course's files.
    if (auto *sessionExporter = dynamic_cast<VoteSessionStackExporter *>(exporter))
        sessionExporter->openClassSession();

    if (err.bErr) {
        QMessageBox box(startWindow ? startWindow->window() : nullptr);
        box.setTextFormat(Qt::PlainText);
        // Status 422 gets a fixed explanation. Any other status is put into the text, so 503 shows
        // as "NIMB Polling Error(503)" with the service's description below.
        if (err.httpStatus == 422) {
            box.setText(tr("NIMB Polling Error"));
            box.setInformativeText(
                tr("This course has ended. Please change the end date to use NIMB Polling for this course."));
        } else {
            box.setText(
                tr(QStringLiteral("NIMB Polling Error(%1)").arg(err.httpStatus).toUtf8().constData()));
            // The service's own words, shown as they are.
            box.setInformativeText(err.appErrDesc);
        }
        // The box's text format does not reach the informative text, which sits in a label of its
        // own. Qt creates that label in setInformativeText(), so the lookup has to come after it.
        // Without plain text here, markup in the service's message could be rendered.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        box.setIcon(QMessageBox::Warning);
        box.setWindowFlags(Qt::Sheet);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        // exec() holds up the entry until the user answers, so the controller hears of the error
        // only afterwards. A hook replaces exec() entirely and must return for entry to go on.
        if (boxHook)
            boxHook(&box);
        else
            box.exec();
        if (controller)
            controller->nimbBaseErrorCreateCourseSession();
        BXDEBUG << "StateToolBarShown::onEntry finished";
        return;
    }

    if (stack)
        stack->refreshRegisteredRemotes();
    if (settingsDialog)
        settingsDialog->updateLMSModel();
    if (toolbar) {
        // The position is restored before showToolbar() further down, so the toolbar does not
        // appear in one place and then jump.
        toolbar->restorePosition();
        toolbar->toolbarObject()->setProperty("displayWin", true);
    }
    if (startWindow && startWindow->window()) {
        startWindow->window()->setProperty("visible", false);
        startWindow->window()->setVisible(false);
    }
    if (toolbar)
        toolbar->showToolbar();
    if (loanDialog)
        loanDialog->setSessionActive(true);
    if (controller) {
        // The pending flag is cleared once self-paced polling has been started, so a later entry
        // does not start it again. Only a session without that request gets the ordinary toolbar
        // style.
        if (controller->isSppPending()) {
            controller->startSppPolling();
            controller->clearSppPending();
        } else if (toolbar) {
            toolbar->switchNoneSppStyle();
        }
    }
    BXDEBUG << "StateToolBarShown::onEntry finished";
}

// The order matters here. Screenshots and the export run before reInit() and
// resetChartContainers(), and closeChartRequest() is emitted after both, so the charts are
// captured before they are reset or asked to close.
void StateToolBarShown::onExit(QEvent *event)
{
    BXDEBUG << "StateToolBarShown::onExit starting";
    if (settings)
        disconnect(settings, &BallotixSettings::settingsUpdatedSignal, this,
                   &StateToolBarShown::updateDemographicsSubMenu);
    // A question still running or waiting to be stored (closed or quit
    // while polling, a self-paced quiz closing itself) is stored before the
    // session is closed and the stack cleared.
    if (questionEnd)
        questionEnd->endNow();
    if (toolbar)
        toolbar->setWidgetLayout(8);
    if (loanDialog)
        loanDialog->setSessionActive(false);
    if (controller)
        controller->closeSession();
    if (stack)
        stack->waitUnusage();
    if (toolbar)
        toolbar->savePosition();

    // Decided once, before the bases and the stack are initialised again, and used for both the
    // screenshots and the export below.
    const bool selfPaced = controller && controller->getParameters()->questionType == IVoteConstants::AN_QUIZ;
    if (selfPaced) {
        if (screenshot && chartState)
            screenshot->takeScreenshotChartWindowAndCopyPredefinedSppScreenshot(
                chartState->getSppChartContainers());
    } else if (toolbar && chartState) {
        DemographicsQuestion question;
        bool runAll = false;
        int count = 0;
        // Fills all three variables, but only the count matters here. With count 0 the chart is
        // remembered for the later callback and, if it shows the last question, captured at once.
        // With count 2, for example, neither happens.
        toolbar->getCurrentDemographicsQuestion(question, runAll, count);
        QWidget *container = chartState->getChartContainer();
        if (count == 0) {
            pendingChart = container;
            if (chartState->isLastQuestion() && screenshot)
                screenshot->takeScreenshotChartWindow(container);
        }
    }
    // A self-paced session is not exported at this point. For the others this has to precede
    // stack->reInit() below.
    if (!selfPaced && exporter)
        exporter->exportData(xml, true, QString());

    if (controller)
        controller->reInitBases();
    if (stack)
        stack->reInit();
    if (chartState)
        chartState->resetChartContainers();
    if (process)
        process->reset();
    if (settings) {
        // The save comes before the renewal, so the settings are written while the finished
        // session's name is still current.
        settings->saveToDisk();
        settings->renewSessionName();
    }
    if (toolbar)
        toolbar->resetQuestionType();
    emit closeChartRequest();
    if (startWindow)
        startWindow->disableShowChartAction();
    QState::onExit(event);
    BXDEBUG << "StateToolBarShown::onExit finished";
}

// ---- Frequency alert ----

StateFrequencyAlert::StateFrequencyAlert(Controller *controller, BallotixSettings *settings,
                                         IFrequencyAlert *alert, IPollingToolbar *toolbar, QState *parent)
    : QState(parent), controller(controller), settings(settings), alert(alert),
      alertObject(alert ? alert->alertObject() : nullptr), toolbar(toolbar)
{
    // The alert is known here only as a QObject, so the connection is made by signature text and
    // checked at run time, not by the compiler. It lasts as long as both objects, not just while
    // the state is active, which is why manualTransition() tests active().
    if (alertObject)
        connect(alertObject, SIGNAL(messageReceived()), this, SLOT(manualTransition()));
}

// Either emits transition() at once or shows the alert and waits, in which case manualTransition()
// moves the machine on.
void StateFrequencyAlert::onEntry(QEvent *event)
{
    // The raw pointer is fetched through liveAlert() on each use, since the alert's object may
    // have been destroyed since the last one.
    IFrequencyAlert *alert = liveAlert();
    BXDEBUG << "StateFrequencyAlert on entry";
    QState::onEntry(event);
    waitingAfterHide = false;
    if (!settings || !alert) {
        BXDEBUG << "settings or alert not set in StateFrequencyAlert. Exit -1";
        writeErrorLog(QtFatalMsg,
                      QStringLiteral("StateFrequencyAlert::onEntry(): settings or alert not set in "
                                     "StateFrequencyAlert. Exit -1"));
        return;
    }
    const unsigned int index = settings->getFreqAlert();
    frequency1 = settings->getFrequency(1).toUpper();
    frequency2 = settings->getFrequency(2).toUpper();
    BXDEBUG << "index for frequency alert setting:" << index;
    BXDEBUG << "F1:" << frequency1 << "F2" << frequency2;
    BXDEBUG << "show Alert" << alert->getShowOnNext();

    const bool selfPaced = controller && controller->getParameters()->questionType == IVoteConstants::AN_QUIZ;
    // No alert is shown without a controller, without a connected base or for a self-paced quiz.
    // The null test comes first because the station state is read through the same pointer.
    if (!controller || controller->getStationState() != Controller::Connected || selfPaced) {
        emit transition();
        return;
    }
    // With a nonzero id the alert appears only if the user left "show on next" set. With id 0 that
    // choice is cleared and does not hold the alert back, so the setting below decides.
    if (controller->lastVoteSessionId() != 0) {
        if (!alert->getShowOnNext()) {
            emit transition();
            return;
        }
    } else {
        alert->clearShowOnNext();
    }
    if (toolbar)
        toolbar->setWidgetLayout(7);
    // Settings 1, 2 and 3 start countdowns of 30, 15 and 5 seconds, while 0 shows the window with
    // a countdown of 0. Any other value, such as 4, sets the countdown to 0 and moves on without
    // showing the window.
    switch (index) {
    case 0:
        alert->startCountdown(0);
        alert->showWindow();
        break;
    case 1:
        alert->startCountdown(30);
        alert->showWindow();
        break;
    case 2:
        alert->startCountdown(15);
        alert->showWindow();
        break;
    case 3:
        alert->startCountdown(5);
        alert->showWindow();
        break;
    default:
        alert->startCountdown(0);
        emit transition();
        break;
    }
}

void StateFrequencyAlert::manualTransition()
{
    // Messages are ignored while the state is inactive or the pause below is running, so a
    // repeated message cannot emit the transition a second time.
    if (!active() || waitingAfterHide)
        return;
    IFrequencyAlert *alert = liveAlert();
    if (alert && alert->isAlertVisible()) {
        alert->hideWindow();
        // The screen settles without the alert before the start-of-question
        // screenshot; a timer keeps the event loop running meanwhile.
        waitingAfterHide = true;
        // Passing this as context cancels the call if the state is destroyed. The checks inside
        // cover a state that was left during the 1000 ms: onExit() clears the flag, so a timer
        // firing while the state is inactive emits nothing.
        QTimer::singleShot(1000, this, [this] {
            if (!waitingAfterHide || !active())
                return;
            waitingAfterHide = false;
            emit transition();
        });
        return;
    }
    // With the alert gone or already hidden there is nothing to clear from the screen, so no pause
    // is needed.
    emit transition();
}

void StateFrequencyAlert::onExit(QEvent *event)
{
    BXDEBUG << "StateFrequencyAlert on exit";
    waitingAfterHide = false;
    IFrequencyAlert *alert = liveAlert();
    // Covers leaving by a road other than manualTransition(), when the alert may still be on
    // screen.
    if (alert && alert->isAlertVisible())
        alert->hideWindow();
    QState::onExit(event);
}
