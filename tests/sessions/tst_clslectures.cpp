/*
 * Checks how a course's session files are loaded, scored, edited and deleted through one list
 * object. The tests write small session files into a temporary course folder, or copy in stored
 * fixtures, build the list over that folder, load it and compare the sessions, point sums and
 * remote IDs with values worked out by hand. File names carry the order: the list runs from newest
 * to oldest, and a leading "x" marks a deleted session. Edits are checked both in memory and on
 * disk. The last two tests load on a worker thread, where a control object decides whether loading
 * goes on.
 */
#include "lecturefiles.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "sessions/isessionloadcontrol.h"
#include "support/workingfolder.h"

#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The leading "#", the eight digits and the upper case are part of the ID as the files store it.
// Score lookups compare the string exactly, so these constants can be passed to them directly,
// while a shortened form finds nothing.
const QString a = QStringLiteral("#0000000A");
const QString b = QStringLiteral("#0000000B");
const QString c = QStringLiteral("#0000000C");

// Answers for the load from the loading thread, as the gradebook window does.
class LoadControl : public ISessionLoadControl
{
public:
    // Set before loading starts and then called on whichever thread runs the load. A test that
    // loads on a worker must therefore touch shared data here through atomics or semaphores.
    std::function<void()> onCall;
    // Atomic because the cancel test clears it on the main thread while the worker reads it.
    std::atomic<bool> flag{true};
    bool continueLoading() const override
    {
        // The hook runs before the flag is read. A hook that blocks until another thread clears
        // the flag thus makes this very call return false, which the cancel test relies on.
        if (onCall)
            onCall();
        return flag.load();
    }
};

// Two sessions: A earns 2 and 2, B 1 (wrong answer, participation), C 2.
void writeTwoSessions(const QString &course)
{
    // Participation is left at its default of 1, so a right answer earns 1 + 1 = 2 and a wrong one
    // 0 + 1 = 1. The two files together give 7 points: 4 for participation and 3 for performance.
    writeSessionFile(course, QStringLiteral("L2401011000.xml"), lectureXml({{a, "A", ""}, {b, "B", ""}}));
    writeSessionFile(course, QStringLiteral("L2401081000.xml"), lectureXml({{a, "A", ""}, {c, "A", ""}}));
}

} // namespace

// Every test builds its own working folder and list, so the tests share no state and can run
// singly or in any order.
class TestClsLectures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void orderNumbersAndProgress()
    {
        WorkingFolder folder;
        writeSessionFile(folder.path(), QStringLiteral("L2401011000.xml"), lectureXml({{a, "A", ""}}));
        writeSessionFile(folder.path(), QStringLiteral("L2401081000.xml"), lectureXml({{b, "A", ""}}));
        // The "x" in front makes this a deleted session: it must be missing from the count and
        // from the loaded list.
        writeSessionFile(folder.path(), QStringLiteral("xL2401151000.xml"), lectureXml({{c, "A", ""}}));
        clsLectures lectures(folder.path());
        QCOMPARE(lectures.countSessionFiles(), 2);
        QVERIFY(!lectures.isLoadFinished());

        LoadControl control;
        QList<int> progress;
        // Runs on the calling thread here, so a plain list is enough. Repeated calls for the same
        // file are collapsed, which keeps the expected list independent of how often the loader
        // asks per file.
        control.onCall = [&] {
            if (progress.isEmpty() || progress.last() != lectures.currentFile())
                progress << lectures.currentFile();
        };
        QVERIFY(lectures.loadSessions(&control));
        QVERIFY(lectures.isLoadFinished());
        QCOMPARE(progress, (QList<int>{2, 3}));
        QCOMPARE(lectures.sessions.size(), 2);
        QCOMPARE(lectures.sessions.at(0)->fileName, QStringLiteral("L2401081000.xml"));
        QCOMPARE(lectures.sessions.at(0)->getSessionName(), QStringLiteral("Session 3"));
        QCOMPARE(lectures.sessions.at(1)->fileName, QStringLiteral("L2401011000.xml"));
        QCOMPARE(lectures.sessions.at(1)->getSessionName(), QStringLiteral("Session 2"));
        QCOMPARE(lectures.sessions.at(0)->filePath,
                 folder.path() + QStringLiteral("/SessionData/L2401081000.xml"));
        // IDs are gathered in loading order, so b from the newer file precedes a from the older
        // one.
        QCOMPARE(lectures.sessionClickerIds, (QStringList{b, a}));

        // Loading again starts over.
        QVERIFY(lectures.loadSessions(nullptr));
        // A load that appended to the earlier result would give 4 sessions here.
        QCOMPARE(lectures.sessions.size(), 2);
        QCOMPARE(lectures.sessionClickerIds.size(), 2);
    }

    // Unnamed sessions are numbered by their place among the files; one
    // deleted and a newer one recorded leave the others' names as they were.
    void unnamedSessionsKeepTheirNames()
    {
        WorkingFolder folder;
        for (const char *name : {"L2401011000.xml", "L2401081000.xml", "L2401151000.xml"})
            writeSessionFile(folder.path(), QLatin1String(name), lectureXml({{a, "A", ""}}));
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));
        QCOMPARE(lectures.sessions.size(), 3);
        QCOMPARE(lectures.sessions.at(0)->getSessionName(), QStringLiteral("Session 3"));
        QCOMPARE(lectures.sessions.at(2)->getSessionName(), QStringLiteral("Session 1"));
        // Index 1 is the middle session, L2401081000. Its number is not handed out again: after
        // the reload the new file becomes "Session 4" and nothing is called "Session 2".
        QVERIFY(lectures.deleteSession(1));
        writeSessionFile(folder.path(), QStringLiteral("L2401221000.xml"), lectureXml({{b, "A", ""}}));
        QVERIFY(lectures.loadSessions(nullptr));
        QCOMPARE(lectures.sessions.size(), 3);
        QStringList names;
        for (clsSession *session : lectures.sessions)
            names << session->getSessionName();
        QCOMPARE(names, (QStringList{"Session 4", "Session 3", "Session 1"}));
    }

    void sumsAveragesAndPercentages()
    {
        WorkingFolder folder;
        writeTwoSessions(folder.path());
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));

        // An empty or blank ID asks for the sum over all remotes: 4 for A, 1 for B and 2 for C.
        QCOMPARE(lectures.getTotalScores(QString()), 7.0);
        QCOMPARE(lectures.getTotalScores(QStringLiteral(" ")), 7.0);
        QCOMPARE(lectures.getPartPoints(QString()), 4.0);
        QCOMPARE(lectures.getPerfPoints(QString()), 3.0);
        QCOMPARE(lectures.getTotalScores(a), 4.0);
        QCOMPARE(lectures.getPartPoints(b), 1.0);
        QCOMPARE(lectures.getPerfPoints(b), 0.0);
        // IDs are looked up exactly as given.
        QCOMPARE(lectures.getTotalScores(QStringLiteral("0000000A")), 0.0);
        QCOMPARE(lectures.getTotalScores(QStringLiteral("#0000000a")), 0.0);

        QCOMPARE(lectures.getPossiblePartPoints(), 2.0);
        QCOMPARE(lectures.getPossiblePerfPoints(), 2.0);
        QCOMPARE(lectures.getPossiblePoints(), 4.0);
        QCOMPARE(lectures.sessionClickerIds.size(), 3);
        // Averages divide by the 3 distinct remotes, not by the 4 votes: 4 participation points
        // over 3 remotes, and 3 performance points over 3. QCOMPARE allows a small relative error
        // on doubles, so the fractions need not agree to the last bit.
        QCOMPARE(lectures.getAveragePartPoints(), 4.0 / 3);
        QCOMPARE(lectures.getAveragePerfPoints(), 1.0);
        QCOMPARE(lectures.getAverageTotalPoints(), 1.0 + 4.0 / 3);
        // The average total is 7 / 3 points out of 4 possible, about 58.3 percent.
        QCOMPARE(lectures.getAveragePercentage(), (1.0 + 4.0 / 3) / 4 * 100);
        QCOMPARE(lectures.getPartPercentage(), 4.0 / 3 / 2 * 100);
        QCOMPARE(lectures.getPerfPercentage(), 50.0);
        QCOMPARE(lectures.getStudentPercentage(a), 100.0);
        // B earned 1 of the course's 4 possible points. The session B missed still counts in the
        // divisor; against the attended session alone it would be 50.
        QCOMPARE(lectures.getStudentPercentage(b), 25.0);
        QCOMPARE(lectures.getStudentPercentage(QStringLiteral("#FFFFFFFF")), 0.0);
    }

    void nothingToLoad_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("makeFolder");
        QTest::addColumn<bool>("loaded");
        // Both cases of the prefix are covered, since either marks a deleted session.
        QTest::newRow("only deleted sessions")
            << QStringList{"xL2401011000.xml", "XL2401081000.xml"} << true << true;
        QTest::newRow("empty folder") << QStringList() << true << true;
        // A missing folder makes the load return false, unlike an empty one, which loads
        // successfully with no sessions.
        QTest::newRow("missing folder") << QStringList() << false << false;
    }
    void nothingToLoad()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, makeFolder);
        QFETCH(bool, loaded);
        WorkingFolder folder;
        if (makeFolder)
            QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("SessionData")));
        for (const QString &name : files)
            writeSessionFile(folder.path(), name, lectureXml({{a, "A", ""}}));
        clsLectures lectures(folder.path());
        QCOMPARE(lectures.countSessionFiles(), 0);
        QCOMPARE(lectures.loadSessions(nullptr), loaded);
        // Finished means the load has ended, not that it succeeded: it holds for the missing
        // folder too, so a caller waiting on it does not wait forever.
        QVERIFY(lectures.isLoadFinished());
        QVERIFY(lectures.sessions.isEmpty());
        QCOMPARE(lectures.getTotalScores(QString()), 0.0);
        QCOMPARE(lectures.getPossiblePoints(), 0.0);
        // With no remotes and no possible points, a plain division would be 0 / 0 and give NaN.
        // The averages and percentages must come out as 0 instead.
        QCOMPARE(lectures.getAverageTotalPoints(), 0.0);
        QCOMPARE(lectures.getAveragePercentage(), 0.0);
        QCOMPARE(lectures.getPartPercentage(), 0.0);
        QCOMPARE(lectures.getPerfPercentage(), 0.0);
        QVERIFY(!lectures.containsClicker(a));
        // Having no file to edit counts as success.
        QVERIFY(lectures.removeClickerVotes(a));
    }

    void noPossiblePointsNoPercentages()
    {
        WorkingFolder folder;
        // Nothing to earn but participation points of 0, and a negative answer.
        QByteArray xml = lectureXml({{a, "B", ""}}, 0);
        // The search text includes the vote count that lectureXml writes, here one "B". With a
        // different number of such votes the replacement would match nothing and the score would
        // stay 0.
        xml.replace("resp_b=\"1||0.00\"", "resp_b=\"1||-2.00\"");
        writeSessionFile(folder.path(), QStringLiteral("L2401011000.xml"), xml);
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));
        // The sum keeps its sign, while the average and the student's percentage below are
        // reported as 0 rather than as negative numbers.
        QCOMPARE(lectures.getPerfPoints(QString()), -2.0);
        QCOMPARE(lectures.getAveragePerfPoints(), 0.0);
        QCOMPARE(lectures.getStudentPercentage(a), 0.0);
        QCOMPARE(lectures.getPartPercentage(), 0.0);
    }

    void loansAndCountedRemotes()
    {
        WorkingFolder folder;
        writeSessionFile(folder.path(), QStringLiteral("L2401011000.xml"),
                         lectureXml({{a, "A", "Older Holder"}, {b, "A", ""}}));
        writeSessionFile(folder.path(), QStringLiteral("L2401081000.xml"),
                         lectureXml({{a, "A", "Newer Holder"}}));
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));
        // Both sessions lend out the same remote. The older session's holder is the one reported,
        // although the newer session comes first in the list.
        QCOMPARE(lectures.getLoanedClickers().value(a), QStringLiteral("Older Holder"));
        QVERIFY(lectures.containsClicker(b));
        // A loaned remote is not the student's own.
        QVERIFY(!lectures.containsClicker(a));
    }

    void courseWideEdits()
    {
        WorkingFolder folder;
        writeTwoSessions(folder.path());
        writeSessionFile(folder.path(), QStringLiteral("L2401151000.xml"),
                         lectureXml({{a, "B", "Holder"}, {c, "A", "Holder"}}));
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));
        QCOMPARE(lectures.sessions.size(), 3);
        // The edit accepts a short lower-case ID and finds "#0000000A", whereas the score lookups
        // want the exact string.
        QVERIFY(lectures.removeClickerVotes(QStringLiteral("a")));
        QVERIFY(lectures.failedFiles().isEmpty());
        for (const char *name : {"L2401011000.xml", "L2401081000.xml", "L2401151000.xml"}) {
            const QByteArray bytes =
                readFile(folder.path() + QStringLiteral("/SessionData/") + QLatin1String(name));
            // The check for emptiness matters because an unreadable or emptied file would also
            // lack the ID and pass.
            QVERIFY2(!bytes.isEmpty() && !bytes.contains(a.toUtf8()), name);
        }
        for (const clsSession *session : qAsConst(lectures.sessions))
            QCOMPARE(session->getStudentTotalScore(a), 0.0);

        // One damaged file does not keep the edit from the others, and is named.
        writeSessionFile(folder.path(), QStringLiteral("L2401081000.xml"), "<ssn><p");
        // The name matches without regard to case: "holder" clears "Holder". The result is false
        // because of the damaged file, yet the other files are still edited.
        QVERIFY(!lectures.clearLoanedTo(QStringLiteral("holder")));
        QCOMPARE(lectures.failedFiles(), QStringList{QStringLiteral("L2401081000.xml")});
        QVERIFY(!readFile(folder.path() + QStringLiteral("/SessionData/L2401151000.xml")).contains("Holder"));
        QVERIFY(!lectures.removeClickerVotes(c));
        // The list of failures starts afresh with each edit. Carried over from the call before, it
        // would name the file twice.
        QCOMPARE(lectures.failedFiles(), QStringList{QStringLiteral("L2401081000.xml")});
        // A file that cannot be parsed keeps its bytes exactly as they were.
        QCOMPARE(readFile(folder.path() + QStringLiteral("/SessionData/L2401081000.xml")),
                 QByteArray("<ssn><p"));
        QVERIFY(
            !readFile(folder.path() + QStringLiteral("/SessionData/L2401151000.xml")).contains(c.toUtf8()));
    }

    void editThroughTheDocumentReadsBackAsAFreshLoad()
    {
        WorkingFolder folder;
        for (const char *name : {"L1309231102.xml", "L1310011415.xml", "L1311051030.xml"})
            QVERIFY(!copySessionFixture(folder.path(), QLatin1String(name)).isEmpty());
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));
        QCOMPARE(lectures.sessions.size(), 3);
        // A loaded course keeps its tables, not the documents.
        for (const clsSession *session : qAsConst(lectures.sessions))
            QVERIFY(session->document.isNull());

        // Flattens a session's score table into one line per remote. Sorting makes two tables
        // comparable whatever order their containers are walked in.
        auto scoresOf = [](const clsSession *session) {
            QStringList scores;
            for (auto it = session->studentScores.cbegin(); it != session->studentScores.cend(); ++it)
                scores << QStringLiteral("%1 %2 %3 %4")
                              .arg(it.key())
                              .arg(it.value().value(QStringLiteral("totalScore")))
                              .arg(it.value().value(QStringLiteral("PerfPoints")))
                              .arg(it.value().value(QStringLiteral("PartPoints")));
            scores.sort();
            return scores;
        };
        clsSession *edited = lectures.sessions.last();
        QCOMPARE(edited->fileName, QStringLiteral("L1309231102.xml"));
        const QStringList before = scoresOf(edited);
        // Changes the key of question 1 to "A", rescores and saves. The document needed for this
        // is let go again afterwards, as the next check shows.
        QVERIFY(edited->setCorrectAnswer(1, {{QStringLiteral("A"), 0}}, true));
        QVERIFY(edited->document.isNull());
        // Guards the comparison below: if the edit changed no score, the fresh load would agree
        // without proving anything.
        QVERIFY(scoresOf(edited) != before);

        clsLectures fresh(folder.path());
        QVERIFY(fresh.loadSessions(nullptr));
        QCOMPARE(fresh.sessions.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The edited list still holds its tables in memory, while the fresh one read the
            // files. Equal scores show that the edit reached the disk and that both ways of
            // scoring agree.
            QCOMPARE(scoresOf(fresh.sessions.at(i)), scoresOf(lectures.sessions.at(i)));
            QCOMPARE(fresh.sessions.at(i)->getTotalPointsPossible(),
                     lectures.sessions.at(i)->getTotalPointsPossible());
        }
        QCOMPARE(fresh.sessions.last()->getCorrectAnswers(1), QStringList{QStringLiteral("A")});
    }

    void deleteSession()
    {
        WorkingFolder folder;
        writeTwoSessions(folder.path());
        clsLectures lectures(folder.path());
        QVERIFY(lectures.loadSessions(nullptr));
        // A QPointer turns null when its object is destroyed, so it can tell whether the list
        // deleted the session or merely dropped the pointer.
        const QPointer<clsSession> newest(lectures.sessions.at(0));
        const QPointer<clsSession> oldest(lectures.sessions.at(1));
        QVERIFY(lectures.deleteSession(0));
        QCOMPARE(lectures.sessions.size(), 1);
        // The list owned the document it dropped.
        QVERIFY(newest.isNull());
        QCOMPARE(lectures.sessions.at(0), oldest.data());
        // Deleting renames the file with the "x" prefix, so the data stays on disk.
        QVERIFY(QFileInfo::exists(folder.path() + QStringLiteral("/SessionData/xL2401081000.xml")));
        // An index beyond the end is accepted as nothing to do and returns true.
        QVERIFY(lectures.deleteSession(5));

        // A session whose file cannot be renamed stays listed.
        QVERIFY(QFile::remove(folder.path() + QStringLiteral("/SessionData/L2401011000.xml")));
        // With its file gone the rename fails, and the entry must survive: neither removed from
        // the list nor destroyed.
        QVERIFY(!lectures.deleteSession(0));
        QCOMPARE(lectures.sessions.size(), 1);
        QVERIFY(!oldest.isNull());
        QVERIFY(QFileInfo::exists(folder.path() + QStringLiteral("/SessionData/xL2401081000.xml")));
    }

    void loadsOnAnotherThread()
    {
        WorkingFolder folder;
        writeTwoSessions(folder.path());
        clsLectures lectures(folder.path());
        QCOMPARE(lectures.countSessionFiles(), 2);
        LoadControl control;
        std::atomic<bool> result{false};
        std::unique_ptr<QThread> worker(QThread::create([&] { result = lectures.loadSessions(&control); }));
        worker->start();
        // Polls from the main thread while its event loop keeps running, until the load reports
        // its end or the macro's time limit passes.
        QTRY_VERIFY(lectures.isLoadFinished());
        // The load can report its end before the worker has stored its return value. Waiting for
        // the thread makes sure the result is set before it is read.
        QVERIFY(worker->wait(30000));
        QVERIFY(result);
        QCOMPARE(lectures.sessions.size(), 2);
        // The documents belong to the list's thread, not the finished worker.
        for (const clsSession *session : qAsConst(lectures.sessions))
            QCOMPARE(session->thread(), QThread::currentThread());
        QCOMPARE(lectures.getTotalScores(QString()), 7.0);
    }

    void cancelFromAnotherThread()
    {
        WorkingFolder folder;
        writeTwoSessions(folder.path());
        writeSessionFile(folder.path(), QStringLiteral("L2401151000.xml"), lectureXml({{a, "A", ""}}));
        clsLectures lectures(folder.path());
        QCOMPARE(lectures.countSessionFiles(), 3);

        // The loader reaches the second file, then waits until this thread
        // has cleared the flag.
        LoadControl control;
        QSemaphore reached;
        QSemaphore cleared;
        std::atomic<bool> waited{false};
        control.onCall = [&] {
            // The exchange lets the hook block once only. Later calls for the same file would
            // otherwise wait for a second release that never comes.
            if (lectures.currentFile() == 2 && !waited.exchange(true)) {
                reached.release();
                // The time limit keeps a failed test from leaving the loader blocked for good.
                cleared.tryAcquire(1, 30000);
            }
        };
        std::atomic<bool> result{true};
        std::unique_ptr<QThread> worker(QThread::create([&] { result = lectures.loadSessions(&control); }));
        worker->start();
        QVERIFY(reached.tryAcquire(1, 30000));
        QVERIFY(!lectures.isLoadFinished());
        // The flag must be cleared before the semaphore is released. In the other order the loader
        // could wake, still read true and carry on.
        control.flag.store(false);
        cleared.release();
        QVERIFY(worker->wait(30000));
        QVERIFY(!result);
        QVERIFY(lectures.isLoadFinished());
        // The first file had already been passed when the load was stopped. A cancelled load keeps
        // no partial result, so sessions, IDs and loans are all empty.
        QVERIFY(lectures.sessions.isEmpty());
        QVERIFY(lectures.sessionClickerIds.isEmpty());
        QVERIFY(lectures.getLoanedClickers().isEmpty());
        // The position is not reset by cancelling: it stays at the file where the loader stopped.
        QCOMPARE(lectures.currentFile(), 2);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in a source file, which is why the generated moc code is included below it.
QTEST_GUILESS_MAIN(TestClsLectures)
#include "tst_clslectures.moc"
