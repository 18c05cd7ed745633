/*
 * Carries out what happens when a state machine enters or leaves the states around polling:
 * searching, connecting, listening on the frequencies, checking the base and services, and ending
 * a question. Each handler runs the QState handler before its own work on the toolbar, the
 * controller and, where needed, a message box. The check state first collects its results in
 * public flags, then turns them into one outcome call on the controller. The stopped state asks
 * for the stop on entry and stores the question on exit. The collaborators are passed in, tested
 * for null before use and not deleted here.
 */
#include "polling/states/basestates.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "core/windowplacement.h"
#include "engine/qt/errresp.h"
#include "engine/vote/ivoteconstants.h"
#include "engine/vote/webservercourse.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/lcd/ilcdscreenmessage.h"
#include "polling/screenshot/iscreenshot.h"
#include "polling/states/questionend.h"
#include "polling/states/stateservices.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "polling/votetimer/votetimer.h"
#include "sessions/demographicsrun.h"
#include "sessions/votesessionstackprocess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

// ---- Searching and connecting ----

StateSearchingBase::StateSearchingBase(IPollingToolbar *toolbar, QState *parent)
    : QState(parent), toolbar(toolbar)
{
}

// There is no onExit counterpart, so layout 2 stays until something else sets another one.
void StateSearchingBase::onEntry(QEvent *event)
{
    BXDEBUG << "StateSearchingBase::onEntry";
    QState::onEntry(event);
    if (toolbar)
        toolbar->setWidgetLayout(2);
}

StateConnectingBase::StateConnectingBase(IPollingToolbar *toolbar, QState *parent)
    : QState(parent), toolbar(toolbar)
{
}

void StateConnectingBase::onEntry(QEvent *event)
{
    QState::onEntry(event);
    if (toolbar)
        toolbar->setWidgetLayout(3);
}

// ---- Frequencies ----

StateListenBase::StateListenBase(Controller *controller, IPollingToolbar *toolbar,
                                 ISettingsDialog *settingsDialog, BallotixSettings *settings,
                                 ILoanedRemotes *loanDialog, IStartWindow *startWindow, QState *parent)
    : QState(parent), controller(controller), toolbar(toolbar), settingsDialog(settingsDialog),
      settings(settings), loanDialog(loanDialog), startWindow(startWindow)
{
}

// Sounds the two frequencies for the mode set beforehand. A non-zero mode tries the frequencies
// selected in the settings dialog; mode 0, or a missing dialog, takes the stored ones.
void StateListenBase::onEntry(QEvent *event)
{
    BXDEBUG << "StateListenBase::onEntry";
    QState::onEntry(event);
    // Override cursors form a stack, so this push needs the one restoreOverrideCursor() in onExit;
    // without it the wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (toolbar)
        toolbar->setWidgetLayout(1);
    const bool scan = settings && settings->getCheckFreqInUse();
    QChar first;
    QChar second;
    if (mode != 0 && settingsDialog) {
        first = settingsDialog->getSelectedFrequency(1);
        second = settingsDialog->getSelectedFrequency(2);
    } else {
        if (loanDialog)
            loanDialog->resetTemporaryRemoteIDs();
        if (settings) {
            settings->emitSettingsUpdated(false, false);
            first = settings->getFrequency(1);
            second = settings->getFrequency(2);
        }
    }
    // Without a dialog or settings both characters are still null and are passed on as 0.
    if (controller)
        controller->soundFrequencies(first.toLatin1(), second.toLatin1(), scan);
}

// Sends the stored frequencies, not the ones sounded on entry. If the dialog offered A and B while
// the settings still hold C and D on leaving, the controller gets C and D.
void StateListenBase::onExit(QEvent *event)
{
    BXDEBUG << "StateListenBase::onExit";
    QState::onExit(event);
    QApplication::restoreOverrideCursor();
    if (toolbar)
        toolbar->setWidgetLayout(0);
    if (controller && settings)
        controller->changeFrequencies(settings->getFrequency(1).toLatin1(),
                                      settings->getFrequency(2).toLatin1(),
                                      settings->getInstructorRemote().toStdString());
}

// ---- Firmware and services ----

StateCheckingBase::StateCheckingBase(Controller *controller, IPollingToolbar *toolbar,
                                     ISettingsDialog *settingsDialog, BallotixSettings *settings,
                                     ILoanedRemotes *loanDialog, IStartWindow *startWindow, QState *parent)
    : QState(parent), controller(controller), toolbar(toolbar), settingsDialog(settingsDialog),
      settings(settings), loanDialog(loanDialog), startWindow(startWindow)
{
}

// Returns the button that ended the box, or null if none was clicked. The button belongs to the
// box, so compare the pointer only while the box exists.
QAbstractButton *StateCheckingBase::runBox(QMessageBox &box)
{
    if (boxHook)
        boxHook(&box);
    else
        ModalBox::exec(&box);
    return box.clickedButton();
}

// Gathers the firmware, network, service session and cloud course results in the public flags
// under a wait cursor. The reaction is left to decide(), which has to run last because it reads
// these flags.
void StateCheckingBase::onEntry(QEvent *event)
{
    BXDEBUG << "StateCheckingBase::onEntry";
    QState::onEntry(event);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the false that a failed course check in an earlier run may have left behind.
    if (controller)
        controller->setCloudPresent(true);

    // Only a connected station has a version to judge; otherwise the firmware counts as fine and
    // the service checks still run.
    if (controller && controller->getStationState() == Controller::Connected) {
        const unsigned int reported = unsigned(controller->getBaseFirmwareVersion());
        // A reported 0 does not overwrite the stored version. With 0 reported and 1300 stored,
        // 1300 is judged and passes; with 1250 reported, 1250 is stored, saved and then fails
        // against 1284.
        if (settings && reported != 0 && reported != settings->getBaseFirmwareVersion()) {
            settings->setBaseFirmwareVersion(reported);
            // The folder is the working folder's relative form with its
            // trailing "/": the file goes to its Resources sub-folder.
            if (!settings->writeGlobalConfig(QStringLiteral("./")))
                writeErrorLog(QtDebugMsg, QStringLiteral("StateCheckingBase::onEntry() Can not create "
                                                         "./Resources/global_config.csv"));
        }
        const unsigned int version = settings ? settings->getBaseFirmwareVersion() : reported;
        firmwareOk = version >= minimumFirmware;
        // Version 0 also fails the minimum; the extra flag lets decide() show the replug advice
        // instead of the plain update demand.
        firmwareVersionZero = version == 0;
    } else {
        firmwareOk = true;
        firmwareVersionZero = false;
    }

    if (!clsGlobalSettingsXml::getNimbEnabled()) {
        if (controller) {
            // Set before the next two checks, because isZuEnabled() decides whether a service
            // session is needed at all.
            controller->setZuEnabled(startWindow && startWindow->isZuCourseEnabled());
            networkOk = controller->checkNetworkConnectionWithZuServer(false);
            // The session is asked for only when the network answered and Zu is on. A network
            // failure leaves this false too, but decide() tests the network first and so reports
            // only that.
            webSessionOk = networkOk && (!controller->isZuEnabled() || controller->checkZuSession());
        }
        cloudCourseOk = true;
    } else {
        // Neither Zu check applies in this branch, so both count as passed and only the course
        // query below can fail.
        networkOk = true;
        webSessionOk = true;
        cloudCourseOk = true;
        if (controller && startWindow && startWindow->isNimbCourseEnabled() && controller->isNimbEnabled()) {
            QList<WebServerCourse> courses;
            QStringList details;
            ErrResp err;
            courses = controller->askOneNimbCourseInfo(details, err);
            // An empty answer without an error counts as a failure too, since there is no course
            // to poll with.
            cloudCourseOk = !err.bErr && !courses.isEmpty();
            if (!cloudCourseOk) {
                // Left out of this session: the cloud is not asked about the
                // course again until the next check.
                controller->setCloudPresent(false);
                // The course is switched off already here, so the Continue answer in decide() has
                // nothing left to disable.
                controller->setNimbEnabled(false);
                startWindow->updateNimbEnabledIndicator(false);
            }
        }
    }

    // Answers given in an earlier run must not show up as this run's result.
    cancelled = false;
    disabledAndContinued = false;
    QApplication::restoreOverrideCursor();
    decide();
}

// Reacts to the first failed check only: firmware, then network, then Zu session, then cloud
// course. A firmware failure cannot be skipped. For the others the continue button leads on to the
// pass call at the end, while Cancel reports the cancellation and returns, so the controller hears
// one outcome, not two.
void StateCheckingBase::decide()
{
    QWidget *parent = startWindow ? startWindow->window() : nullptr;
    const QString updater =
        tr(" Get the firmware updater from the support pages of the maker's web site, or ask your school's "
           "administrator to update the base.");
    auto makeBox = [parent](QMessageBox &box, const QString &text, const QString &info) {
        // The flags must be given along with the parent: setting a parent alone would turn the box
        // into an embedded child widget.
        box.setParent(parent, Qt::Sheet);
        box.setIcon(QMessageBox::Warning);
        box.setWindowFlags(Qt::Sheet);
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.setInformativeText(info);
    };

    if (firmwareVersionZero || !firmwareOk) {
        QMessageBox box;
        if (firmwareVersionZero)
            makeBox(
                box, tr("Base Firmware May Require Update"),
                tr("Try unplugging and plugging your base back in and try again. If you continue to see this "
                   "message, you must update your firmware.") +
                    updater);
        else
            makeBox(box, tr("Base Firmware Update Required"),
                    tr("You must update your base firmware to run an Ballotix session.") + updater);
        box.setStandardButtons(QMessageBox::Ok);
        runBox(box);
        if (controller)
            controller->remoteBaseFirmwareNotSupported();
        return;
    }
    if (!networkOk) {
        QMessageBox box;
        makeBox(box, tr("Ballotix Zu Network Connection Error"),
                tr("There was an error connecting to the network. If you continue, Ballotix Zu will be "
                   "temporarily "
                   "disabled for the session and only students with physical clickers may vote."));
        QPushButton *disable = box.addButton(tr("Disable and Continue"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        // Escape or closing the box then counts as a click on Cancel, so runBox() returns that
        // button.
        box.setEscapeButton(cancel);
        QAbstractButton *clicked = runBox(box);
        if (clicked == disable) {
            disabledAndContinued = true;
            if (controller)
                controller->setZuEnabled(false);
        } else if (clicked == cancel) {
            cancelled = true;
            if (controller)
                controller->webBaseConnectionErrorSessionCancelled();
            return;
        }
    } else if (!webSessionOk) {
        QMessageBox box;
        makeBox(
            box, tr("Ballotix Zu Session Error"),
            tr("There was an error initiating an Ballotix Zu session. Verify your Ballotix Zu settings or "
               "temporarily disable Ballotix Zu and continue with the session. If you continue, only "
               "students "
               "with physical clickers may vote."));
        QPushButton *disable = box.addButton(tr("Disable and Continue"), QMessageBox::AcceptRole);
        QPushButton *settingsButton = box.addButton(tr("Settings"), QMessageBox::ActionRole);
        QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        QAbstractButton *clicked = runBox(box);
        if (clicked == disable) {
            disabledAndContinued = true;
            if (controller)
                controller->setZuEnabled(false);
        } else if (clicked == settingsButton || clicked == cancel) {
            // Settings also cancels the session: the window is opened first, then the flow is the
            // same as for Cancel.
            if (clicked == settingsButton && settingsDialog)
                settingsDialog->displaySettingsWindow();
            cancelled = true;
            if (controller)
                controller->webBaseConnectionErrorSessionCancelled();
            return;
        }
    } else if (!cloudCourseOk) {
        QMessageBox box;
        makeBox(box, tr("Network Connection Error"),
                tr("There was an error connecting to the network. If you continue, NIMB Polling will be "
                   "temporarily "
                   "disabled for the session and only students with physical clickers may vote."));
        QPushButton *proceed = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        QAbstractButton *clicked = runBox(box);
        if (clicked == proceed) {
            disabledAndContinued = true;
        } else if (clicked == cancel) {
            cancelled = true;
            if (controller)
                controller->nimbBaseConnectionErrorSessionCancelled();
            return;
        }
    }
    if (controller)
        controller->passBaseFirmwareAndNetworkChecking();
}

void StateCheckingBase::onExit(QEvent *event)
{
    BXDEBUG << "StateCheckingBase::onExit";
    QState::onExit(event);
}

// ---- End of a question ----

StatePollingStopped::StatePollingStopped(Controller *controller, ILCDScreenMessage *lcd,
                                         IPollingToolbar *toolbar, BallotixSettings *settings,
                                         IScreenshot *screenshot, IChartState *chartState,
                                         VoteSessionStackProcess *process, VoteTimer *timer,
                                         IQuestionViewer *questionViewer, QState *parent)
    : QState(parent), controller(controller), lcd(lcd), toolbar(toolbar), settings(settings),
      screenshot(screenshot), chartState(chartState), process(process), timer(timer),
      questionViewer(questionViewer)
{
    // Queued, so the controller's stop runs from the event loop after onEntry has returned, not in
    // the middle of the state change.
    if (controller)
        connect(this, &StatePollingStopped::stopVotes, controller, &Controller::stopVoteSession,
                Qt::QueuedConnection);
}

void StatePollingStopped::onEntry(QEvent *event)
{
    BXDEBUG << "StatePollingStopped::onEntry";
    QState::onEntry(event);
    if (toolbar)
        toolbar->setWidgetLayout(5);
    emit stopVotes();
    if (timer)
        timer->stop();
    if (toolbar && toolbar->demographicsRun()->index() > 0 && questionViewer)
        questionViewer->hideViewer();
}

// Closes the question in a fixed order: chart picture, storing, LCD, correct answer, connection
// warning, and last the toolbar, which may move on to the next demographic question.
void StatePollingStopped::onExit(QEvent *event)
{
    BXDEBUG << "StatePollingStopped::onExit";
    QState::onExit(event);
    // Self-paced sessions get no chart picture here. For the others it is taken before
    // applyCorrectAnswer() further down, so it shows the chart without that change.
    const bool selfPaced = controller && controller->getParameters()->questionType == IVoteConstants::AN_QUIZ;
    if (!selfPaced && screenshot && chartState)
        screenshot->takeScreenshotChartWindow(chartState->getChartContainer());

    DemographicsQuestion question;
    bool runAll = false;
    int count = 0;
    // Read once up front, because the choice at the end must rest on the question that just ended.
    // Index 0 means it was not a demographic one, and is also used without a toolbar.
    const int index = toolbar ? toolbar->getCurrentDemographicsQuestion(question, runAll, count) : 0;
    if (toolbar && index == 0)
        toolbar->demographicsRun()->setDone(false);

    // Left before the engine finished (the base went away meanwhile, the
    // toolbar closed): the question is ended and stored as it stands.
    if (questionEnd)
        questionEnd->endNow();
    else if (process)
        process->storeData(controller ? controller->getAnswerKeyPath() : QString());

    if (lcd)
        lcd->stop();
    if (chartState) {
        chartState->setPolling(false);
        if (chartState->isCorrectAnswerReceived())
            chartState->applyCorrectAnswer();
    }

    // Either sign is enough: a connection that fails now, or a ping failure during the question
    // even if the network is back. StatePollingVotes::onEntry clears the ping failures, so they
    // concern this question.
    if (controller && controller->isZuEnabled() &&
        (!controller->checkNetworkConnectionWithZuServer(false) || controller->isWebPingFailed()) &&
        settings && settings->getCheckNetworkInPolling()) {
        QMessageBox box(toolbar ? toolbar->toolbarWindow() : nullptr);
        box.setIcon(QMessageBox::Warning);
        box.setWindowFlags(Qt::Sheet);
        box.setTextFormat(Qt::PlainText);
        box.setText(tr("Ballotix Zu Network Connection Error"));
        box.setInformativeText(
            tr("A network connection error occurred during polling for this question and some "
               "Ballotix Zu votes may have been lost. Check your connection and re-poll this "
               "question if you have students using Ballotix Zu."));
        box.addButton(tr("OK"), QMessageBox::AcceptRole);
        if (toolbar)
            WindowPlacement::placeClearOf(&box, toolbar->toolbarWindow());
        if (boxHook)
            boxHook(&box);
        else
            box.exec();
    }

    if (!toolbar)
        return;
    // With 3 questions run in a row, indexes 1 and 2 move on to the next and return, leaving the
    // toolbar layout alone; index 3 falls through to the end of the run.
    if (index > 0 && runAll && index < count) {
        toolbar->nextDemographicsQuestion();
        return;
    }
    if (index > 0) {
        toolbar->demographicsRun()->setIndex(0);
        toolbar->demographicsRun()->setDone(true);
        toolbar->restoreTimer();
    } else {
        toolbar->demographicsRun()->setDone(false);
    }
    toolbar->setWidgetLayout(0);
}
