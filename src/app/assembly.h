#pragma once

#include <QPointer>
#include <QtGlobal>

#include <memory>

class ActionList;
class AppSettings;
class BallotixAPI;
class BallotixHID;
class BallotixNimbBase;
class BallotixNimbManager;
class BallotixSettings;
class BallotixWebBase;
class BallotixZuManager;
class BallotixVariables;
class CaptureBaseCodeModel;
class BaseManagementEventsQt;
class Controller;
class ICredentialStore;
class ControllerCloudRoster;
class CourseModel;
class CourseRegistrations;
class DemographicsRun;
class DemographicsSettings;
class ExportSessionData;
class FreqAlertHost;
class CourseGradebook;
class GradebookWindowHost;
class HigherStates;
class ISendKeys;
class IUpdater;
class InstructorRegistration;
class LCDScreenMessage;
class LMSRosterSource;
class LoanClickerHost;
class MainWindow;
class MultipleClickersWarning;
class MultipleClickersWarningHost;
class NimbClickerAPI;
class PollingToolbarHost;
class ProtocolWebClickerZuTest;
class QuestionViewerHost;
class ReportsHost;
class PresentationPaging;
class ProtocolNimbClicker;
class QApplication;
class Screenshot;
class SelectLanguage;
class SessionsParameters;
class ServerPath;
class SettingsAPI;
class SettingsDialogHost;
class SettingsWidget;
class SignalsTriggerActions;
class Splash;
class SelfPacedDialogs;
class SessionLoans;
class SppProgress;
class SppProgressWindow;
class ResumeSessionParser;
class EventBeaconStarter;
class RollCallBeacon;
class RollCallWindowHost;
class RollCallModel;
class StateMachine;
class StyleWhite;
class Synchronize;
class SyncLMSHost;
class UnregisteredRemotes;
class UploadSessionDataHost;
class UpdaterGUI;
class VoteEventsQt;
class VoteSessionStack;
class VoteSessionStackExporter;
class VoteSessionStackProcess;
class VoteTimer;
class WebClickerAPI;

// Every long-lived object of the program, built once in a fixed order after
// the process set-up, each handed the objects built before it, and last the
// state machine, whose start opens the vote sources. Torn down in the
// reverse order: the engine's threads are joined and the windows closed
// before the settings they use go.
class Assembly
{
public:
    // webAndCloudSwitch: the web and cloud vote sources take part in polling
    // (built either way). registrationTabSwitch: the settings dialog gets
    // its Registration page; registrationAtStartSwitch: the start window's
    // first show may bring up the registration dialog.
    Assembly(QApplication *application, BallotixVariables *variables, Splash *splash, ActionList *actions,
             IUpdater *updater, UpdaterGUI *updaterGUI, bool updateInstalled, bool updatesSwitch,
             bool webAndCloudSwitch = false, bool registrationTabSwitch = false,
             bool registrationAtStartSwitch = false);
    ~Assembly();
    Q_DISABLE_COPY(Assembly)

    QApplication *application;
    BallotixVariables *variables;
    Splash *splash;
    ActionList *actions;
    IUpdater *updater;
    UpdaterGUI *updaterGUI;

    // First, so it goes last: LMS set-ups read and save credentials in it.
    std::unique_ptr<ICredentialStore> credentials;
    std::unique_ptr<ISendKeys> sendKeys;
    std::unique_ptr<AppSettings> appSettings;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<DemographicsSettings> demographics;
    std::unique_ptr<SettingsAPI> settingsAPI;
    // The cloud service: its manager, paths, protocol and facade, with the
    // cloud source's own base bridge. The facade goes first, joining its
    // connect thread.
    std::unique_ptr<BallotixNimbManager> nimbManager;
    // The web-voting account and course state; the Controller registers
    // with it, as with the cloud manager.
    std::unique_ptr<BallotixZuManager> zuManager;
    // The web-voting protocol, facade and vote source with its own base
    // bridge; the source goes first, joining its collectors.
    std::unique_ptr<ProtocolWebClickerZuTest> webProtocol;
    std::unique_ptr<BaseManagementEventsQt> webEvents;
    std::unique_ptr<WebClickerAPI> webApi;
    std::unique_ptr<BallotixWebBase> webSource;
    std::unique_ptr<ServerPath> serverPath;
    std::unique_ptr<ProtocolNimbClicker> nimbProtocol;
    std::unique_ptr<BaseManagementEventsQt> nimbEvents;
    std::unique_ptr<NimbClickerAPI> nimbApi;
    // Registered with the Controller only under the web-and-cloud switch.
    std::unique_ptr<BallotixNimbBase> nimbBase;
    std::unique_ptr<BaseManagementEventsQt> baseEvents;
    std::unique_ptr<BallotixAPI> api;
    std::unique_ptr<BallotixHID> station;
    std::unique_ptr<VoteTimer> timer;
    SessionsParameters *parameters = nullptr; // owned by the Controller
    std::unique_ptr<VoteEventsQt> voteEvents;
    // Outlives the session stack, whose capture sessions use it.
    std::unique_ptr<CaptureBaseCodeModel> captureModel;
    std::unique_ptr<RollCallModel> rollCallModel;
    std::unique_ptr<VoteSessionStack> stack;
    // The meeting's records the session file is written from, apart from
    // the windows that show and change them.
    std::unique_ptr<DemographicsRun> demographicsRun;
    std::unique_ptr<SessionLoans> loans;
    std::unique_ptr<StyleWhite> style;
    // Built on a class session's first need, as the windows below.
    std::unique_ptr<PollingToolbarHost> toolbar;
    std::unique_ptr<Controller> controller;
    // The windows below are built on their first need; their hosts stand
    // for them until then.
    std::unique_ptr<LoanClickerHost> loanClicker;
    std::unique_ptr<FreqAlertHost> freqAlert;
    std::unique_ptr<VoteSessionStackProcess> process;
    std::unique_ptr<VoteSessionStackExporter> exporter;
    std::unique_ptr<ResumeSessionParser> resumeParser;
    std::unique_ptr<Screenshot> screenshot;
    std::unique_ptr<SelectLanguage> selectLanguage;
    std::unique_ptr<CourseModel> courseModel;
    std::unique_ptr<SppProgress> sppProgress;
    std::unique_ptr<SppProgressWindow> sppProgressWindow;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<SelfPacedDialogs> selfPacedDialogs;
    InstructorRegistration *instructorRegistration = nullptr; // child of the start window
    // The settings dialog, built on first need.
    std::unique_ptr<SettingsDialogHost> settingsDialog;
    std::unique_ptr<CourseRegistrations> registrations;
    std::unique_ptr<LMSRosterSource> roster;
    std::unique_ptr<MultipleClickersWarningHost> warning;
    std::unique_ptr<CourseGradebook> courseGradebook;
    // The gradebook window, built on first need.
    std::unique_ptr<GradebookWindowHost> gradebookWindow;
    // The gradebook's duplicate-remote warning and export dialog.
    std::unique_ptr<MultipleClickersWarning> gradebookWarning;
    std::unique_ptr<ExportSessionData> exportSessionData;
    std::unique_ptr<UnregisteredRemotes> unregisteredRemotes;
    // Outlives the registration sync, whose downloader asks it.
    std::unique_ptr<ControllerCloudRoster> cloudRoster;
    std::unique_ptr<Synchronize> synchronize;
    std::unique_ptr<ReportsHost> reports;
    std::unique_ptr<UploadSessionDataHost> uploadSessionData;
    std::unique_ptr<SyncLMSHost> syncLMS;
    // Deleted by the machine's final state on quit, else here.
    QPointer<RollCallWindowHost> rollCallWindow;
    std::unique_ptr<EventBeaconStarter> beaconStarter;
    std::unique_ptr<RollCallBeacon> rollCallBeacon;
    std::unique_ptr<LCDScreenMessage> lcd;
    std::unique_ptr<SignalsTriggerActions> wiring;
    std::unique_ptr<PresentationPaging> paging;
    std::unique_ptr<HigherStates> higherStates;
    std::unique_ptr<StateMachine> stateMachine;

    // The demographic question on show while it is polled.
    std::unique_ptr<QuestionViewerHost> questionViewer;
};
