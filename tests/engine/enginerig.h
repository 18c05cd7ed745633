// The whole voting engine on an emulated base station: the station library
// over the emulator, the voting API with its five threads, the base-station
// vote source and the Qt bridges, in a working folder of its own.
#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "engine/device/settingsapi.h"
#include "engine/qt/ballotixhid.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/reports/ballotixapi.h"
#include "engine/vote/votesession.h"
#include "stationfixture.h"
#include "votetestsupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class EngineRig
{
public:
    // The instructor remote is 11 22 33 with its check byte.
    static constexpr const char *instructorId = "11223300";
    static RemoteId instructorRemote() { return {0x11, 0x22, 0x33}; }

    // fastStation: the station library's test-sized pauses; false keeps the
    // station's own timing.
    explicit EngineRig(bool plugStation = true, bool sppOneMcQuestion = false, bool fastStation = true)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        QDir().mkpath(QStringLiteral("Resources"));
        EngineTestFolder::writeGlobalConfig(sppOneMcQuestion);
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());

        const ballotix_timing timing = fastTiming();
        ballotix_timing_set(fastStation ? &timing : nullptr);
        if (plugStation)
            device = emulator.plug();

        settingsAPI.setFrequenciesInit('B', 'C');
        settingsAPI.setInstructorRemoteIdInit(instructorId);
        settingsAPI.setWelcomeMessageScreenInit("Ballotix System", "    USB Base    ");
        api = std::make_unique<BallotixAPI>(&bridge, &settingsAPI, settings.get());
        source = std::make_unique<BallotixHID>(api.get(), &bridge, &bridge, nullptr);
    }

    ~EngineRig()
    {
        shutDown();
        ballotix_timing_set(nullptr);
        QDir::setCurrent(previousFolder);
    }

    // Ends the engine: threads joined, station closed.
    void shutDown()
    {
        source.reset();
        api.reset();
    }

    std::unique_ptr<VoteSession> makeSession(IVoteConstants::VoteMode mode, unsigned id = 1)
    {
        auto session =
            std::make_unique<VoteSession>(id, mode, false, false, id, &voteEvents, settings.get(), &stack);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    QTemporaryDir folder;
    LockFolder locks;
    QString previousFolder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    StationEmulator emulator;
    std::shared_ptr<EmulatedStation> device;
    BaseManagementEventsQt bridge;
    VoteEventsQt voteEvents;
    TestVoteSessionStack stack;
    SettingsAPI settingsAPI;
    std::unique_ptr<BallotixAPI> api;
    std::unique_ptr<BallotixHID> source;
};

// Sends one vote per (remote, key), several records a report, with running
// report and vote sequence numbers as the station numbers them.
class VoteSender
{
public:
    explicit VoteSender(std::shared_ptr<EmulatedStation> device) : device(std::move(device)) {}

    void send(const std::vector<std::pair<RemoteId, char>> &votes, int perReport = 10)
    {
        for (size_t i = 0; i < votes.size(); i += perReport) {
            VoteReport report(++reportSeq);
            for (size_t j = i; j < votes.size() && j < i + perReport; ++j)
                report.choice(votes[j].first, votes[j].second, ++voteSeq);
            device->sendVotes(report);
        }
    }

private:
    std::shared_ptr<EmulatedStation> device;
    uint8_t reportSeq = 0;
    uint8_t voteSeq = 0;
};

// Counts a signal emitted on the engine's threads as the GUI thread gets it:
// queued, like every receiver of the bridges. (QSignalSpy records on the
// emitting thread.)
class QueuedCounter : public QObject
{
public:
    template <typename Sender, typename Signal> QueuedCounter(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, this, [this] {
            ++received;
            if (loop)
                loop->quit();
        });
    }
    int count() const { return received; }
    // True when one more arrived within `ms`.
    bool wait(int ms = 5000)
    {
        const int before = received;
        QEventLoop local;
        loop = &local;
        QTimer::singleShot(ms, &local, &QEventLoop::quit);
        local.exec();
        loop = nullptr;
        return received > before;
    }

private:
    int received = 0;
    QEventLoop *loop = nullptr;
};

// Starts the source's connection loop and waits until the station is open.
inline bool runUntilOpen(EngineRig &rig, int timeoutMs = 10000)
{
    QueuedCounter open(&rig.bridge, &BaseManagementQtSignals::baseIsOpenSignal);
    rig.source->run();
    return open.wait(timeoutMs);
}

inline RemoteId studentRemote(int n)
{
    return {0x40, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)};
}

inline QString remoteText(const RemoteId &id)
{
    return QString::asprintf("%02X%02X%02X%02X", id[0], id[1], id[2], id[0] ^ id[1] ^ id[2]);
}
