// The station-event queue between the station's reader thread and the
// engine's device reader: values come out in the order they went in,
// across the buffer's end and across its doubling, and the buffer is kept.
#include "engine/device/eventring.h"

#include <QtTest>

#include <deque>

class TestEventRing : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrder_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("steps"); // +N pushes N values, -N pops N
        QTest::addColumn<int>("finalCapacity");
        QTest::newRow("fills exactly") << 4 << "+4 -4" << 4;
        QTest::newRow("wraps round") << 4 << "+3 -2 +3 -4" << 4;
        QTest::newRow("doubles while wrapped") << 4 << "+3 -2 +6 -7" << 8;
        QTest::newRow("doubles twice, then reused") << 2 << "+1 -1 +7 -3 +4 -8 +8 -8" << 8;
        QTest::newRow("rounded up to a power of two") << 5 << "+8 -8" << 8;
    }

    void keepsOrder()
    {
        QFETCH(int, capacity);
        QFETCH(QString, steps);
        QFETCH(int, finalCapacity);
        EventRing<int> ring{size_t(capacity)};
        std::deque<int> expected;
        int next = 0;
        for (const QString &step : steps.split(' ')) {
            const int n = step.mid(1).toInt();
            for (int i = 0; i < n; ++i) {
                if (step.startsWith('+')) {
                    ring.push(next);
                    expected.push_back(next++);
                } else {
                    QVERIFY(!ring.empty());
                    QCOMPARE(ring.pop(), expected.front());
                    expected.pop_front();
                }
            }
            QCOMPARE(ring.size(), expected.size());
        }
        QVERIFY(ring.empty());
        QCOMPARE(ring.capacity(), size_t(finalCapacity));
        ring.push(-1);
        ring.clear();
        QVERIFY(ring.empty());
        QCOMPARE(ring.capacity(), size_t(finalCapacity));
    }
};

QTEST_APPLESS_MAIN(TestEventRing)
#include "tst_eventring.moc"
