#pragma once

#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/lcd/lcdscreenmessage.h"
#include "polling/screenshot/screenshot.h"
#include "polling/statemachine/statemachine.h"
#include "polling/states/basestates.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/stateservices.h"
#include "polling/states/windowstates.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/stylewhite.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "polling/toolbarfixture.h"
#include "polling/votetimer/votetimer.h"
#include "polling/warning/iregisteredstudents.h"
#include "polling/warning/multipleclickerswarning.h"
#include "polling/warning/statemultipleclickerswarningshown.h"
#include "polling/wiring/isendkeys.h"
#include "sessions/demographicsrun.h"
#include "sessions/meetingfixture.h"
#include "support/testvotesource.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// The start window as the machine sees it: its properties, its four actions
// and the instructor's answers it signals.
class StartWindowDouble : public QWidget, public IStartWindow
{
    Q_OBJECT
    Q_PROPERTY(unsigned scanStatus MEMBER scanStatus)
    Q_PROPERTY(bool settingsEnabled MEMBER settingsEnabled)
public:
    unsigned scanStatus = 99;
    bool settingsEnabled = false;
    int aboutShown = 0;
    QAction startSession{QStringLiteral("Start Session")};
    QAction openGradebook{QStringLiteral("Open gradebook")};
    QAction startSelfPaced{QStringLiteral("Start Self-Paced Session")};

    QWidget *window() override { return this; }
    bool isZuCourseEnabled() override { return false; }
    bool isNimbCourseEnabled() override { return false; }
    void updateNimbEnabledIndicator(bool) override {}
    void disableShowChartAction() override {}
    QAction *getAction(int index) override
    {
        QAction *all[] = {&startSession, nullptr, &openGradebook, &startSelfPaced};
        return index >= 0 && index < 4 ? all[index] : nullptr;
    }

signals:
    void riskAccepted();
    void riskRefused();
    void clearChartRequest();
    void showInstructorRegistration();

public slots:
    void aboutApplication() { ++aboutShown; }
};

// The settings dialog: its properties and how often it was opened.
class SettingsDialogDouble : public QObject, public ISettingsDialog
{
    Q_OBJECT
    Q_PROPERTY(unsigned scanStatus MEMBER scanStatus)
    Q_PROPERTY(unsigned mode MEMBER mode)
public:
    unsigned scanStatus = 99;
    unsigned mode = 99;
    int shown = 0;
    QChar getSelectedFrequency(int n) override { return n == 1 ? QLatin1Char('B') : QLatin1Char('C'); }
    void updateLMSModel() override {}

public slots:
    void displaySettingsWindow() override { ++shown; }
};

// The language picker with a stored language: shown, it closes at once.
class LanguageDouble : public QWidget
{
    Q_OBJECT
public:
    void setVisible(bool visible) override
    {
        QWidget::setVisible(false);
        if (visible)
            emit closed();
    }

signals:
    void closed();
};

// Notes at every rewrite of the session file how many questions the
// processor held then.
class CountingExporter : public IVoteSessionStackExporter
{
public:
    struct Call
    {
        bool toolbarExit;
        int storedQuestions;
    };
    QString exportData(extensions, bool toolbarExit, QString) override
    {
        calls.append({toolbarExit, process ? process->questionOrder.size() : -1});
        return QString();
    }
    VoteSessionStackProcess *process = nullptr;
    QList<Call> calls;
};

// A course without registrations or roster: the warning finds nothing.
class NoStudents : public IRemoteIDRegistrations, public IRosterSource
{
public:
    void clear() override {}
    void loadRegisteredStudents(const QString &) override {}
    void addRosterStudent(const QString &, const QString &, const QString &) override {}
    bool getRemoteIDsOfStudent(const QString &, QStringList *) override { return false; }
    QList<RosterStudent> rosterStudents(const QString &, unsigned) override { return {}; }
};

// Signals of the machine often come inside the call that triggered them.
inline bool waitFor(QSignalSpy &spy, int ms = 5000)
{
    return spy.count() > 0 || spy.wait(ms);
}

// The application's state machine over a test vote source (a base station)
// in a course folder of its own, with real polling parts and doubles of the
// windows of later subsystems.
struct MachineRig : MeetingFixture
{
    explicit MachineRig(IHigherStates *higher = nullptr)
    {
        settings->setSessionName(QStringLiteral("L2403141005"));
        settings->setFreqAlert(4);
        settings->setTimer(0);
        settings->setBaseFirmwareVersion(1300);
        QDir().mkpath(coursePath + QStringLiteral("/Images"));
        source.firmware = 1300;
        timer.setSettings(settings.get());
        timer.retrieveSettings();
        toolbar = std::make_unique<BallotixLite>(qApp, stack.get(), parameters, settings.get(), &demographics,
                                                 &demographicsRun, &actions, &timer, source.bridge, &style);
        controller =
            std::make_unique<Controller>(settings.get(), stack.get(), parameters, nullptr, nullptr, &actions);
        controller->addBaseInterface(&source);
        stack->setProcess(&process);
        exporter.process = &process;
        process.setExporter(&exporter);
        lcd = std::make_unique<LCDScreenMessage>(settings.get(), controller.get(), stack.get(), &timer);
        screenshot = std::make_unique<Screenshot>(settings.get(), stack.get());
        alert = std::make_unique<FreqAlertMessage>(settings.get());
        warning = std::make_unique<MultipleClickersWarning>(settings.get(), &students, &students);

        parts.actions = &actions;
        parts.toolbar = toolbar.get();
        parts.controller = controller.get();
        parts.lcd = lcd.get();
        parts.baseEvents = source.bridge;
        parts.voteEvents = &events;
        parts.timer = &timer;
        parts.freqAlert = alert.get();
        parts.settingsWidget = &settingsDialog;
        parts.settingsDialog = &settingsDialog;
        parts.settings = settings.get();
        parts.demographics = &demographics;
        parts.selectLanguage = &language;
        parts.mainWindow = &startWindow;
        parts.startWindow = &startWindow;
        parts.startWindowActions = {&startWindow.startSession, nullptr, &startWindow.openGradebook,
                                    &startWindow.startSelfPaced};
        parts.warning = warning.get();
        parts.sendKeys = &keys;
        parts.stack = stack.get();
        parts.exporter = &exporter;
        parts.process = &process;
        parts.screenshot = screenshot.get();
        parts.higherStates = higher;
    }

    ~MachineRig()
    {
        machine.reset();
        screenshot->waitForWrites();
    }

    // Builds and starts the machine; true once it runs in the start window.
    bool start()
    {
        machine = std::make_unique<StateMachine>(parts);
        if (!machine->isBuilt())
            return false;
        // The machine's end quits the application: not the test's.
        QObject::disconnect(&machine->machine, &QStateMachine::finished, qApp, nullptr);
        QSignalSpy entered(machine->stateMainWinShown, &QState::entered);
        return waitFor(entered);
    }

    bool in(QAbstractState *state) const { return machine->machine.configuration().contains(state); }

    // The base found and connected; true once the base region is idle.
    bool connectBase()
    {
        QSignalSpy idle(machine->stateIdle, &QState::entered);
        emit source.bridge->baseOpeningSignal();
        emit source.bridge->baseIsOpenSignal();
        return waitFor(idle);
    }

    // Start Session with free frequencies, until the toolbar is shown.
    bool openClass()
    {
        QSignalSpy listening(machine->stateListenBase, &QState::entered);
        QSignalSpy shown(machine->stateToolBarShown, &QState::entered);
        startWindow.startSession.trigger();
        if (!waitFor(listening))
            return false;
        emit source.bridge->frequenciesAreFreeSignal();
        return waitFor(shown);
    }

    bool startQuestion()
    {
        QSignalSpy polling(machine->statePollingVotes, &QState::entered);
        actions.actions[0]->trigger();
        return waitFor(polling);
    }

    // Stop, and the engine's finish, until the question has ended.
    bool stopQuestion()
    {
        // Start & Stop is locked for a moment after a start.
        if (!QTest::qWaitFor([this] { return actions.actions[0]->isEnabled(); }, 5000))
            return false;
        QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
        actions.actions[0]->trigger();
        return waitFor(ended);
    }

    QStringList log;
    TestVoteSource source{0, &log};
    ActionList actions{variables.get()};
    StyleWhite style;
    SessionsParameters *parameters = new SessionsParameters; // owned by the Controller
    VoteTimer timer{0, 20};
    StoredDemographics demographics;
    DemographicsRun demographicsRun;
    std::unique_ptr<BallotixLite> toolbar;
    std::unique_ptr<Controller> controller;
    VoteSessionStackProcess process{stack.get()};
    CountingExporter exporter;
    std::unique_ptr<LCDScreenMessage> lcd;
    std::unique_ptr<Screenshot> screenshot;
    std::unique_ptr<FreqAlertMessage> alert;
    NoStudents students;
    std::unique_ptr<MultipleClickersWarning> warning;
    StartWindowDouble startWindow;
    SettingsDialogDouble settingsDialog;
    LanguageDouble language;
    ISendKeys keys;
    StateMachineParts parts;
    std::unique_ptr<StateMachine> machine;
};
