#pragma once

#include "gradebook/gradebookwindow.h"
#include "lmssync/synclms.h"
#include "lmssync/uploadsessiondata.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/ieventbeaconstarter.h"
#include "polling/states/stateservices.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "polling/warning/iregisteredstudents.h"
#include "polling/warning/multipleclickerswarning.h"
#include "remotes/loans/loanclicker.h"
#include "remotes/remoteidfilehandler.h"
#include "remotes/rollcall/rollcallgui.h"
#include "remotes/rollcall/staterollcall.h"
#include "remotes/sync/iregistrationservices.h"
#include "reports/reports.h"
#include "shell/settings/settingswidget.h"
#include "shell/widgets/pollingquestionviewer.h"

#include <QObject>

#include <functional>
#include <memory>

class Controller;
class SessionLoans;

// A window the start need not wait for: built whole on its first need and
// kept until its host goes. Each host below stands for its window until
// then, as the rest of the program sees it: it keeps what the state machine
// sets, answers what an unbuilt window would, and passes the window's
// signals on once it is built.
template <class Window> class BuiltOnFirstNeed
{
    // What stays off the start's path: the windows the start window does not
    // show are built behind these hosts; the web engine and Qt Quick live in
    // program modules (core/programmodule.h); QCA's cipher check and the key
    // table run on a thread while the splash screen shows; the presentation
    // key strokes open the X libraries on the first stroke.
public:
    using Maker = std::function<Window *()>;
    explicit BuiltOnFirstNeed(Maker maker) : maker(std::move(maker)) {}
    virtual ~BuiltOnFirstNeed() = default;

    // The window, built on the first call.
    Window *window()
    {
        if (!built) {
            built.reset(maker());
            whenBuilt(built.get());
        }
        return built.get();
    }
    bool isBuilt() const { return built != nullptr; }

protected:
    // Hands the window what was kept for it and connects its signals.
    virtual void whenBuilt(Window *) {}
    Window *ifBuilt() const { return built.get(); }

private:
    Maker maker;
    std::unique_ptr<Window> built;
};

// The settings dialog: built on its first display or the first question
// the polling states ask of it. The machine's mode and scan status are kept
// here until then; its frequency-check request is passed on.
class SettingsDialogHost : public QObject, public ISettingsDialog, public BuiltOnFirstNeed<SettingsWidget>
{
    Q_OBJECT
    Q_PROPERTY(unsigned int mode READ getMode WRITE setMode)
    Q_PROPERTY(unsigned int scanStatus READ getScanStatus WRITE setScanStatus)
public:
    using Maker = std::function<SettingsWidget *()>;
    explicit SettingsDialogHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    ~SettingsDialogHost() override;
    Q_DISABLE_COPY(SettingsDialogHost)

    SettingsWidget *dialog() { return window(); }

    unsigned int getMode() const { return mode; }
    void setMode(unsigned int value);
    unsigned int getScanStatus() const { return scanStatus; }
    void setScanStatus(unsigned int value);

    QChar getSelectedFrequency(int n) override;
    void updateLMSModel() override;

signals:
    void scanNeededSignal();

public slots:
    void displaySettingsWindow() override;

protected:
    void whenBuilt(SettingsWidget *dialog) override;

private:
    unsigned int mode = 0;
    unsigned int scanStatus = 0;
};

// The frequency alert: built on the first question it is shown for.
class FreqAlertHost : public QObject, public IFrequencyAlert, public BuiltOnFirstNeed<FreqAlertMessage>
{
    Q_OBJECT
public:
    explicit FreqAlertHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(FreqAlertHost)

    QObject *alertObject() override { return this; }
    void startCountdown(unsigned int seconds) override { window()->startCountdown(seconds); }
    void showWindow() override { window()->showWindow(); }
    void hideWindow() override;
    bool isAlertVisible() override { return isBuilt() && ifBuilt()->isVisible(); }
    bool getShowOnNext() const override { return isBuilt() && ifBuilt()->getShowOnNext(); }
    void clearShowOnNext() override;
    bool getShownBeforeTakingScreenshot() const override;
    void clearShownBeforeTakingScreenshot() override;

signals:
    void messageReceived();

protected:
    void whenBuilt(FreqAlertMessage *alert) override;
};

// The duplicate-remote warning: built when it is first to be shown; the
// machine's initiator and polling flags are kept until then.
class MultipleClickersWarningHost : public QObject, public BuiltOnFirstNeed<MultipleClickersWarning>
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ displayWin WRITE setDisplayWin)
    Q_PROPERTY(uint showInitiator READ showInitiator WRITE setShowInitiator)
    Q_PROPERTY(bool startPolling READ startPolling WRITE setStartPolling)
public:
    explicit MultipleClickersWarningHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(MultipleClickersWarningHost)

    bool displayWin() const { return isBuilt() && ifBuilt()->displayWin(); }
    void setDisplayWin(bool wanted);
    uint showInitiator() const { return initiator; }
    void setShowInitiator(uint value);
    bool startPolling() const { return polling; }
    void setStartPolling(bool value);

signals:
    void on_mainWinShown();
    void on_openGradebook();
    void on_closeGradebook();

protected:
    void whenBuilt(MultipleClickersWarning *warning) override;

private:
    uint initiator = 0;
    bool polling = false;
};

// The report dialog: built on the first press of the reports action, with
// the duplicate-remote warning it checks first.
class ReportsHost : public QObject, public BuiltOnFirstNeed<Reports>
{
    Q_OBJECT
public:
    explicit ReportsHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(ReportsHost)

public slots:
    void displayReportsWindow() { window()->displayReportsWindow(); }
};

// The upload's session choice (action 33): built on the first score upload.
class UploadSessionDataHost : public QObject, public BuiltOnFirstNeed<UploadSessionData>
{
    Q_OBJECT
public:
    explicit UploadSessionDataHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(UploadSessionDataHost)

public slots:
    void displayUploadSessionDataWindow() { window()->displayUploadSessionDataWindow(); }
};

// The LMS sync dialog (actions 26 and 29): built on the first sync, with the upload's
// session choice it listens to.
class SyncLMSHost : public QObject, public BuiltOnFirstNeed<SyncLMS>
{
    Q_OBJECT
public:
    explicit SyncLMSHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(SyncLMSHost)

public slots:
    void displaySyncRosterWindow() { window()->displaySyncRosterWindow(); }
    void displaySyncScoresWindow() { window()->displaySyncScoresWindow(); }
};

// The gradebook window: built when the machine first shows the gradebook
// or a roster import is asked for. The course gradebook it shows is made at
// start-up and serves everything else meanwhile.
class GradebookWindowHost : public QObject, public BuiltOnFirstNeed<GradebookWindow>
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool displayWin READ getDisplayWin WRITE setDisplayWin)
public:
    explicit GradebookWindowHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(GradebookWindowHost)

    GradebookWindow *gradebookWindow() { return window(); }
    bool isVisible() const { return ifBuilt() && ifBuilt()->isVisible(); }
    void setVisible(bool visible);
    bool getDisplayWin() const { return ifBuilt() && ifBuilt()->getDisplayWin(); }
    void setDisplayWin(bool show);

signals:
    void hidden();

public slots:
    void handleRosterImport_Action() { window()->handleRosterImport_Action(); }

protected:
    void whenBuilt(GradebookWindow *window) override;
};

// The loan dialog: built on its first display. The loans themselves live in
// the meeting's SessionLoans, so the machine's calls need no dialog.
class LoanClickerHost : public QObject, public ILoanedRemotes, public BuiltOnFirstNeed<LoanClicker>
{
    Q_OBJECT
public:
    LoanClickerHost(Maker maker, SessionLoans *loans) : BuiltOnFirstNeed(std::move(maker)), loans(loans) {}
    Q_DISABLE_COPY(LoanClickerHost)

    void resetTemporaryRemoteIDs() override;
    void setSessionActive(bool active) override;
    void restoreTemporaryRemoteIDs(bool keep, const QMap<QString, QString> &resumed) override;

public slots:
    void displayLoanClicker() { window()->displayLoanClicker(); }

private:
    SessionLoans *loans;
};

// The roll-call window: built on the first roll call. Deleted by the
// machine's final state on quit, which takes the window with it.
class RollCallWindowHost : public QObject, public IRollCallWindow, public BuiltOnFirstNeed<RollCallGUI>
{
    Q_OBJECT
public:
    explicit RollCallWindowHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}
    Q_DISABLE_COPY(RollCallWindowHost)

    bool loadData() override { return window()->loadData(); }
    void showWindow(const QWidget *toolbar) override { window()->showWindow(toolbar); }
    void closeClicked() override { window()->closeClicked(); }
    void saveAndReset() override;
    void acceptWindow() override;
};

// The demographic question viewer: built on the first demographic question.
class QuestionViewerHost : public IQuestionViewer, public BuiltOnFirstNeed<PollingQuestionViewer>
{
public:
    explicit QuestionViewerHost(Maker maker) : BuiltOnFirstNeed(std::move(maker)) {}

    void showQuestion(const DemographicsQuestion &question) override { window()->showQuestion(question); }
    void hideViewer() override;
    bool isViewerVisible() override { return isBuilt() && ifBuilt()->isViewerVisible(); }
};

// The polling toolbar: built on a class session's first need (its first
// show, a position, a style, the demographic questions) or when the
// settings dialog, placed beside it, is built (so its location reset finds
// it built). The layout mode and the properties
// the machine sets are kept here until then. No demographic questions are
// loaded before it is built, so the current question comes from the
// meeting's run alone.
class PollingToolbarHost : public QObject, public IPollingToolbar, public BuiltOnFirstNeed<BallotixLite>
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ getDisplayWin WRITE setDisplayWin)
    Q_PROPERTY(bool polling READ isPolling WRITE setPolling)
    Q_PROPERTY(bool minimized READ isMinimized WRITE setMinimized)
    Q_PROPERTY(QString toolTipVoteTrigger READ getToolTipVoteTrigger WRITE setToolTipVoteTrigger)
    Q_PROPERTY(QString toolTipShowHideCharts READ getToolTipShowHideCharts WRITE setToolTipShowHideCharts)
public:
    PollingToolbarHost(Maker maker, DemographicsRun *run) : BuiltOnFirstNeed(std::move(maker)), run(run) {}
    Q_DISABLE_COPY(PollingToolbarHost)

    bool getDisplayWin() const { return isBuilt() ? ifBuilt()->getDisplayWin() : displayWin; }
    void setDisplayWin(bool value);
    bool isPolling() const { return isBuilt() ? ifBuilt()->isPolling() : polling; }
    void setPolling(bool value);
    bool isMinimized() const { return isBuilt() ? ifBuilt()->isMinimized() : minimized; }
    void setMinimized(bool value);
    QString getToolTipVoteTrigger() const { return toolTipVoteTrigger; }
    void setToolTipVoteTrigger(const QString &text);
    QString getToolTipShowHideCharts() const { return toolTipShowHideCharts; }
    void setToolTipShowHideCharts(const QString &text);

    QObject *toolbarObject() override { return this; }
    QObject *voteControlObject() override { return this; }
    QWidget *toolbarWindow() override { return window(); }
    bool isToolbarVisible() const override { return isBuilt() && ifBuilt()->isVisible(); }
    void showToolbar() override { window()->setVisible(true); }
    void setWidgetLayout(const int &mode) override;
    void restorePosition() override { window()->restorePosition(); }
    // An unbuilt toolbar never moved: the stored place stays as it is.
    void savePosition() override
    {
        if (isBuilt())
            ifBuilt()->savePosition();
    }
    void switchNormalStyle() override { window()->switchNormalStyle(); }
    void switchSmallStyle() override { window()->switchSmallStyle(); }
    void switchNoneSppStyle() override { window()->switchNoneSppStyle(); }
    void setLongAnswerPolling(bool on) override { window()->setLongAnswerPolling(on); }
    void resetQuestionType() override { window()->resetQuestionType(); }
    void loadDemographicsQuestions() override { window()->loadDemographicsQuestions(); }
    int getCurrentDemographicsQuestion(DemographicsQuestion &question, bool &runAll,
                                       int &count) const override;
    void nextDemographicsQuestion() override { window()->nextDemographicsQuestion(); }
    QList<DemographicsQuestion> getDemographicsQuestions() const override
    {
        return isBuilt() ? ifBuilt()->getDemographicsQuestions() : QList<DemographicsQuestion>();
    }
    void restoreTimer() override { window()->restoreTimer(); }
    void setDemographicsParameters(bool isDemographics, int index) override
    {
        window()->setDemographicsParameters(isDemographics, index);
    }
    DemographicsRun *demographicsRun() const override { return run; }

protected:
    void whenBuilt(BallotixLite *toolbar) override;

private:
    DemographicsRun *run;
    bool displayWin = false;
    bool polling = false;
    bool minimized = false;
    int layoutMode = -1;
    QString toolTipVoteTrigger;
    QString toolTipShowHideCharts;
};

// The course's remote registrations, read from its "RemoteID.csv", for the
// duplicate-remote warning.
class CourseRegistrations : public IRemoteIDRegistrations
{
public:
    void clear() override { handler.clear(); }
    void loadRegisteredStudents(const QString &courseFolder) override;
    void addRosterStudent(const QString &firstName, const QString &lastName,
                          const QString &studentId) override;
    bool getRemoteIDsOfStudent(const QString &studentId, QStringList *remoteIds) override;

private:
    RemoteIDFileHandler handler;
};

// The course roster for the duplicate-remote warning: the shared roster
// list of LMSManagement, read by the parser of the course's LMS type.
class LMSRosterSource : public IRosterSource
{
public:
    QList<RosterStudent> rosterStudents(const QString &courseFolder, unsigned lmsType) override;
};

// The Controller's side of the registration download's cloud IDs: the
// cloud client's request object and its course roster request.
class ControllerCloudRoster : public ICloudRosterSource
{
public:
    explicit ControllerCloudRoster(Controller *controller) : controller(controller) {}
    QObject *getNimbProtocolObject() override;
    QString askOneNimbCourseRoster(QStringList &details, bool askInstructorDetails, ErrResp &error) override;

private:
    Controller *controller;
};

// The roll-call state's beacon, through the activities' beacon starter.
class RollCallBeacon : public IRollCallBeacon
{
public:
    explicit RollCallBeacon(IEventBeaconStarter *starter) : starter(starter) {}
    void rollCallStarted() override;

private:
    IEventBeaconStarter *starter;
};
