#pragma once

#include <QList>
#include <QObject>
#include <QStateMachine>

#include <memory>

class ActionList;
class IEventBeaconStarter;
class IPollingToolbar;
class BallotixSettings;
class BallotixVariables;
class BaseManagementEventsQt;
class Controller;
class IChartState;
class IDemographicsSettings;
class IFrequencyAlert;
class ILCDScreenMessage;
class ILoanedRemotes;
class IQuestionViewer;
class IScreenshot;
class ISendKeys;
class ISettingsAPI;
class ISettingsDialog;
class ISppProgressWindow;
class IStartWindow;
class IVoteSessionStackExporter;
class QAbstractTransition;
class QAction;
class QApplication;
class QFinalState;
class QState;
class QWidget;
class QuestionEnd;
class StateCheckingBase;
class StateEKeyAddSecondsToTimer;
class StateEKeySelectAnswer;
class StateFinal;
class StateFrequencyAlert;
class StateListenBase;
class StatePollingStopped;
class StatePollingVotes;
class StateSearchingBase;
class StateConnectingBase;
class StateStandby;
class StateToolBarShown;
class StateMultipleClickersWarningShown;
class VoteEventsQtSignals;
class VoteSessionStack;
class VoteSessionStackProcess;
class VoteTimer;

// The states of the machine that live with later subsystems (charts, the
// start window, roll call, the updater, the gradebook). Start-up hands over
// an implementation; any of them may return null, and the machine then puts
// a plain state in its place.
class IHigherStates
{
public:
    virtual ~IHigherStates();
    // The returned state also implements IChartState and IChartWindows.
    virtual QState *createChartShown(QState *parent) = 0;
    virtual QState *createSomeFreq(QState *parent) = 0;
    virtual QState *createRollCall(QState *parent) = 0;
    virtual QState *createMainWinShown(QState *parent) = 0;
    virtual QState *createUpdater(QState *parent) = 0;
    virtual QState *createGradebookWinShown(QState *parent) = 0;
};

// The chart state's windows, dropped and rebuilt when a session is resumed.
class IChartWindows
{
public:
    virtual ~IChartWindows();
    virtual void clearCharts() = 0;
    virtual void createChartContainer() = 0;
};

// Everything the machine drives, in the order start-up builds it. Any
// pointer may be null except where the constructor says otherwise; a
// missing window's properties, transitions and slots are then left out.
struct StateMachineParts
{
    QApplication *application = nullptr;
    ActionList *actions = nullptr;
    IPollingToolbar *toolbar = nullptr;
    QObject *rollCallWindow = nullptr;
    Controller *controller = nullptr;
    ILCDScreenMessage *lcd = nullptr;
    BaseManagementEventsQt *baseEvents = nullptr;
    VoteEventsQtSignals *voteEvents = nullptr;
    VoteTimer *timer = nullptr;
    IFrequencyAlert *freqAlert = nullptr;
    // The loaned-remote dialog: properties and slots through the object,
    // calls of the states through the interface.
    QObject *loanClicker = nullptr;
    ILoanedRemotes *loanedRemotes = nullptr;
    QObject *settingsWidget = nullptr;
    ISettingsDialog *settingsDialog = nullptr;
    QObject *reports = nullptr;
    QObject *rosterImport = nullptr;
    QObject *unregisteredRemotes = nullptr;
    QObject *exportSessionData = nullptr;
    QObject *uploadSessionData = nullptr;
    QObject *synchronize = nullptr;
    QObject *syncLMS = nullptr;
    BallotixSettings *settings = nullptr;
    IDemographicsSettings *demographics = nullptr;
    ISettingsAPI *settingsAPI = nullptr;
    QObject *selectLanguage = nullptr;
    QWidget *mainWindow = nullptr;
    IStartWindow *startWindow = nullptr;
    // The start window's actions: 0 Start Session, 1 Check for Updates
    // (null while updates are off), 2 Open gradebook, 3 Start Self-Paced.
    QList<QAction *> startWindowActions;
    QObject *instructorRegistration = nullptr;
    // The duplicate-remote warning: properties, signals and the shown state.
    QObject *warning = nullptr;
    QObject *gradebookWindow = nullptr;
    ISendKeys *sendKeys = nullptr;
    VoteSessionStack *stack = nullptr;
    IVoteSessionStackExporter *exporter = nullptr;
    VoteSessionStackProcess *process = nullptr;
    IScreenshot *screenshot = nullptr;
    QObject *updaterGUI = nullptr;
    // The updater dialog's actions 0 and 1.
    QList<QAction *> updaterActions;
    ISppProgressWindow *sppProgress = nullptr;
    IQuestionViewer *questionViewer = nullptr;
    // Starts the beacons of the class meeting and its questions; none
    // while null.
    IEventBeaconStarter *beaconStarter = nullptr;
    BallotixVariables *variables = nullptr;
    IHigherStates *higherStates = nullptr;
};

// The application's one state machine: a parallel root with five regions
// (E key, chart, base and polling, windows, toolbar size) and a final state.
// It alone decides what may be done when; windows only trigger actions or
// emit the signals its transitions wait on. GUI thread only.
class StateMachine : public QObject
{
    Q_OBJECT
public:
    // Without the action list, the toolbar or the base events nothing is
    // built; otherwise the machine is built and started.
    explicit StateMachine(const StateMachineParts &parts, QObject *parent = nullptr);
    ~StateMachine() override;

    QStateMachine machine;

    QState *stateRoot = nullptr;
    QState *stateEKeyRegion = nullptr;
    StateEKeyAddSecondsToTimer *stateEKeyAddSecondsToTimer = nullptr;
    StateEKeySelectAnswer *stateEKeySelectAnswer = nullptr;
    QState *stateChartRegion = nullptr;
    QState *stateChartHidden = nullptr;
    QState *stateChartShown = nullptr;
    QState *stateBaseRegion = nullptr;
    StateSearchingBase *stateSearchingBase = nullptr;
    QState *stateBaseFound = nullptr;
    StateConnectingBase *stateConnectingBase = nullptr;
    QState *stateBaseConnected = nullptr;
    StateStandby *stateStandby = nullptr;
    QState *stateIdle = nullptr;
    StateCheckingBase *stateCheckingBase = nullptr;
    StateListenBase *stateListenBase = nullptr;
    QState *stateSomeFreq = nullptr;
    QState *stateFrequenciesOccupied = nullptr;
    QState *stateFrequenciesFree = nullptr;
    QState *stateQuestionEnded = nullptr;
    QState *stateRollCall = nullptr;
    StateFrequencyAlert *stateFrequencyAlert = nullptr;
    StatePollingVotes *statePollingVotes = nullptr;
    StatePollingStopped *statePollingStopped = nullptr;
    QState *stateWindowsRegion = nullptr;
    QState *stateLanguageShown = nullptr;
    QState *stateMainWinShown = nullptr;
    QState *stateRegistrationShown = nullptr;
    QState *stateUpdater = nullptr;
    StateToolBarShown *stateToolBarShown = nullptr;
    StateMultipleClickersWarningShown *stateMultipleClickersWarningShown = nullptr;
    QState *stateGradebookWinShown = nullptr;
    QState *stateToolbarSizeRegion = nullptr;
    QState *stateToolbarNormal = nullptr;
    QState *stateToolbarMinimized = nullptr;
    StateFinal *stateFinal = nullptr;

    // The targetless window and timer transitions of the root, by action ID.
    QList<QAbstractTransition *> actionTransitions;
    // Handed to the E-key state, which adds and removes them.
    QAbstractTransition *onPollingStoppedTransition = nullptr;
    QAbstractTransition *onChartShownTransition = nullptr;

    QuestionEnd *questionEnd() const { return end.get(); }
    bool isBuilt() const { return stateRoot != nullptr; }

public slots:
    void machinestarted();
    void clearChartSlot();

private:
    void buildStates();
    void assignProperties();
    void buildTransitions();
    void buildConnections();
    QAction *action(int id) const;
    QAction *startWindowAction(int index) const;
    // A targetless transition of the root whose firing calls the slot.
    void addActionSlot(int id, QObject *receiver, const char *slot);

    StateMachineParts parts;
    IChartState *chartState = nullptr;
    std::unique_ptr<QuestionEnd> end;
    bool rollCallAvailable = false;
};
