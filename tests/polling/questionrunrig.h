/*
 * Assembles a question run that tests can drive: a toolbar, a Controller, a vote timer and the
 * polling helpers are built over a test vote source and put under a QStateMachine. The constructor
 * wires these objects first and builds the machine last, because the states take plain pointers to
 * them. A test calls start() before openClassSession() or startQuestion(), and each of the three
 * returns whether the expected state was reached. The outcome can then be read from the recorded
 * keys, the export snapshots and the state pointers.
 */
#pragma once

#include "engine/qt/errresp.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/lcd/lcdscreenmessage.h"
#include "polling/screenshot/screenshot.h"
#include "polling/states/basestates.h"
#include "polling/states/pollingflags.h"
#include "polling/states/questionend.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/stateservices.h"
#include "polling/states/windowstates.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/stylewhite.h"
#include "polling/toolbarfixture.h"
#include "polling/votetimer/votetimer.h"
#include "polling/wiring/isendkeys.h"
#include "polling/wiring/presentationpaging.h"
#include "polling/wiring/signalstriggeractions.h"
#include "sessions/demographicsrun.h"
#include "sessions/meetingfixture.h"
#include "sessions/votesessionstackexporter.h"
#include "support/testvotesource.h"

#include <QAction>
#include <QApplication>
#include <QSignalTransition>
#include <QStateMachine>

#include <functional>
#include <memory>

// A key layer that records what would have been typed.
class RecordingKeys : public ISendKeys
{
    Q_OBJECT
public:
    QStringList keys;

public slots:
    void sendLeft() override { keys << QStringLiteral("Left"); }
    void sendRight() override { keys << QStringLiteral("Right"); }
    void sendPageUp() override { keys << QStringLiteral("PgUp"); }
    void sendPageDown() override { keys << QStringLiteral("PgDown"); }
};

// Notes at every rewrite of the session file what the processor held then:
// the file is written from exactly that.
class SnapshotExporter : public IVoteSessionStackExporter
{
public:
    // One snapshot per export call. storedQuestions is -1 when no process is attached, which keeps
    // that case apart from 0, a process without a question yet; selfPaced reads false without a
    // process.
    struct Call
    {
        bool toolbarExit;
        int storedQuestions;
        bool selfPaced;
    };
    QString exportData(extensions, bool toolbarExit, QString) override
    {
        calls.append(
            {toolbarExit, process ? process->questionOrder.size() : -1, process && process->selfPaced});
        return QString();
    }
    VoteSessionStackProcess *process = nullptr;
    QList<Call> calls;
};

// The parts of a question run as start-up builds them, over a test vote
// source (a base station), in a course folder of its own, and a state
// machine laid out like the application's: three parallel regions (windows,
// base and polling, the E key) and a final state.
struct QuestionRunRig : MeetingFixture
{
    // What makes the self-paced results window the polling state resets,
    // once the Controller exists; the rig deletes the window.
    using SppWindowMaker = std::function<ISppProgressWindow *(QuestionRunRig &)>;

    // realExporter: the session exporter writes the course's session file.
    explicit QuestionRunRig(bool realExporter = false, const SppWindowMaker &makeSppWindow = {})
    {
        if (realExporter)
            sessionExporter =
                std::make_unique<VoteSessionStackExporter>(stack.get(), &process, settings.get());
        QDir().mkpath(coursePath + QStringLiteral("/Images"));
        settings->setSessionName(QStringLiteral("L2403141005"));
        settings->setFreqAlert(4);
        settings->setTimer(0);
        timer.setSettings(settings.get());
        timer.retrieveSettings();
        toolbar = std::make_unique<BallotixLite>(qApp, stack.get(), parameters, settings.get(), &demographics,
                                                 &demographicsRun, &actions, &timer, source.bridge, &style);
        controller =
            std::make_unique<Controller>(settings.get(), stack.get(), parameters, nullptr, nullptr, &actions);
        controller->addBaseInterface(&source);
        exporter.process = &process;
        process.setExporter(fileExporter());
        stack->setProcess(&process);
        lcd = std::make_unique<LCDScreenMessage>(settings.get(), controller.get(), stack.get(), &timer);
        screenshot = std::make_unique<Screenshot>(settings.get(), stack.get());
        alert = std::make_unique<FreqAlertMessage>(settings.get());
        end = std::make_unique<QuestionEnd>(controller.get(), stack.get(), &process, &timer, toolbar.get());
        wiring = std::make_unique<SignalsTriggerActions>(&actions, source.bridge, &events, &timer, nullptr,
                                                         nullptr);
        paging = std::make_unique<PresentationPaging>(&actions, &keys, controller.get());
        QObject::connect(actions.actions[7], &QAction::triggered, &timer, qOverload<>(&VoteTimer::add));
        // The maker gets the rig itself, so it runs after the Controller and the other helpers
        // exist, and before buildMachine(), which passes the window pointer to the polling state's
        // constructor.
        if (makeSppWindow)
            sppWindow = makeSppWindow(*this);
        buildMachine();
    }

    // This body runs before the members and the base fixture are destroyed, so the wait for
    // screenshot writes ends while the Screenshot object and the fixture beneath it still exist.
    // The window is deleted through its QObject, as the rig holds it as an interface.
    ~QuestionRunRig()
    {
        machine.stop();
        screenshot->waitForWrites();
        if (sppWindow)
            delete sppWindow->windowObject();
    }

    void buildMachine()
    {
        // Parallel, so all three regions are active at once: losing the base station in one region
        // does not by itself leave the window state of another.
        auto *root = new QState(QState::ParallelStates, &machine);
        machine.setInitialState(root);

        auto *windows = new QState(root);
        startWindow = new QState(windows);
        toolbarShown = new StateToolBarShown(settings.get(), controller.get(), stack.get(), &process,
                                             &exporter, screenshot.get(), nullptr, nullptr, nullptr,
                                             toolbar.get(), nullptr, windows);
        toolbarShown->setQuestionEnd(end.get());
        windows->setInitialState(startWindow);
        startWindow->addTransition(&openClass, &QAction::triggered, toolbarShown);
        toolbarShown->addTransition(actions.actions[17], &QAction::triggered, startWindow);

        auto *base = new QState(root);
        // idle, the frequency alert, polling and stopped are nested in one parent, so a single
        // transition on that parent covers a disconnect in each of them.
        auto *connected = new QState(base);
        searching = new StateSearchingBase(toolbar.get(), base);
        idle = new QState(connected);
        frequencyAlert =
            new StateFrequencyAlert(controller.get(), settings.get(), alert.get(), toolbar.get(), connected);
        polling =
            new StatePollingVotes(controller.get(), lcd.get(), toolbar.get(), screenshot.get(), nullptr,
                                  &timer, &actions, nullptr, sppWindow, alert.get(), nullptr, connected);
        polling->setQuestionEnd(end.get());
        stopped = new StatePollingStopped(controller.get(), lcd.get(), toolbar.get(), settings.get(),
                                          screenshot.get(), nullptr, &process, &timer, nullptr, connected);
        stopped->setQuestionEnd(end.get());
        base->setInitialState(connected);
        connected->setInitialState(idle);
        // Action 0 has a transition here from idle alone, so a second trigger during polling does
        // not itself change the state. The machine leaves polling when the polling state emits
        // on_receivedStopPolling, and leaves stopped when voteStoppedSignal arrives.
        idle->addTransition(actions.actions[0], &QAction::triggered, frequencyAlert);
        frequencyAlert->addTransition(frequencyAlert, &StateFrequencyAlert::transition, polling);
        polling->addTransition(polling, &StatePollingVotes::on_receivedStopPolling, stopped);
        stopped->addTransition(&events, &VoteEventsQtSignals::voteStoppedSignal, idle);
        connected->addTransition(controller.get(), &Controller::oneBaseDisconnected, searching);
        // Reconnecting enters the parent's initial state: a question cut off while polling comes
        // back to idle, not to polling.
        searching->addTransition(controller.get(), &Controller::oneBaseConnected, connected);

        // Built after the base region, since its transitions listen to the entered signals of
        // polling and stopped. The region starts in addSeconds, goes to selectAnswer when stopped
        // is entered, and returns to addSeconds when the next polling begins.
        auto *eKey = new QState(root);
        addSeconds = new StateEKeyAddSecondsToTimer(source.bridge, actions.actions[7], eKey);
        selectAnswer = new StateEKeySelectAnswer(source.bridge, actions.actions[10], eKey);
        eKey->setInitialState(addSeconds);
        selectAnswer->addTransition(polling, &QState::entered, addSeconds);
        auto *onStopped = new QSignalTransition(stopped, &QState::entered);
        onStopped->setTargetState(selectAnswer);
        addSeconds->setTransitions(onStopped, nullptr);

        // Built without a parent; addState() gives it to the machine. The transition starts at the
        // parallel root, so action 13 leaves all three regions together, whatever state each is
        // in.
        finalState = new StateFinal(controller.get(), toolbar.get(), nullptr);
        finalState->setQuestionEnd(end.get());
        machine.addState(finalState);
        root->addTransition(actions.actions[13], &QAction::triggered, finalState);
    }

    // Starts the machine with the station connected.
    bool start()
    {
        QSignalSpy started(&machine, &QStateMachine::started);
        machine.start();
        if (!started.wait(5000))
            return false;
        emit source.bridge->baseIsOpenSignal();
        return controller->getStationState() == Controller::Connected;
    }

    // The count is tested before waiting because wait() reports just new emissions: if the state
    // was already entered during trigger(), waiting alone would time out after 5 seconds and
    // return false.
    bool openClassSession()
    {
        QSignalSpy entered(toolbarShown, &QState::entered);
        openClass.trigger();
        return entered.count() > 0 || entered.wait(5000);
    }

    // Action 0 from idle, until polling runs.
    bool startQuestion()
    {
        // Watches the state behind the frequency alert, so true means that the alert was passed as
        // well. If idle is not the current state, action 0 has no transition in this machine and
        // the call returns false after the timeout.
        QSignalSpy entered(polling, &QState::entered);
        actions.actions[0]->trigger();
        return entered.count() > 0 || entered.wait(5000);
    }

    // The cast gives both branches of the conditional the same interface type. The recorder is the
    // fallback, and it is also what the toolbar window state receives in either mode.
    IVoteSessionStackExporter *fileExporter()
    {
        return sessionExporter ? static_cast<IVoteSessionStackExporter *>(sessionExporter.get()) : &exporter;
    }

    QString imagesPath(const QString &name) const { return coursePath + QStringLiteral("/Images/") + name; }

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
    SnapshotExporter exporter;
    std::unique_ptr<VoteSessionStackExporter> sessionExporter;
    std::unique_ptr<LCDScreenMessage> lcd;
    std::unique_ptr<Screenshot> screenshot;
    std::unique_ptr<FreqAlertMessage> alert;
    std::unique_ptr<QuestionEnd> end;
    RecordingKeys keys;
    std::unique_ptr<SignalsTriggerActions> wiring;
    std::unique_ptr<PresentationPaging> paging;
    ISppProgressWindow *sppWindow = nullptr;
    QAction openClass{QStringLiteral("open class")};

    // Declared after the objects that the states point to, so it is destroyed before them and
    // takes its states along.
    QStateMachine machine;
    QState *startWindow = nullptr;
    StateToolBarShown *toolbarShown = nullptr;
    StateSearchingBase *searching = nullptr;
    QState *idle = nullptr;
    StateFrequencyAlert *frequencyAlert = nullptr;
    StatePollingVotes *polling = nullptr;
    StatePollingStopped *stopped = nullptr;
    StateEKeyAddSecondsToTimer *addSeconds = nullptr;
    StateEKeySelectAnswer *selectAnswer = nullptr;
    StateFinal *finalState = nullptr;
};
