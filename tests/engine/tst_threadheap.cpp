// The parser thread's heap reserve: memory made ready ahead stays with the
// thread's heap, later allocations are served from it without the heap
// growing, and the top-up adds fresh memory for what was used, a step at a
// time.
#include "engine/reports/threadheap.h"

#include <QtTest>

#include <malloc.h>

#include <thread>
#include <vector>

class TestThreadHeap : public QObject
{
    Q_OBJECT

private slots:
    // The allocator's first setting: a heap's free top beyond 128 KiB goes
    // back to the system. Later frees of large blocks raise the limit, which
    // would hide a reserve handed back.
    void initTestCase() { QVERIFY(mallopt(M_TRIM_THRESHOLD, 128 * 1024) == 1); }
    void allocationsAfterAReserveDoNotGrowTheHeap();
    void topUpMakesUpForWhatWasUsedInSteps_data();
    void topUpMakesUpForWhatWasUsedInSteps();
};

namespace {

// The bytes every heap of the process has mapped, and of those the free ones.
struct HeapFigures
{
    size_t mapped = 0;
    size_t free = 0;
};

HeapFigures heapFigures()
{
    const struct mallinfo2 info = mallinfo2();
    return {info.arena, info.fordblks};
}

// On its own thread: a fresh thread gets a heap of its own, which the
// figures then show alone changing.
template <typename Body> void onNewThread(Body body)
{
    std::thread thread(body);
    thread.join();
}

} // namespace

void TestThreadHeap::allocationsAfterAReserveDoNotGrowTheHeap()
{
    constexpr size_t reserve = size_t(2) << 20;
    HeapFigures reserved, afterUse;
    size_t reservedBytes = 0;
    onNewThread([&] {
        ThreadHeapReserve heap(reserve);
        reservedBytes = heap.reservedBytes();
        reserved = heapFigures();
        // A burst of small kept records, as votes are: about a megabyte.
        std::vector<void *> kept;
        kept.reserve(8000);
        for (int i = 0; i < 8000; ++i)
            kept.push_back(std::malloc(96 + size_t(i % 4) * 32));
        afterUse = heapFigures();
        for (void *p : kept)
            std::free(p);
    });
    QVERIFY(reservedBytes >= reserve);
    // Freed, not handed back: the reserve is free memory of the heap (a
    // heap that trimmed it would keep a tenth of it at most).
    QVERIFY2(reserved.free >= reserve * 9 / 10, qPrintable(QString::number(reserved.free)));
    // The records came out of the reserve: no new mapping.
    QCOMPARE(afterUse.mapped, reserved.mapped);
    QVERIFY(reserved.free - afterUse.free >= size_t(8000) * 96);
}

void TestThreadHeap::topUpMakesUpForWhatWasUsedInSteps_data()
{
    QTest::addColumn<size_t>("used");
    QTest::addColumn<size_t>("step");
    QTest::addColumn<QVector<bool>>("madeSomething");
    const size_t block = 64 * 1024;
    QTest::newRow("nothing used") << size_t(0) << block << QVector<bool>{false};
    QTest::newRow("less than a step") << block - 1 << block << QVector<bool>{false};
    QTest::newRow("three steps' worth") << 3 * block + 1 << block << QVector<bool>{true, true, true, false};
    QTest::newRow("two larger steps") << 4 * block << 2 * block << QVector<bool>{true, true, false};
    QTest::newRow("no step allowed") << block << size_t(0) << QVector<bool>{false, false};
}

void TestThreadHeap::topUpMakesUpForWhatWasUsedInSteps()
{
    QFETCH(size_t, used);
    QFETCH(size_t, step);
    QFETCH(QVector<bool>, madeSomething);
    QVector<bool> made;
    QVector<size_t> growth;
    HeapFigures beforeUse, afterUse;
    onNewThread([&] {
        // Nothing of the reserve is really taken: a top-up must still add
        // memory beyond it, not count the reserve's own free memory again.
        const size_t ahead = size_t(1) << 20;
        ThreadHeapReserve heap(ahead);
        heap.used(used);
        for (int i = 0; i < madeSomething.size(); ++i) {
            const size_t before = heap.reservedBytes();
            made.push_back(heap.topUp(step));
            growth.push_back(heap.reservedBytes() - before);
        }
        // Records filling the reserve with the top-ups, less a margin for
        // the allocator's own bookkeeping, come out of it without the heap
        // growing.
        const size_t budget = heap.reservedBytes() - (size_t(128) << 10);
        std::vector<void *> kept;
        kept.reserve(budget / 208 + 1);
        beforeUse = heapFigures();
        for (size_t taken = 0; taken + 208 <= budget; taken += 208)
            kept.push_back(std::malloc(200));
        afterUse = heapFigures();
        for (void *p : kept)
            std::free(p);
    });
    QCOMPARE(made, madeSomething);
    for (int i = 0; i < made.size(); ++i)
        QCOMPARE(growth[i], made[i] ? step : size_t(0));
    QCOMPARE(afterUse.mapped, beforeUse.mapped);
}

QTEST_GUILESS_MAIN(TestThreadHeap)
#include "tst_threadheap.moc"
