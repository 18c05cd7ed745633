/*
 * Tests how the updater finds the companion process and ends it, first against a made-up process
 * tree, then with a real child process. init() makes a fresh temporary folder the working folder
 * before each test, and cleanup() ends the child and goes back. enumeration() writes entries
 * shaped like Linux's /proc and points the updater at them with setProcRoot(). forceClose() and
 * the running rows of checkForTabulonOpen() call startCompanion() and judge by whether that child
 * exits.
 */
#include "core/ballotixvariables.h"
#include "support/messageboxanswerer.h"
#include "updater/updaterfixture.h"
#include "updater/updatergui.h"
#include "updater/updaterwin.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The companion gradebook program: found among the running processes and
// ended, after asking, before an update.
class TestCompanion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    void init()
    {
        // This also deletes the folder of the test before, which cleanup() has already left as the
        // working folder.
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        m_previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_tmp->path()));
        QVERIFY(writeFileWithMode(m_tmp->filePath(QStringLiteral("logdump.txt")), QByteArray()));
    }

    void cleanup()
    {
        // Runs after a failed check too, so a companion that is still alive ends here and not
        // after its 60 seconds.
        if (m_child) {
            m_child->kill();
            m_child->waitForFinished(5000);
            m_child.reset();
        }
        QDir::setCurrent(m_previous);
    }

    // An empty comm or exe means that enumeration() does not make that file. found is the expected
    // process id: 100 for the entry under test, -1 for none.
    void enumeration_data()
    {
        QTest::addColumn<QString>("comm");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<bool>("unreadableFirst");
        QTest::addColumn<int>("found");
        QTest::newRow("name") << "tabulon.exe"
                              << "" << false << 100;
        // Neither the name nor the executable's base name matches, so letter case counts. The next
        // row shows that the name may be just a part of comm.
        QTest::newRow("other letter case") << "Tabulon.exe"
                                           << "/opt/Tabulon.exe" << false << -1;
        QTest::newRow("name inside a longer one") << "xtabulon.exe-y"
                                                  << "" << false << 100;
        QTest::newRow("executable's base name") << "wine-preloader"
                                                << "/opt/app/tabulon.exe" << false << 100;
        // Only the last part of the executable's path counts, not a folder on the way to it.
        QTest::newRow("in a folder of that name") << "sh"
                                                  << "/opt/tabulon.exe/sh" << false << -1;
        QTest::newRow("no such process") << "ballotix"
                                         << "/opt/ballotix" << false << -1;
        QTest::newRow("unreadable entry skipped") << "tabulon.exe"
                                                  << "" << true << 100;
        QTest::newRow("unreadable entry only") << ""
                                               << "" << true << -1;
    }

    void enumeration()
    {
        QFETCH(QString, comm);
        QFETCH(QString, exe);
        QFETCH(bool, unreadableFirst);
        QFETCH(int, found);
        const QString proc = m_tmp->filePath(QStringLiteral("proc"));
        QVERIFY(writeFileWithMode(proc + QStringLiteral("/1/comm"), "systemd\n"));
        QVERIFY(writeFileWithMode(proc + QStringLiteral("/self/comm"), "tabulon.exe\n")); // not a process id
        QVERIFY(writeFileWithMode(proc + QStringLiteral("/77"), "tabulon.exe\n"));        // not a folder
        if (unreadableFirst) // a name that cannot be read, even by root
            QVERIFY(QDir().mkpath(proc + QStringLiteral("/50/comm")));
        if (!comm.isEmpty())
            QVERIFY(writeFileWithMode(proc + QStringLiteral("/100/comm"), comm.toUtf8() + '\n'));
        // The link is made whether or not its target exists, so the base name has to come from the
        // link's own text.
        if (!exe.isEmpty())
            QVERIFY(QFile::link(exe, proc + QStringLiteral("/100/exe")));

        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        updater.setProcRoot(proc);
        QCOMPARE(updater.tabulonFound(), found);
        QCOMPARE(updater.isTabulonRunning(), found >= 0);
    }

    // A real process of that name is found and ended; nothing is sent when
    // none was found.
    void forceClose()
    {
        startCompanion();
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        // To POSIX kill(), a process id of -1 means every process the caller may signal, so this
        // value must not get that far.
        int none = -1;
        updater.forceCloseTabulon(none);
        QVERIFY(!m_child->waitForFinished(300));

        int found = updater.tabulonFound();
        QCOMPARE(found, 100);
        QVERIFY(updater.isTabulonRunning());
        updater.forceCloseTabulon(found);
        QVERIFY(m_child->waitForFinished(5000));
        // QProcess reports a child ended by a signal as CrashExit; a sleep that ran out its time
        // would give NormalExit.
        QCOMPARE(m_child->exitStatus(), QProcess::CrashExit);
        QVERIFY(fileBytes(QStringLiteral("logdump.txt"))
                    .contains("UpdaterWin::forceCloseTabulon()--signalled=1, ended=1"));
    }

    // result is whether the update may go on, asked whether the question was shown. An agreement
    // given earlier skips the question, but the companion is still closed.
    void checkForTabulonOpen_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("closeAgreed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("asked");
        QTest::newRow("not running") << false << false << "" << true << false;
        QTest::newRow("running, Cancel Update") << true << false << "Cancel Update" << false << true;
        QTest::newRow("running, close and update")
            << true << false << "Close Tabulon and Update" << true << true;
        QTest::newRow("running, closing agreed") << true << true << "" << true << false;
    }

    void checkForTabulonOpen()
    {
        QFETCH(bool, running);
        QFETCH(bool, closeAgreed);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(bool, asked);
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        UpdaterGUI gui(&updater, nullptr, &variables);
        // A folder that does not exist stands for no processes, so whatever runs on the test
        // machine cannot change the outcome.
        if (running)
            startCompanion();
        else
            updater.setProcRoot(m_tmp->filePath(QStringLiteral("noprocesses")));
        updater.setCloseTabulon(closeAgreed);
        MessageBoxAnswerer answerer({answer});

        QCOMPARE(updater.checkForTabulonOpen(), result);
        const QStringList question{QStringLiteral(
            "Ballotix Vintaro Software Update|The Tabulon application must be closed before the update can "
            "be "
            "downloaded.|Tabulon will be closed if you choose to continue with installation process.")};
        QCOMPARE(answerer.seen, asked ? question : QStringList());
        if (running) {
            // With a companion running, going on with the update implies that it was closed. The
            // long wait returns as soon as the child exits; the short one is spent in full to see
            // that it stays alive.
            const bool ended = result;
            QCOMPARE(m_child->waitForFinished(ended ? 5000 : 300), ended);
            QCOMPARE(updater.getCloseTabulon(), ended);
        }
    }

private:
    // A copy of a small program under the companion's name.
    void startCompanion()
    {
        // Linux names a process after the file it was started from, so a renamed copy is enough to
        // give it the companion's name.
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        const QString copy = m_tmp->filePath(QStringLiteral("tabulon.exe"));
        QVERIFY(QFile::copy(sleep, copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
        m_child.reset(new QProcess);
        // Outlasts the waits in the tests, so an exit seen there is not the program ending by
        // itself.
        m_child->start(copy, {QStringLiteral("60")});
        QVERIFY(m_child->waitForStarted(5000));
    }

    QScopedPointer<QTemporaryDir> m_tmp;
    QScopedPointer<QProcess> m_child;
    QString m_previous;
};

QTEST_MAIN(TestCompanion)
#include "tst_companion.moc"
