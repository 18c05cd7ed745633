#pragma once

// The update dialog, the download manager and an install engine that only
// records, in the application's state machine: the start-window state and
// the updater state, left by the dialog's two actions.

#include "core/ballotixvariables.h"
#include "polling/actionlist.h"
#include "polling/machinerig.h"
#include "support/updatepeer.h"
#include "updater/iupdater.h"
#include "updater/stateupdater.h"
#include "updater/updatedownloadmanager.h"
#include "updater/updatergui.h"
#include "updater/winupdatedownloadmanager.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The engine with its steps replaced by a record of what it was handed.
class RecordingUpdater : public IUpdater
{
public:
    using IUpdater::IUpdater;
    bool isTabulonRunning() override { return false; }
    void run() override
    {
        ++runs;
        QFile package(getWorkingDir().absoluteFilePath(getPackageFileName()));
        ranOn = package.open(QIODevice::ReadOnly) ? package.readAll() : QByteArray();
    }
    void postInstallation() override
    {
        ++cleanUps;
        IUpdater::postInstallation();
    }
    int runs = 0;
    int cleanUps = 0;
    QByteArray ranOn;
};

// The updater state as start-up makes it; the machine's own stand-ins for
// the states of the other subsystems.
class UpdaterStates : public IHigherStates
{
public:
    QState *createChartShown(QState *) override { return nullptr; }
    QState *createSomeFreq(QState *) override { return nullptr; }
    QState *createRollCall(QState *) override { return nullptr; }
    QState *createMainWinShown(QState *) override { return nullptr; }
    QState *createUpdater(QState *parent) override
    {
        created = new StateUpdater(gui, startWindow, variables, server, updatesSwitch, parent);
        return created;
    }
    QState *createGradebookWinShown(QState *) override { return nullptr; }

    UpdaterGUI *gui = nullptr;
    class MainWindow *startWindow = nullptr;
    BallotixVariables *variables = nullptr;
    StateUpdater::Server server;
    bool updatesSwitch = true;
    StateUpdater *created = nullptr;
};

class UpdateRig
{
public:
    // A null start window: every check is the instructor's. The engine works
    // in the folder current at construction.
    UpdateRig(UpdatePeer &peer, bool withTool, class MainWindow *startWindow = nullptr,
              const QString &publicKey = QString(), bool updatesSwitch = true, bool trustTestCa = true)
        : actions(&variables), updater(&actions, &variables)
    {
        if (withTool) {
            auto *win = new WinUpdateDownloadManager(&updater, &variables);
            win->setUpdateHost(peer.host());
            manager.reset(win);
        } else {
            manager = std::make_unique<UpdateDownloadManager>(&updater, &variables);
        }
        // Without the test CA only the system's authorities count.
        const QSslConfiguration tls =
            trustTestCa ? peer.clientTls() : QSslConfiguration::defaultConfiguration();
        manager->setSslConfiguration(tls);
        gui = std::make_unique<UpdaterGUI>(&updater, manager.get(), &variables);
        variables.freeSpaceKB = 10'000'000;
        states.gui = gui.get();
        states.startWindow = startWindow;
        states.variables = &variables;
        states.server.host = peer.host();
        states.server.publicKey = publicKey.isNull() ? peer.publicKeyBase64() : publicKey;
        states.server.tls = tls;
        states.updatesSwitch = updatesSwitch;

        machine = std::make_unique<MachineRig>(&states);
        machine->parts.startWindowActions[1] = &check;
        machine->parts.updaterGUI = gui.get();
        machine->parts.updaterActions = {gui->getAction(UpdaterGUI::update),
                                         gui->getAction(UpdaterGUI::cancelUpdate)};
        started = machine->start();
        start = machine->machine ? machine->machine->stateMainWinShown : nullptr;
        state = states.created;
    }
    ~UpdateRig()
    {
        machine.reset();
        gui->hide();
    }

    bool inStart() const { return start && machine->in(start); }
    bool inUpdater() const { return state && machine->in(state); }
    // Enters the updater state as the start window's action 1 does.
    bool enter()
    {
        if (!started || !QTest::qWaitFor([this] { return inStart(); }, 5000))
            return false;
        check.trigger();
        return QTest::qWaitFor([this] { return inUpdater(); }, 5000);
    }

    BallotixVariables variables;
    ActionList actions;
    RecordingUpdater updater;
    std::unique_ptr<UpdateDownloadManager> manager;
    std::unique_ptr<UpdaterGUI> gui;
    QAction check{QStringLiteral("Check for Update")};
    UpdaterStates states;
    std::unique_ptr<MachineRig> machine;
    bool started = false;
    QState *start = nullptr;
    StateUpdater *state = nullptr;
};
