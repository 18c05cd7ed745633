#include "engine/qt/voteeventsqt.h"
#include "remotes/rollcall/rollcallmodel.h"
#include "support/workingfolder.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <random>
#include <thread>

// Keys from an engine-like worker thread while the GUI thread fills, saves
// and clears the model, as when a student keys before the grid is up.
class TestRollCallThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void keysWhileFilling()
    {
        constexpr int students = 320;
        constexpr int rounds = 3;
        WorkingFolder folder;
        const QString course = folder.filePath("Course");
        QDir().mkpath(course + "/SessionData");

        VoteEventsQt events;
        RollCallModel model(&events);
        for (int round = 0; round < rounds; ++round) {
            QSignalSpy registered(&events, &VoteEventsQt::registerRemoteSignal);
            std::atomic<bool> filled{false};
            std::thread keys([&] {
                std::mt19937 noise{unsigned(round)};
                // Stray keys from other remotes while the model is being built.
                while (!filled.load()) {
                    const QString remote = QString("W%1").arg(noise() % 50);
                    model.insertVote(remote, QString(QChar('A' + int(noise() % 5))));
                }
                // Then every student keys his code.
                for (int i = 0; i < students; ++i) {
                    const QString code = model.getCodeOfStudent(QString("s%1").arg(i));
                    for (QChar letter : code)
                        model.insertVote(QString("R%1").arg(i), QString(letter));
                }
            });

            model.initialize(students);
            QVERIFY(model.loadRegisteredStudents(course));
            for (int i = 0; i < students; ++i) {
                CardData card("N", "S", QString("s%1").arg(i));
                bool already = false;
                model.insertStudent(card, already);
            }
            model.notifyRegisteredStudents();
            filled = true;
            keys.join();

            const QMap<QString, QString> regs = model.getRegistrations();
            QCOMPARE(regs.size(), students);
            for (int i = 0; i < students; ++i)
                QCOMPARE(regs.value(QString("R%1").arg(i)), QString("s%1").arg(i));
            QCOMPARE(model.getRegisteredRosterCount(), students);
            // Every announcement from the worker reaches the GUI thread.
            QTRY_VERIFY(registered.count() >= students);
            QVERIFY(model.writeOutData(course));
            model.clear();
            QCOMPARE(model.getStudentCount(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestRollCallThreads)
#include "tst_rollcallthreads.moc"
