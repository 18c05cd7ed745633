// The output-report writer: order, pacing, failed writes, senders that must
// not wait for the queue, and the way its thread ends.
#include "enginedevicefixture.h"

#include <atomic>

using Clock = WireClock;
using std::chrono::milliseconds;

class TestWriter : public QObject
{
    Q_OBJECT

private slots:
    void keepsOrderAndSpacing();
    void failedWriteKeepsTheQueueMoving();
    void executeCommandTellsAFailedWrite();
    void senderIsNotHeldForTheQueue();
    void interruptedWhileWaiting();
    void interruptedWhilePausingWritesNothingTwice();
};

namespace {

// A 64-byte report of an unused command, told apart by its first payload byte.
std::vector<uint8_t> report(uint8_t mark, uint8_t code = 0x23)
{
    std::vector<uint8_t> r(64, 0);
    r[1] = 0x01;
    r[2] = code;
    r[3] = mark;
    return r;
}

std::vector<int> marksOf(const std::vector<WireRecord> &writes, uint8_t code = 0x23)
{
    std::vector<int> marks;
    for (const WireRecord &w : writes) {
        if (w.command() == code)
            marks.push_back(w.bytes[3]);
    }
    return marks;
}

} // namespace

void TestWriter::keepsOrderAndSpacing()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    // One buffer for all three: the writer keeps its own copies.
    std::vector<uint8_t> buffer;
    for (uint8_t mark : {7, 8, 9}) {
        buffer = report(mark);
        QVERIFY(f.writer.addCommand(buffer.data()));
        std::fill(buffer.begin(), buffer.end(), 0xEE);
    }
    QVERIFY(waitFor([&] { return writesOf(f.device(), 0x23).size() == 3; }));
    const std::vector<WireRecord> writes = writesOf(f.device(), 0x23);
    QCOMPARE(marksOf(writes), (std::vector<int>{7, 8, 9}));
    for (size_t i = 1; i < writes.size(); ++i)
        QVERIFY2(writes[i].at - writes[i - 1].at >= milliseconds(40), qPrintable(QString::number(i)));
    QCOMPARE(writes[0].bytes.size(), size_t(65));
    QCOMPARE(f.writer.getWrittenReports(), uint64_t(3));
    QCOMPARE(f.writer.getFailedWrites(), uint64_t(0));
}

void TestWriter::failedWriteKeepsTheQueueMoving()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    std::atomic<bool> hooked{false};
    std::atomic<Clock::rep> failedAt{0};
    f.device()->setWriteFailure(true);
    f.sleeper.setHook([&] {
        if (hooked.exchange(true))
            return;
        failedAt = Clock::now().time_since_epoch().count();
        f.device()->setWriteFailure(false);
    });
    for (uint8_t mark : {1, 2, 3})
        QVERIFY(f.writer.addCommand(report(mark).data()));

    QVERIFY(waitFor([&] { return writesOf(f.device(), 0x23).size() == 2; }));
    const std::vector<WireRecord> writes = writesOf(f.device(), 0x23);
    // The first write failed and was not retried; the next one came a pause
    // later.
    QCOMPARE(marksOf(writes), (std::vector<int>{2, 3}));
    QVERIFY(writes[0].at - Clock::time_point(Clock::duration(failedAt.load())) >= milliseconds(40));
    // The device holds a write a moment before the writer counts it.
    QVERIFY(waitFor([&] { return f.writer.getWrittenReports() == 2; }));
    QCOMPARE(f.writer.getFailedWrites(), uint64_t(1));
    QCOMPARE(f.writer.getWrittenReports(), uint64_t(2));
}

void TestWriter::executeCommandTellsAFailedWrite()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    LogCapture log;
    WriterBaseLoop writer(&f.hid, &f.sleeper, 64);

    f.device()->setWriteFailure(true);
    QVERIFY(writer.addCommand(report(1).data()));
    QVERIFY(!writer.executeCommand());
    QCOMPARE(log.count({"Warning: ", "Writer: writing the output report failed"}), 1);

    f.device()->setWriteFailure(false);
    QVERIFY(writer.addCommand(report(2).data()));
    QVERIFY(writer.executeCommand());
    // Nothing queued: returns at once.
    QVERIFY(writer.executeCommand());
    QCOMPARE(marksOf(f.device()->wireLog()), std::vector<int>{2});
}

void TestWriter::senderIsNotHeldForTheQueue()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    std::atomic<bool> writing{false};
    f.sleeper.setHook([&] { writing = true; });
    const int queued = 10; // 400 ms of pauses at least
    for (int i = 0; i < queued; ++i)
        QVERIFY(f.writer.addCommand(report(static_cast<uint8_t>(i)).data()));
    QVERIFY(waitFor([&] { return writing.load(); }));

    // Added while the writer works through the queue: the sender returns at
    // once instead of waiting for the queue to drain.
    QVERIFY(f.writer.addCommand(report(99).data()));
    QVERIFY(f.writer.getWrittenReports() < uint64_t(queued));

    QVERIFY(waitFor([&] { return writesOf(f.device(), 0x23).size() == queued + 1; }));
    std::vector<int> expected;
    for (int i = 0; i < queued; ++i)
        expected.push_back(i);
    expected.push_back(99);
    QCOMPARE(marksOf(f.device()->wireLog()), expected);
}

void TestWriter::interruptedWhileWaiting()
{
    EngineDeviceFixture f;
    WriterBaseLoop writer(&f.hid, &f.sleeper, 64);
    std::atomic<bool> interrupted{false};
    boost::thread thread([&] {
        try {
            writer.writerLoop();
        } catch (const boost::thread_interrupted &) {
            interrupted = true;
            throw;
        }
    });
    thread.interrupt();
    QVERIFY(thread.try_join_for(boost::chrono::seconds(10)));
    QVERIFY(interrupted.load());
}

void TestWriter::interruptedWhilePausingWritesNothingTwice()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    WriterBaseLoop writer(&f.hid, &f.sleeper, 64);
    std::atomic<int> pauses{0};
    f.sleeper.setHook([&] { ++pauses; });
    QVERIFY(writer.addCommand(report(1, 0x24).data()));
    QVERIFY(writer.addCommand(report(2, 0x24).data()));
    boost::thread thread([&] { writer.writerLoop(); });
    QVERIFY(waitFor([&] { return pauses.load() >= 1; }));
    thread.interrupt();
    QVERIFY(thread.try_join_for(boost::chrono::seconds(10)));

    // Whatever the thread had written stays written once; the rest is freed
    // with the writer, unwritten.
    const std::vector<int> marks = marksOf(f.device()->wireLog(), 0x24);
    QVERIFY(marks == std::vector<int>{1} || marks == (std::vector<int>{1, 2}));
    QCOMPARE(writer.getWrittenReports() + writer.queuedReports(), uint64_t(2));
}

QTEST_GUILESS_MAIN(TestWriter)
#include "tst_writer.moc"
