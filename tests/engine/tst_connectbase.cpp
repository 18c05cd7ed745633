// The connection loop and the device reader against a scripted station
// protocol: what they ask, in which order, and what they raise.
#include "engine/device/iprotocol.h"
#include "engine/device/sleeperboost.h"
#include "engine/reports/basedataevents.h"
#include "engine/reports/basemanagement.h"
#include "engine/reports/connectbase.h"
#include "engine/reports/devicereader.h"
#include "engine/reports/ibasemanagementevents.h"
#include "engine/reports/iinputreportsparser.h"
#include "engine/reports/irawdata.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Answers the presence test, the opening and the timed reads as scripted.
class ScriptedProtocol : public IProtocol
{
public:
    // Null collaborators suffice, since the scripted methods never touch a device.
    ScriptedProtocol() : IProtocol(nullptr, nullptr, nullptr) {}

    bool pingBasePlug() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Stores the time of each presence test, from which the search test measures the gaps.
        pings.push_back(std::chrono::steady_clock::now());
        return plugged;
    }
    bool openBase() override
    {
        // Counted before the result is known, so failed openings are included.
        ++openings;
        return opens.load();
    }
    bool readDeviceTimeOut(unsigned char *, int, BallotixEventData *event, bool *gotData, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++reads;
        // An empty script is a read without data: it succeeds unless failReads is set, and leaves
        // the event and gotData as the caller had them. A negative entry is consumed and fails the
        // read; any other becomes the type of a zeroed event.
        if (script.empty())
            return !failReads;
        const int type = script.front();
        script.pop_front();
        if (type < 0)
            return false;
        std::memset(event, 0, sizeof *event);
        event->type = uint32_t(type);
        *gotData = true;
        return true;
    }
    // With a batch size, hands out that many scripted events per read, up to
    // the next failing read; otherwise one at a time, as by default.
    int readDeviceEvents(BallotixEventData *events, int capacity, int timeoutMs) override
    {
        // Decided before the lock is taken, because the default version ends up in
        // readDeviceTimeOut, which locks the same non-recursive mutex.
        if (batch == 0)
            return IProtocol::readDeviceEvents(events, capacity, timeoutMs);
        std::lock_guard<std::mutex> lock(mutex);
        ++reads;
        capacities.push_back(capacity);
        int taken = 0;
        // Stops at the batch size, the caller's capacity, the end of the script or a negative
        // entry. With batch 3 and the script 130, 131, 4, 130, 132, -1 the calls return 3, then 2,
        // then -1.
        while (taken < std::min(capacity, batch) && !script.empty() && script.front() >= 0) {
            std::memset(&events[taken], 0, sizeof events[taken]);
            events[taken++].type = uint32_t(script.front());
            script.pop_front();
        }
        // With nothing taken, a script that isn't empty must start with a negative entry. It is
        // consumed only now, so events ahead of a failure are handed out first and the failure is
        // reported by the next call.
        if (taken == 0 && !script.empty()) {
            script.pop_front();
            return -1;
        }
        return taken;
    }
    // From here on the answers are fixed; they only make the class concrete for the loop and the
    // reader.
    bool closeBase() override { return true; }
    bool resetBase() override { return true; }
    bool isDeviceConnectedAndReady() override { return true; }
    bool waitForDeviceConnectedAndReady() override { return true; }
    bool setFrequencies(unsigned char, unsigned char, bool) override { return true; }
    bool soundFrequencies(unsigned char, unsigned char, unsigned int) override { return true; }
    bool startVotes(IVoteConstants::VoteMode, int, int) override { return true; }
    bool prepareStopVotes() override { return true; }
    bool stopVotes(IVoteConstants::VoteMode, int, int) override { return true; }
    bool startLogin(std::string) override { return true; }
    bool stopLogin() override { return true; }
    bool getBaseFirmwareVersion(unsigned int &) override { return false; }
    bool PrintToScreenDevice(std::string, unsigned short) override { return true; }
    bool setSmartInstructorRemoteId(std::string) override { return true; }
    bool setWelcomeMessage(std::string) override { return true; }
    bool setInstructorRemoteId(std::string) override { return true; }
    bool getInstructorRemoteId() override { return true; }
    bool clearInstructorRemoteId() override { return true; }
    bool stopRFActivity() override { return true; }
    OpenBaseResult getOpenBaseResult() const override { return {}; }

    // Guards the script and the records, which a loop or reader thread changes. The plain settings
    // plugged and batch are written before such a thread starts, while opens is atomic because a
    // test flips it under a running loop.
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> pings;
    std::deque<int> script; // event types; -1 a failing read
    bool plugged = false;
    bool failReads = false;
    std::atomic<bool> opens{true};
    std::atomic<int> openings{0};
    int reads = 0;
    int batch = 0;
    std::vector<int> capacities;
};

// Counts the three events the connection loop and the reader are tested for and ignores the
// others. The counters are atomic because the events are raised on a loop thread while the test
// polls.
class CountingEvents : public IBaseManagementEvents
{
public:
    void baseOpening() override { ++opening; }
    void baseIsOpen() override { ++open; }
    void baseDisconnected() override { ++disconnected; }
    void basePingFailed() override {}
    void frequenciesAreFree() override {}
    void frequenciesAreOccupied() override {}
    void instructorRemoteCommandReceived(std::string, std::string) override {}
    void instructorRemoteCommandStartStopSelect() override {}
    void instructorRemoteCommandShowResults() override {}
    void instructorRemoteCommandNext() override {}
    void instructorRemoteCommandPrev() override {}
    void instructorRemoteCommandSelectAnswer() override {}
    void instructorRemoteCommandLeft() override {}
    void instructorRemoteCommandRight() override {}
    void instructorRemoteCommandUp() override {}
    void instructorRemoteCommandDown() override {}
    void instructorRemoteCommandPrevBis() override {}
    void instructorRemoteCommandNextBis() override {}
    void instructorRemoteCommandUnrecognized() override {}
    void instructorRemoteCommandPressedTwice() override {}
    std::atomic<int> opening{0}, open{0}, disconnected{0};
};

class CountingBaseManagement : public BaseManagement
{
public:
    using BaseManagement::BaseManagement;
    // Counts and then forwards, so the real state handling still takes place. CountingDataEvents
    // does the same for its notification.
    void resetBaseOpen() override
    {
        ++resets;
        BaseManagement::resetBaseOpen();
    }
    std::atomic<int> resets{0};
};

class CountingDataEvents : public BaseDataEvents
{
public:
    void notifyNewData() override
    {
        ++notified;
        BaseDataEvents::notifyNewData();
    }
    std::atomic<int> notified{0};
};

class NotingParser : public IInputReportsParser
{
public:
    NotingParser() : IInputReportsParser(nullptr, nullptr, nullptr, nullptr, nullptr) {}
    void listenWait() override {}
    void baseOpened() override { ++opened; }
    std::atomic<int> opened{0};
};

// Polls the condition until it holds or the time is up, and processes Qt events between tries.
// Tests also use it negated with a short time, to show that something did not happen during that
// period.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QTest::qWait(2);
    }
    return true;
}

// Runs a loop that doesn't end by itself. The destructor interrupts it, which takes effect at a
// Boost interruption point such as a sleep, and then joins. An instance must be declared after the
// objects its body uses, so that it is destroyed before them.
struct LoopThread
{
    explicit LoopThread(std::function<void()> body) : thread(std::move(body)) {}
    ~LoopThread()
    {
        thread.interrupt();
        thread.join();
    }
    boost::thread thread;
};

} // namespace

class TestConnectBase : public QObject
{
    Q_OBJECT

private slots:
    void searchesEvery100msWhileNoStation();
    void opensWatchesAndSearchesAgain();
    void retryDelays_data();
    void retryDelays();
    void readerQueuesEachEventAndReportsTheEnd();
    void readerWaitsForAnOpenBase();
    void readerQueuesBatchesInOrderOnSpares();
};

void TestConnectBase::searchesEvery100msWhileNoStation()
{
    ScriptedProtocol protocol;
    CountingEvents events;
    CountingBaseManagement management(&events);
    NotingParser parser;
    SleeperBoost sleeper;
    ConnectBase connector(&sleeper, &protocol, &management, &parser);
    {
        // The inner block ends the loop and joins its thread, so the pings can be read below
        // without the mutex.
        LoopThread loop([&] { connector.connectLoop(); });
        QVERIFY(waitUntil([&] { return management.resets.load() >= 4; }));
    }
    std::vector<std::chrono::steady_clock::time_point> pings = protocol.pings;
    QVERIFY(pings.size() >= 4);
    // Only the lower bound is checked; a busy machine may stretch a gap but must not fail the
    // test.
    for (size_t i = 1; i < pings.size(); ++i)
        QVERIFY(pings[i] - pings[i - 1] >= std::chrono::milliseconds(100));
    // The interruption can fall between a presence test and the reset that follows it, hence one
    // reset fewer is accepted.
    QVERIFY(management.resets.load() >= int(pings.size()) - 1);
    QCOMPARE(events.opening.load() + events.open.load() + events.disconnected.load(), 0);
    QCOMPARE(parser.opened.load(), 0);
}

void TestConnectBase::opensWatchesAndSearchesAgain()
{
    ScriptedProtocol protocol;
    protocol.plugged = true;
    CountingEvents events;
    CountingBaseManagement management(&events);
    NotingParser parser;
    SleeperBoost sleeper;
    ConnectBase connector(&sleeper, &protocol, &management, &parser);
    LoopThread loop([&] { connector.connectLoop(); });

    QVERIFY(waitUntil([&] { return events.open.load() == 1; }));
    QCOMPARE(events.opening.load(), 1);
    QVERIFY(waitUntil([&] { return parser.opened.load() == 1; }));
    QVERIFY(management.isBaseOpen());
    // Watching: no further attempt while the base stays open.
    QVERIFY(!waitUntil([&] { return protocol.openings.load() > 1; }, 150));

    management.baseDisconnected(); // what the reader does on a failed read
    QVERIFY(waitUntil([&] { return events.open.load() == 2; }));
    QCOMPARE(events.opening.load(), 2);

    // A failing opening raises opening but not open, and the next follows.
    protocol.opens = false;
    management.baseDisconnected();
    // Two opening events have been raised so far, so reaching 4 takes two more attempts, and the
    // second can only come from a retry after a failure.
    QVERIFY(waitUntil([&] { return events.opening.load() >= 4; }));
    QCOMPARE(events.open.load(), 2);
    QVERIFY(connector.failedOpeningsInARow() >= 1);
}

void TestConnectBase::retryDelays_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<unsigned>("delay");
    // The delay doubles from 100 ms: failures 1, 2 and 4 give 100, 200 and 800. Ten would give
    // 51200 and is held at 5000, and 1000 must give the cap too, although doubling that often
    // would overflow the integer.
    QTest::newRow("none") << 0 << 0u;
    QTest::newRow("first") << 1 << 100u;
    QTest::newRow("second") << 2 << 200u;
    QTest::newRow("fourth") << 4 << 800u;
    QTest::newRow("capped") << 10 << 5000u;
    QTest::newRow("many") << 1000 << 5000u;
}

void TestConnectBase::retryDelays()
{
    QFETCH(int, failures);
    QFETCH(unsigned, delay);
    // The delay depends on the failure count alone, so the connector needs no collaborators.
    ConnectBase connector;
    QCOMPARE(connector.retryDelayMs(failures), delay);
}

void TestConnectBase::readerQueuesEachEventAndReportsTheEnd()
{
    ScriptedProtocol protocol;
    // With batch left at 0 the events come one per read, so three events must give three queue
    // entries and three notifications.
    protocol.script = {130, 131, 4, -1};
    CountingEvents events;
    BaseManagement management(&events);
    CountingDataEvents dataEvents;
    IRawData queue;
    DeviceReader reader(&protocol, &dataEvents, &management, &queue);
    // The base must be marked open first; readDevice waits for that and would block this thread
    // for good.
    management.baseIsOpen();
    reader.readDevice(); // one pass: until the failing read
    QCOMPARE(queue.size(), size_t(3));
    QCOMPARE(dataEvents.notified.load(), 3);
    // The failing read is what ends the pass: the reader reports the base as disconnected, which
    // also clears the open state checked next.
    QCOMPARE(events.disconnected.load(), 1);
    QVERIFY(!management.isBaseOpen());
    std::vector<uint32_t> types;
    // takeFront hands the element over and returns null once the queue is empty, so the caller
    // deletes what it took.
    while (IRawDataElement *e = queue.takeFront()) {
        types.push_back(e->getEventData().type);
        delete e;
    }
    QCOMPARE(types, (std::vector<uint32_t>{130, 131, 4}));
}

void TestConnectBase::readerQueuesBatchesInOrderOnSpares()
{
    ScriptedProtocol protocol;
    protocol.batch = 3;
    protocol.script = {130, 131, 4, 130, 132, -1};
    CountingEvents events;
    BaseManagement management(&events);
    CountingDataEvents dataEvents;
    IRawData queue;
    // Four spares for five events: the run must use up all of them and still find an element for
    // the fifth event.
    queue.prefillSpares(4);
    std::vector<IRawDataElement *> prefilled;
    // Takes the spares out just to note their addresses. A copy of the list is then given back, so
    // prefilled keeps the addresses whatever recycle does with its argument.
    while (IRawDataElement *spare = queue.takeSpare())
        prefilled.push_back(spare);
    std::vector<IRawDataElement *> backAgain = prefilled;
    queue.recycle(backAgain);
    DeviceReader reader(&protocol, &dataEvents, &management, &queue);
    management.baseIsOpen();
    reader.readDevice();

    // Two batches (3 and 2 events), one wake-up each, then the failing read.
    QCOMPARE(dataEvents.notified.load(), 2);
    QCOMPARE(events.disconnected.load(), 1);
    // The reader must offer room for a full batch on its first read, even though the script hands
    // out no more than 3 events at a time.
    QCOMPARE(protocol.capacities.front(), int(DeviceReader::batchLimit));
    std::vector<uint32_t> types;
    std::vector<IRawDataElement *> taken;
    while (IRawDataElement *e = queue.takeFront()) {
        types.push_back(e->getEventData().type);
        taken.push_back(e);
    }
    QCOMPARE(types, (std::vector<uint32_t>{130, 131, 4, 130, 132}));
    // The first four are the spares made beforehand; none was lost on the way.
    int reused = 0;
    // Adds 1 for each queued element whose address was noted above, so 4 means every spare was
    // used once and the fifth element came from elsewhere.
    for (IRawDataElement *e : taken)
        reused += std::count(prefilled.begin(), prefilled.end(), e) ? 1 : 0;
    QCOMPARE(reused, 4);
    // Returns the elements to the queue as spares instead of deleting them.
    queue.recycle(taken);
}

void TestConnectBase::readerWaitsForAnOpenBase()
{
    ScriptedProtocol protocol;
    protocol.script = {130, -1};
    CountingEvents events;
    BaseManagement management(&events);
    CountingDataEvents dataEvents;
    IRawData queue;
    DeviceReader reader(&protocol, &dataEvents, &management, &queue);
    std::atomic<bool> passOver{false};
    boost::thread thread([&] {
        reader.readDevice();
        passOver = true;
    });
    // For 150 ms the reader must neither return nor, as checked next, attempt a read. The mutex is
    // needed for that check because the reader thread is still running.
    QVERIFY(!waitUntil([&] { return passOver.load(); }, 150));
    {
        std::lock_guard<std::mutex> lock(protocol.mutex);
        QCOMPARE(protocol.reads, 0);
    }
    QCOMPARE(queue.size(), size_t(0));
    management.baseIsOpen();
    // Opening the base from this thread must wake the waiting reader, which then takes the one
    // scripted event and ends at the failing read.
    QVERIFY(waitUntil([&] { return passOver.load(); }));
    thread.join();
    QCOMPARE(queue.size(), size_t(1));
    QCOMPARE(events.disconnected.load(), 1);
}

QTEST_MAIN(TestConnectBase)
#include "tst_connectbase.moc"
