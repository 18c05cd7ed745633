/*
 * Lets the program call windows that may not exist yet, and fits registration, roster, cloud and
 * beacon services to the interfaces their callers use. Setters whose value a later window needs
 * store it in the host and forward it if the window exists. The first call that goes through
 * window() builds the window, and whenBuilt then replays stored values or chains the window's
 * signals to the host's own. Calls that only hide or clear do nothing while there is no window.
 * The classes at the end have no window and pass calls straight on.
 */
#include "app/adapters.h"

#include "core/lmsmanagement.h"
#include "engine/qt/errresp.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/idemographicssettings.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "remotes/carddata.h"
#include "sessions/demographicsrun.h"
#include "sessions/sessionloans.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/mainwindow.h"

#include <QAction>

SettingsDialogHost::~SettingsDialogHost() = default;

// Hiding a window never built builds nothing.
void GradebookWindowHost::setVisible(bool visible)
{
    if (visible || ifBuilt())
        window()->setVisible(visible);
}

void GradebookWindowHost::setDisplayWin(bool show)
{
    // A false request needs no storing: getDisplayWin() already reads false while there is no
    // window.
    if (show || ifBuilt())
        window()->setDisplayWin(show);
}

void GradebookWindowHost::whenBuilt(GradebookWindow *window)
{
    // Signal chained to signal, so listeners can connect to the host before the window exists.
    connect(window, &GradebookWindow::hidden, this, &GradebookWindowHost::hidden);
}

void SettingsDialogHost::whenBuilt(SettingsWidget *dialog)
{
    dialog->setMode(mode);
    dialog->setScanStatus(scanStatus);
    // Connected after the replay, so a scan request emitted during the two calls above is not
    // relayed.
    connect(dialog, &SettingsWidget::scanNeededSignal, this, &SettingsDialogHost::scanNeededSignal);
}

void SettingsDialogHost::setMode(unsigned int value)
{
    mode = value;
    // Stored first in either case, because getMode() reads the host's copy even after the dialog
    // is built.
    if (isBuilt())
        ifBuilt()->setMode(value);
}

void SettingsDialogHost::setScanStatus(unsigned int value)
{
    scanStatus = value;
    if (isBuilt())
        ifBuilt()->setScanStatus(value);
}

QChar SettingsDialogHost::getSelectedFrequency(int n)
{
    // Only the dialog knows the answer, so asking builds it, with the stored mode and scan status
    // already applied.
    return dialog()->getSelectedFrequency(n);
}

void SettingsDialogHost::displaySettingsWindow()
{
    dialog()->displaySettingsWindow();
}

void SettingsDialogHost::updateLMSModel()
{
    // The gradebook page also renews the course's live roster.
    dialog()->updateLMSModel();
}

void PollingToolbarHost::whenBuilt(BallotixLite *toolbar)
{
    // As the machine left it: the layout last chosen over the properties.
    toolbar->setMinimized(minimized);
    toolbar->setPolling(polling);
    // The initial -1 means no layout was chosen, which leaves the toolbar with the one it was
    // built with.
    if (layoutMode >= 0)
        toolbar->setWidgetLayout(layoutMode);
    toolbar->setDisplayWin(displayWin);
    // Null means never set; an empty but non-null text still replaces the toolbar's own.
    if (!toolTipVoteTrigger.isNull())
        toolbar->voteControl()->setToolTipVoteTrigger(toolTipVoteTrigger);
    if (!toolTipShowHideCharts.isNull())
        toolbar->voteControl()->setToolTipShowHideCharts(toolTipShowHideCharts);
}

void PollingToolbarHost::setDisplayWin(bool value)
{
    // Storing true builds nothing, unlike the gradebook host: getDisplayWin() returns the stored
    // true until whenBuilt hands it over, and from then on asks the toolbar itself.
    displayWin = value;
    if (isBuilt())
        ifBuilt()->setDisplayWin(value);
}

void PollingToolbarHost::setPolling(bool value)
{
    polling = value;
    if (isBuilt())
        ifBuilt()->setPolling(value);
}

void PollingToolbarHost::setMinimized(bool value)
{
    minimized = value;
    if (isBuilt())
        ifBuilt()->setMinimized(value);
}

void PollingToolbarHost::setToolTipVoteTrigger(const QString &text)
{
    toolTipVoteTrigger = text;
    if (isBuilt())
        ifBuilt()->voteControl()->setToolTipVoteTrigger(text);
}

void PollingToolbarHost::setToolTipShowHideCharts(const QString &text)
{
    toolTipShowHideCharts = text;
    if (isBuilt())
        ifBuilt()->voteControl()->setToolTipShowHideCharts(text);
}

void PollingToolbarHost::setWidgetLayout(const int &mode)
{
    layoutMode = mode;
    if (isBuilt())
        ifBuilt()->setWidgetLayout(mode);
}

// Without a toolbar, `question` stays as the caller passed it and the count of 0 says there is
// none to use; index and run-all flag come from the run, which must not be null here.
int PollingToolbarHost::getCurrentDemographicsQuestion(DemographicsQuestion &question, bool &runAll,
                                                       int &count) const
{
    if (isBuilt())
        return ifBuilt()->getCurrentDemographicsQuestion(question, runAll, count);
    runAll = run->isRunAll();
    count = 0;
    return run->index();
}

void FreqAlertHost::whenBuilt(FreqAlertMessage *alert)
{
    connect(alert, &FreqAlertMessage::messageReceived, this, &FreqAlertHost::messageReceived);
}

void FreqAlertHost::hideWindow()
{
    if (isBuilt())
        ifBuilt()->hideWindow();
}

void FreqAlertHost::clearShowOnNext()
{
    // An unbuilt alert already reports false for this flag, so there is nothing to clear.
    if (isBuilt())
        ifBuilt()->clearShowOnNext();
}

bool FreqAlertHost::getShownBeforeTakingScreenshot() const
{
    return isBuilt() && ifBuilt()->getShownBeforeTakingScreenshot();
}

void FreqAlertHost::clearShownBeforeTakingScreenshot()
{
    if (isBuilt())
        ifBuilt()->clearShownBeforeTakingScreenshot();
}

void MultipleClickersWarningHost::whenBuilt(MultipleClickersWarning *warning)
{
    // These setters run before the connections below, so signals they cause do not reach the
    // host's listeners.
    warning->setShowInitiator(initiator);
    warning->setStartPolling(polling);
    connect(warning, &MultipleClickersWarning::on_mainWinShown, this,
            &MultipleClickersWarningHost::on_mainWinShown);
    connect(warning, &MultipleClickersWarning::on_openGradebook, this,
            &MultipleClickersWarningHost::on_openGradebook);
    connect(warning, &MultipleClickersWarning::on_closeGradebook, this,
            &MultipleClickersWarningHost::on_closeGradebook);
}

void MultipleClickersWarningHost::setDisplayWin(bool wanted)
{
    // Building comes first: after setShowInitiator(2) on an unbuilt host, window() creates the
    // warning, whenBuilt passes it the 2 and connects its signals, and only then is it displayed.
    if (wanted)
        window()->setDisplayWin(true);
    else if (isBuilt())
        ifBuilt()->setDisplayWin(false);
}

void MultipleClickersWarningHost::setShowInitiator(uint value)
{
    initiator = value;
    if (isBuilt())
        ifBuilt()->setShowInitiator(value);
}

void MultipleClickersWarningHost::setStartPolling(bool value)
{
    polling = value;
    if (isBuilt())
        ifBuilt()->setStartPolling(value);
}

void LoanClickerHost::resetTemporaryRemoteIDs()
{
    // Goes to the session's loans directly, so resetting builds no dialog.
    loans->reset();
}

void LoanClickerHost::setSessionActive(bool active)
{
    loans->setSessionActive(active);
}

void LoanClickerHost::restoreTemporaryRemoteIDs(bool keep, const QMap<QString, QString> &resumed)
{
    loans->restore(keep, resumed);
}

void RollCallWindowHost::saveAndReset()
{
    // Without a window no roll call was loaded through this host, so nothing needs saving.
    if (isBuilt())
        ifBuilt()->saveAndReset();
}

void RollCallWindowHost::acceptWindow()
{
    if (isBuilt())
        ifBuilt()->accept();
}

void QuestionViewerHost::hideViewer()
{
    if (isBuilt())
        ifBuilt()->hideViewer();
}

void CourseRegistrations::loadRegisteredStudents(const QString &courseFolder)
{
    handler.loadRegisteredStudents(courseFolder);
}

void CourseRegistrations::addRosterStudent(const QString &firstName, const QString &lastName,
                                           const QString &studentId)
{
    handler.addRosterStudent(CardData(firstName, lastName, studentId));
}

bool CourseRegistrations::getRemoteIDsOfStudent(const QString &studentId, QStringList *remoteIds)
{
    // The null check comes first because the handler takes a reference; a null list gives false
    // without a lookup.
    return remoteIds && handler.getRemoteIDsOfStudent(studentId, *remoteIds);
}

QObject *ControllerCloudRoster::getNimbProtocolObject()
{
    // The controller is held by plain pointer and not owned, so it must outlive this object.
    return controller->getNimbProtocolObject();
}

QString ControllerCloudRoster::askOneNimbCourseRoster(QStringList &details, bool askInstructorDetails,
                                                      ErrResp &error)
{
    return controller->askOneNimbCourseRoster(details, askInstructorDetails, error);
}

QList<RosterStudent> LMSRosterSource::rosterStudents(const QString &courseFolder, unsigned lmsType)
{
    // Must precede the loop: the list is shared, and this call brings it to the given course and
    // LMS type before it is read.
    LMSManagement::updateLoanClickerStudentList(courseFolder, lmsType);
    QList<RosterStudent> students;
    for (const LMSEntry &e : LMSManagement::getLoanClickerStudentList())
        students << RosterStudent{e.firstName, e.lastName, e.studentId};
    return students;
}

void RollCallBeacon::rollCallStarted()
{
    // The starter may be null; the roll call then goes on without a beacon.
    if (starter)
        starter->rollCallStarted();
}
