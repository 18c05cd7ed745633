// The engine's device layer over an emulated base station: the station
// library, HIDHIDAPI, the output-report writer on its own thread, the command
// table and the station protocol, wired as the voting API wires them, in a
// working folder of the test's own.
#pragma once

#include "engine/device/deviceidhid.h"
#include "engine/device/hidhidapi.h"
#include "engine/device/protocolballotix.h"
#include "engine/device/settingsapi.h"
#include "engine/device/sleeperboost.h"
#include "engine/device/specificationcollectionballotix1479f03rev7.h"
#include "engine/device/writerbaseloop.h"
#include "stationfixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/thread/thread.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

Q_DECLARE_METATYPE(std::vector<uint8_t>)
using FirmwareRevision = std::array<uint8_t, 4>;
Q_DECLARE_METATYPE(FirmwareRevision)

// A temporary working folder with a global configuration file, and the
// station lock files in a folder of their own.
class EngineFolder
{
public:
    explicit EngineFolder(const QByteArray &globalConfigBody = QByteArray())
    {
        writeGlobalConfig(globalConfigBody);
    }

    static void writeGlobalConfig(const QByteArray &body) { WorkingFolder::writeGlobalConfig(body); }
    static QByteArray sppOneMcQuestion(bool on) { return WorkingFolder::sppOneMcQuestion(on); }
    QString errorLog() const
    {
        return QString::fromUtf8(TestFiles::readAll(folder_.filePath("errorlog.txt")));
    }

private:
    WorkingFolder folder_;
    LockFolder locks_;
};

// The sleeper with a hook run before each 40 ms pause: lets a test act at a
// known point of the writer's work.
class HookedSleeper : public SleeperBoost
{
public:
    void sleepShort() override
    {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(mutex);
            hook = onShortSleep;
            ++shortSleeps;
        }
        if (hook)
            hook();
        SleeperBoost::sleepShort();
    }
    void setHook(std::function<void()> hook)
    {
        std::lock_guard<std::mutex> lock(mutex);
        onShortSleep = std::move(hook);
    }
    int shortSleepCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shortSleeps;
    }

private:
    std::mutex mutex;
    std::function<void()> onShortSleep;
    int shortSleeps = 0;
};

// Runs the writer's loop on a thread of its own until destroyed.
class WriterThread
{
public:
    explicit WriterThread(WriterBaseLoop *writer) : thread_([writer] { writer->writerLoop(); }) {}
    ~WriterThread()
    {
        thread_.interrupt();
        thread_.join();
    }

private:
    boost::thread thread_;
};

inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QTest::qWait(2);
    }
    return true;
}

// The bytes of the host's writes whose command byte is `command`.
inline std::vector<WireRecord> writesOf(const std::shared_ptr<EmulatedStation> &device, uint8_t command)
{
    std::vector<WireRecord> out;
    for (const WireRecord &r : device->wireLog()) {
        if (r.command() == command)
            out.push_back(r);
    }
    return out;
}

// The 65 bytes written for a table command: report ID, type 1, the code and
// the payload, then zeros.
inline std::vector<uint8_t> tableReport(uint8_t code, const std::vector<uint8_t> &payload = {})
{
    std::vector<uint8_t> out(65, 0);
    out[1] = 0x01;
    out[2] = code;
    std::copy(payload.begin(), payload.end(), out.begin() + 3);
    return out;
}

inline QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// The real device layer; a test can make it report another station type.
class TestHIDHIDAPI : public HIDHIDAPI
{
public:
    using HIDHIDAPI::HIDHIDAPI;
    void forceStationType(uint32_t type) { stationType.store(type); }
};

class EngineDeviceFixture
{
public:
    explicit EngineDeviceFixture(const QByteArray &globalConfigBody = QByteArray(), bool plugStation = true)
        : folder(globalConfigBody), station(fastTiming())
    {
        if (!plugStation) {
            station.emulator.unplug(station.device);
            station.device.reset();
        }
        writerThread = std::make_unique<WriterThread>(&writer);
    }
    ~EngineDeviceFixture()
    {
        writerThread.reset();
        hid.ballotixBaseClose();
    }

    std::shared_ptr<EmulatedStation> &device() { return station.device; }

    // Finds and opens the station as the connection loop does; forgets the
    // opening's writes.
    bool openStation()
    {
        bool found = false;
        if (!hid.isDeviceConnected(found) || !found || !hid.ballotixBaseOpen())
            return false;
        if (station.device)
            station.device->clearWireLog();
        return true;
    }

    // Queues a marker command and waits until it is written: whatever the
    // writer had queued before is on the wire by then. Returns the host's
    // writes before the marker and forgets the wire log.
    std::vector<WireRecord> flushWriter()
    {
        const uint64_t before = writer.getWrittenReports();
        IUSBSpecifications *marker = table.Command(1, markerCode);
        if (!marker || !marker->sendWithoutPayload())
            return {};
        std::vector<WireRecord> out;
        waitFor(
            [&] { return writer.getWrittenReports() > before && !writesOf(device(), markerCode).empty(); });
        for (const WireRecord &r : device()->wireLog()) {
            if (r.command() == markerCode)
                break;
            out.push_back(r);
        }
        device()->clearWireLog();
        return out;
    }

    static constexpr uint8_t markerCode = 37; // in the table, sent by nothing

    EngineFolder folder;
    StationFixture station; // the emulator; it outlives the device layer
    DeviceIDHID deviceID{0x1881, 0x0150};
    TestHIDHIDAPI hid{&deviceID};
    HookedSleeper sleeper;
    WriterBaseLoop writer{&hid, &sleeper, 64};
    SpecificationCollectionBallotix1479F03Rev7 table{&hid, &writer};
    SettingsAPI settings;
    ProtocolBallotix protocol{&sleeper, &table, &settings};

private:
    std::unique_ptr<WriterThread> writerThread;
};
