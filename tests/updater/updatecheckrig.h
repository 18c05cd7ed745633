#pragma once

// The update dialog, the download manager and an install engine that only
// records, driven by a small machine of a start-window state and the updater
// state, as the application's machine moves between them.

#include "core/ballotixvariables.h"
#include "polling/actionlist.h"
#include "support/updatepeer.h"
#include "updater/iupdater.h"
#include "updater/stateupdater.h"
#include "updater/updatedownloadmanager.h"
#include "updater/updatergui.h"
#include "updater/winupdatedownloadmanager.h"

#include <QAction>
#include <QFile>
#include <QFinalState>
#include <QSignalSpy>
#include <QStateMachine>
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

class UpdateRig
{
public:
    // A null start window: every check is the instructor's.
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
        StateUpdater::Server server;
        server.host = peer.host();
        server.publicKey = publicKey.isNull() ? peer.publicKeyBase64() : publicKey;
        server.tls = tls;
        start = new QState(&machine);
        state = new StateUpdater(gui.get(), startWindow, &variables, server, updatesSwitch, &machine);
        start->addTransition(&check, &QAction::triggered, state);
        state->addTransition(gui->getAction(UpdaterGUI::cancelUpdate), &QAction::triggered, start);
        state->addTransition(gui->getAction(UpdaterGUI::update), &QAction::triggered, start);
        start->assignProperty(gui.get(), "visible", false);
        state->assignProperty(gui.get(), "visible", true);
        machine.setInitialState(start);
        machine.start();
    }
    ~UpdateRig()
    {
        machine.stop();
        gui->hide();
    }

    bool inStart() const { return machine.configuration().contains(start); }
    bool inUpdater() const { return machine.configuration().contains(state); }
    // Enters the updater state as the start window's action 1 does.
    bool enter()
    {
        if (!QTest::qWaitFor([this] { return inStart(); }, 5000))
            return false;
        check.trigger();
        return QTest::qWaitFor([this] { return inUpdater(); }, 5000);
    }

    BallotixVariables variables;
    ActionList actions;
    RecordingUpdater updater;
    std::unique_ptr<UpdateDownloadManager> manager;
    std::unique_ptr<UpdaterGUI> gui;
    QAction check;
    QStateMachine machine;
    QState *start = nullptr;
    StateUpdater *state = nullptr;
};
