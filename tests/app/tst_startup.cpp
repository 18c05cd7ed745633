// Start-up and shut-down of the real program: each test runs the built binary
// in temporary working folders, offscreen and unattended (message boxes close
// themselves and print their text to standard error).

#include "support/mappedlibraries.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// An upper bound, not a delay: the waits return as soon as their condition holds, so a good run
// does not take this long.
constexpr int startTimeoutMs = 30000;
// 1 GiB, 1073741824 bytes: a debug log of exactly this size is emptied at the start, one of
// 1073741823 bytes is kept and appended to.
constexpr qint64 sizeLimit = 0x40000000;

} // namespace

// A test gets folders from newWorkDir(), launches the program with start(), waits for a sign of
// progress in the folder and usually ends with stop(). Folders and processes are kept in members,
// because a failed QVERIFY returns from the test at once and cleanup() must still find what is
// left.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Instances are told apart by the runtime and temporary folders the
        // program sees, so these tests never meet another run's instance.
        m_instanceDir.reset(new QTemporaryDir);
        QVERIFY(m_instanceDir->isValid());
    }

    // Runs after failed tests too. A process still running here belongs to a test that returned
    // before its stop(), and is killed so that it cannot outlive the test.
    void cleanup()
    {
        for (QProcess *process : qAsConst(m_processes)) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        qDeleteAll(m_processes);
        m_processes.clear();
        // Drops the last references, and with them QTemporaryDir deletes the folders. This comes
        // after the kills, so that no program is still writing into a folder being removed.
        m_workDirs.clear();
    }

    void firstStartInEmptyFolder()
    {
        const QString work = newWorkDir();
        QProcess *app = start(work);
        QVERIFY(waitUntilStarted(app, work));
        // The files are read after the program has ended, when its logs and settings are written
        // out.
        QVERIFY(stop(app));

        const QDir dir(work);
        QVERIFY(dir.exists(QStringLiteral("Classes")));
        QVERIFY(dir.exists(QStringLiteral("Resources/DeletedCourses")));
        const QByteArray config = TestFiles::readAll(dir.filePath(QStringLiteral("Resources/Config.xml")));
        QVERIFY(config.contains("<ConfigSettings "));
        QVERIFY(config.endsWith("\r\n"));
        // The settings model's first read creates the global configuration.
        const QByteArray global =
            TestFiles::readAll(dir.filePath(QStringLiteral("Resources/global_config.xml")));
        QVERIFY2(global.contains("<Settings>"), global.constData());
        // Equal counts mean that no LF stands without its CR: "a\r\nb\n" would give 2 against 1.
        QCOMPARE(config.count("\n"), config.count("\r\n"));
        const QString source = QStringLiteral(BALLOTIX_SOURCE_DIR "/resources/Deployment/");
        QCOMPARE(TestFiles::readAll(dir.filePath(QStringLiteral("Resources/seedDemographics.sqlite"))),
                 TestFiles::readAll(source + QStringLiteral("SqlFiles/seedDemographics.sqlite")));
        QCOMPARE(TestFiles::readAll(dir.filePath(QStringLiteral("QuickStartGuide.pdf"))),
                 TestFiles::readAll(source + QStringLiteral("CommonFiles/QuickStartGuide.pdf")));
        QCOMPARE(TestFiles::readAll(dir.filePath(QStringLiteral("UserGuide.pdf"))),
                 TestFiles::readAll(source + QStringLiteral("CommonFiles/UserGuide.pdf")));

        const QString errorLog =
            QString::fromUtf8(TestFiles::readAll(dir.filePath(QStringLiteral("errorlog.txt"))));
        // The start comes first; what the settings and the language picker
        // note after it are Debug entries too.
        QVERIFY2(QRegularExpression(QStringLiteral("\\ADebug: main\\(\\): entered at \\w{3} \\w{3} [ \\d]\\d "
                                                   "\\d\\d:\\d\\d:\\d\\d \\d{4}\r\n\n"))
                     .match(errorLog)
                     .hasMatch(),
                 qPrintable(errorLog));
        // Entries end with CR LF LF, so the split leaves an empty piece after the last one, which
        // SkipEmptyParts drops.
        for (const QString &entry : errorLog.split(QStringLiteral("\r\n\n"), Qt::SkipEmptyParts))
            QVERIFY2(entry.startsWith(QLatin1String("Debug: ")), qPrintable(entry));
        // The debug log is opt-in: the tests that read it create the file first, and a start
        // without it must not make one.
        QVERIFY(!dir.exists(QStringLiteral("bx7debuglog.txt")));

        // The key table: created once, readable by its owner only.
        const QFileInfo keys(dir.filePath(QStringLiteral("SchoolCryptKeys.csv")));
        QVERIFY(keys.exists());
        QVERIFY(!(keys.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        // One CR LF for each of the 20 rows, the same shape as the table built in
        // existingFilesAreLeftAlone().
        QCOMPARE(TestFiles::readAll(keys.filePath()).count("\r\n"), 20);
    }

    void existingFilesAreLeftAlone()
    {
        const QString work = newWorkDir();
        const QDir dir(work);
        QVERIFY(dir.mkpath(QStringLiteral("Resources")));
        // Files that a first start would create itself. Here they exist beforehand with other
        // content, so a rewrite by the program would show.
        const QStringList files = {QStringLiteral("Resources/Config.xml"),
                                   QStringLiteral("Resources/seedDemographics.sqlite"),
                                   QStringLiteral("QuickStartGuide.pdf"), QStringLiteral("UserGuide.pdf"),
                                   QStringLiteral("SchoolCryptKeys.csv")};
        QByteArray keyTable;
        // The key table has to be a usable one, as the program refuses to start with a broken
        // table. Adding 10 keeps the ending at two digits, so the keys have equal length and
        // differ: id 1 ends in 11, id 20 in 30.
        for (int id = 1; id <= 20; ++id)
            keyTable += "\"" + QByteArray::number(id) + "\",\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1" +
                        QByteArray::number(id + 10) + "\"\r\n";
        // The other files hold just "ours", which is neither XML, a database nor a PDF; the start
        // must get through with them all the same.
        for (const QString &file : files)
            QVERIFY(TestFiles::makeFile(dir.filePath(file),
                                        file.endsWith(QLatin1String(".csv")) ? keyTable : "ours\n"));
        QProcess *app = start(work);
        QVERIFY(waitUntilStarted(app, work));
        QVERIFY(stop(app));
        for (const QString &file : files)
            QCOMPARE(TestFiles::readAll(dir.filePath(file)),
                     file.endsWith(QLatin1String(".csv")) ? keyTable : "ours\n");
    }

    void debugLogLines()
    {
        const QString work = newWorkDir();
        // The file's presence turns the debug log on, even when it is empty.
        QVERIFY(TestFiles::makeFile(work + QStringLiteral("/bx7debuglog.txt")));
        QProcess *app = start(work);
        QVERIFY(waitUntilStarted(app, work));
        QVERIFY(stop(app));

        const QList<QByteArray> lines =
            TestFiles::readAll(work + QStringLiteral("/bx7debuglog.txt")).split('\n');
        // Keeps the loop below from passing on a log that is nearly empty.
        QVERIFY(lines.size() > 20);
        QVERIFY(lines.last().isEmpty()); // every line ends with LF
        const QString time = QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{1,3}");
        // Captures the source file (1), the line (2) and the function (3), which the checks below
        // use to see where a message came from. The hexadecimal number follows the closing
        // bracket.
        const QRegularExpression debug(
            QStringLiteral("\\ADebug: %1 .* \\((.*):(\\d+), (.*)\\) [0-9a-f]+\\z").arg(time));
        // Warnings and critical messages differ from debug lines in having the hexadecimal number
        // inside the bracket.
        const QRegularExpression other(
            QStringLiteral("\\A(Warning|Critical): %1 .* \\(.*:\\d+, .* [0-9a-f]+\\)\\z").arg(time));
        // Each flag is set when its message is found and tells whether the message came from the
        // expected place. It is assigned, not or-ed, so if a message appears twice the later line
        // decides.
        bool started = false;
        bool screens = false;
        bool layout = false;
        // Leaves out the last element, the empty piece after the final LF.
        for (const QByteArray &bytes : lines.mid(0, lines.size() - 1)) {
            const QString line = QString::fromUtf8(bytes);
            if (line.startsWith(QLatin1String("Debug: "))) {
                const QRegularExpressionMatch match = debug.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                if (line.contains(QLatin1String(" started a debug message logging...")))
                    started = match.captured(1).endsWith(QLatin1String("main.cpp"));
                if (line.contains(QLatin1String("Number of screens: 1")))
                    screens = match.captured(3).contains(QLatin1String("logScreens"));
                if (line.contains(QLatin1String("Moved inside the classes folder")))
                    layout = match.captured(1).endsWith(QLatin1String("coursemodel.cpp"));
            } else if (!line.isEmpty()) {
                // Empty lines are let through; anything else that is not a debug line must be a
                // warning or critical message, so a fatal one fails the test.
                QVERIFY2(other.match(line).hasMatch(), qPrintable(line));
            }
        }
        QVERIFY(started);
        QVERIFY(screens);
        QVERIFY(layout);
    }

    void debugLogSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("1 GiB is emptied") << sizeLimit << true;
        QTest::newRow("one byte less is appended to") << sizeLimit - 1 << false;
    }

    void debugLogSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, emptied);
        const QString work = newWorkDir();
        const QString path = work + QStringLiteral("/bx7debuglog.txt");
        {
            // The block closes the file before the program starts, so the program finds it at its
            // full size.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: no disk space used
        }
        QProcess *app = start(work);
        QVERIFY(waitUntilStarted(app, work));
        QVERIFY(stop(app));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (emptied) {
            // The new log lines are far smaller than 1 MiB, so a size below that shows that the
            // old content is gone.
            QVERIFY(file.size() < 1024 * 1024);
            QVERIFY(file.read(7) == "Debug: ");
        } else {
            QVERIFY(file.size() > size);
            // Reads across the seam: the last zero byte of the old content, then the first 7
            // characters of the new. For 1073741823 bytes the seek goes to 1073741822.
            QVERIFY(file.seek(size - 1));
            // The length is given because the text starts with a zero byte, where the constructor
            // without a length would stop and give an empty array.
            QCOMPARE(file.read(8), QByteArray("\0Debug: ", 8));
        }
        // Reads on from the current position, just behind the seam in the appended case, so the
        // gigabyte before it is never loaded.
        QVERIFY(file.readAll().contains(" started a debug message logging..."));
    }

    void secondInstanceAndUpdateFlag()
    {
        const QString first = newWorkDir();
        QProcess *running = start(first);
        // The first instance must be through its own check before the next start, or the two could
        // race for the instance. It keeps running until the end of the test.
        QVERIFY(waitUntilStarted(running, first));

        // A real second instance: refused with 0 before any folder exists.
        const QString second = newWorkDir();
        QProcess *refused = start(second);
        // A refused program ends by itself, so the test waits for the exit instead of calling
        // stop().
        QVERIFY(refused->waitForFinished(startTimeoutMs));
        QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
        QCOMPARE(refused->exitCode(), 0);
        QVERIFY(refused->readAllStandardError().contains("Ballotix is already running."));
        QVERIFY(!QDir(second).exists(QStringLiteral("Classes")));
        // The entry is written before the instance check, so even a refused start leaves its line
        // in the log.
        QVERIFY(TestFiles::readAll(second + QStringLiteral("/errorlog.txt"))
                    .startsWith("Debug: main(): entered at "));

        // Right after an update the check is skipped, once: the flag goes.
        // With the updates switch at its production value no clean-up runs,
        // though the start lives well past the 500 ms it would wait.
        const QString updated = newWorkDir();
        QVERIFY(TestFiles::makeFile(updated + QStringLiteral("/updateFlag"), "flag update file\n"));
        QVERIFY(TestFiles::makeFile(updated + QStringLiteral("/logdump.txt")));
        QProcess *afterUpdate = start(updated);
        QVERIFY(waitUntilStarted(afterUpdate, updated));
        QVERIFY(!QFile::exists(updated + QStringLiteral("/updateFlag")));
        // False means still running after 1000 ms, twice the 500 ms after which a clean-up would
        // begin.
        QVERIFY(!afterUpdate->waitForFinished(1000));
        QVERIFY(stop(afterUpdate));
        const QByteArray dump = TestFiles::readAll(updated + QStringLiteral("/logdump.txt"));
        QVERIFY(dump.contains("IUpdater::IUpdater()--workingFolder="));
        // This absence counts because the check above has shown that the updater does write to the
        // dump.
        QVERIFY(!dump.contains("IUpdater::postInstallation() started"));

        // The same folder, now without the flag. The program started after the update has ended,
        // so the refusal comes from the first instance, which still holds its place.
        QProcess *again = start(updated);
        QVERIFY(again->waitForFinished(startTimeoutMs));
        QCOMPARE(again->exitCode(), 0);
        QVERIFY(again->readAllStandardError().contains("Ballotix is already running."));

        QVERIFY(stop(running));
    }

    void startAfterKilledInstance()
    {
        const QString first = newWorkDir();
        QProcess *killed = start(first);
        QVERIFY(waitUntilStarted(killed, first));
        // SIGKILL gives the program no chance to run its shut-down, so whatever marks the instance
        // is left as it was. The next start sees the same instance folder and must take over.
        killed->kill();
        QVERIFY(killed->waitForFinished(10000));
        QCOMPARE(killed->exitStatus(), QProcess::CrashExit);

        const QString second = newWorkDir();
        QProcess *next = start(second);
        QVERIFY(waitUntilStarted(next, second));
        // And it holds the instance again: a further start is refused.
        const QString third = newWorkDir();
        QProcess *refused = start(third);
        QVERIFY(refused->waitForFinished(startTimeoutMs));
        QCOMPARE(refused->exitCode(), 0);
        QVERIFY(!QDir(third).exists(QStringLiteral("Classes")));
        QVERIFY(stop(next));
    }

    // A regular file where a folder must go: creating it fails even for root.
    void unwritableLayout_data() { TestFiles::addLayoutBlockerRows(); }

    void unwritableLayout()
    {
        QFETCH(QString, blocker);
        QFETCH(QByteArray, entry);
        const QString work = newWorkDir();
        // Makes the parent folders only, so that the last part of the path is free for the
        // blocking file.
        QVERIFY(QDir(work).mkpath(QFileInfo(blocker).path()));
        QVERIFY(TestFiles::makeFile(work + QStringLiteral("/") + blocker));
        QProcess *app = start(work);
        QVERIFY(app->waitForFinished(startTimeoutMs));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        // The system keeps the low 8 bits of an exit code: -1 becomes 256 - 1 = 255.
        QCOMPARE(app->exitCode(), 255); // exit(-1)
        const QByteArray log = TestFiles::readAll(work + QStringLiteral("/errorlog.txt"));
        const QByteArray final =
            "Fatal: CourseModel::CourseModel(): Ops: An error occurred in creating classes and "
            "trash folder. Exiting application!\r\n\n";
        // With endsWith() the row's entry must come directly before the fatal one, and nothing may
        // be logged after that.
        QVERIFY2(log.endsWith(entry + final), log.constData());
        const QByteArray shown = app->readAllStandardError();
        QVERIFY(shown.contains("<b>Error writing to disk</b>"));
        QVERIFY(shown.contains("Unable to create course sub-folders."));

        // The instance it held is free again.
        const QString next = newWorkDir();
        // Uses the same instance folder as the failed start, so it would be refused if that one
        // had left the instance taken.
        QProcess *second = start(next);
        QVERIFY(waitUntilStarted(second, next));
        QVERIFY(stop(second));
    }

    void missingCipherStopsTheStart()
    {
        const QString work = newWorkDir();
        QProcessEnvironment env;
        // Keeps QCA from loading its provider plugins, which supply the AES cipher.
        env.insert(QStringLiteral("QCA_NO_PLUGINS"), QStringLiteral("1"));
        QProcess *app = start(work, env);
        QVERIFY(app->waitForFinished(startTimeoutMs));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        // -3 in 8 bits: 256 - 3 = 253.
        QCOMPARE(app->exitCode(), 253); // -3
        QVERIFY(app->readAllStandardError().contains("The AES-256-CBC cipher is not available"));
        QVERIFY(TestFiles::readAll(work + QStringLiteral("/errorlog.txt"))
                    .contains("Fatal: main(): QCA provides no aes256-cbc-pkcs7\r\n\n"));
        // The cipher is checked before the layout and the key table are made, so a start stopped
        // here leaves neither behind.
        QVERIFY(!QDir(work).exists(QStringLiteral("Classes")));
        QVERIFY(!QDir(work).exists(QStringLiteral("SchoolCryptKeys.csv")));
    }

    // A key table that is not whole would leave every encrypted value under
    // an empty key: the start stops, and the file stays as it was.
    void unusableKeyTableStopsTheStart_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("zero bytes") << QByteArray();
        // The row itself has the right form; the table is unusable because the other 19 are
        // absent.
        QTest::newRow("one key") << QByteArray("\"1\",\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\"\r\n");
    }

    void unusableKeyTableStopsTheStart()
    {
        QFETCH(QByteArray, table);
        const QString work = newWorkDir();
        const QString path = work + QStringLiteral("/SchoolCryptKeys.csv");
        QVERIFY(TestFiles::makeFile(path, table));
        QProcess *app = start(work);
        QVERIFY(app->waitForFinished(startTimeoutMs));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        // -4 in 8 bits: 256 - 4 = 252, which tells this stop from the missing cipher's 253.
        QCOMPARE(app->exitCode(), 252); // -4
        QVERIFY(app->readAllStandardError().contains(
            "The encryption key table \"SchoolCryptKeys.csv\" cannot be used"));
        const QByteArray log = TestFiles::readAll(work + QStringLiteral("/errorlog.txt"));
        QVERIFY2(log.contains("Critical: SchoolCryptKey::loadKeyTable(): "), log.constData());
        QVERIFY(!QDir(work).exists(QStringLiteral("Classes")));
        QCOMPARE(TestFiles::readAll(path), table);
    }

    // The run command's way: the program reaches the start window with the
    // engine searching for a base (none is plugged here), and SIGTERM ends
    // it through its normal shut-down, the log written to its last line.
    void reachesTheStartWindowAndQuitsOnSigterm()
    {
        const QString work = newWorkDir();
        const QString log = work + QStringLiteral("/bx7debuglog.txt");
        QVERIFY(TestFiles::makeFile(log));
        QProcess *app = start(work, storedLanguage());
        // The texts may appear in any order; the wait ends once the log holds all four.
        QVERIFY(waitForLog(app, log,
                           {QByteArrayLiteral("StateMainWinShown::onEntry"),
                            QByteArrayLiteral("StateSearchingBase::onEntry"),
                            QByteArrayLiteral("launchConnect()"), QByteArrayLiteral("Machine started!")}));
        QVERIFY(!TestFiles::readAll(log).contains("StateBaseFound"));
        QVERIFY(stop(app));

        const QByteArray text = TestFiles::readAll(log);
        QVERIFY(text.contains("signal 15 received, quitting"));
        QVERIFY(text.contains("StateFinal::onEntry"));
        // The shut-down is main's last line.
        const QByteArray last = text.trimmed().split('\n').constLast();
        // trimmed() takes off the final LF, without which the last element of the split would be
        // empty.
        QVERIFY2(last.contains("main(): shut down, exit code 0"), last.constData());
        // The engine's threads ended before the program did.
        QVERIFY(text.indexOf("EventLoop: finished io.run()") < text.indexOf("main(): shut down"));
        // indexOf() gives -1 for a text that is absent, and -1 would pass the comparison above, so
        // the entry's presence is checked as well.
        QVERIFY(text.contains("EventLoop: finished io.run()"));
    }

    // What the start does not need stays unloaded: roll call's Qt Quick, the
    // key strokes' XTest, the charts' web engine and the SQLite driver come
    // with their first use (libX11 itself comes with Qt's GUI library,
    // through libGL).
    void startWindowWithoutLaterLibraries()
    {
        const QString work = newWorkDir();
        const QString log = work + QStringLiteral("/bx7debuglog.txt");
        QVERIFY(TestFiles::makeFile(log));
        QProcess *app = start(work, storedLanguage());
        QVERIFY(waitForLog(app, log, {QByteArrayLiteral("StateMainWinShown::onEntry")}));
        // Taken while the program runs: its mapped libraries can be looked up by this number only
        // as long as it lives.
        const QString pid = QString::number(app->processId());
        // Shows first that the lookup finds a library known to be loaded; otherwise an empty
        // result below would prove nothing.
        QVERIFY(!mappedAmong({QStringLiteral("libQt5Widgets.")}, pid).isEmpty());
        QCOMPARE(mappedAmong({QStringLiteral("libQt5Quick"), QStringLiteral("libQt5Qml"),
                              QStringLiteral("libQt5WebEngine"), QStringLiteral("libXtst."),
                              QStringLiteral("libballotix_chartview."),
                              QStringLiteral("libballotix_rollcallview."), QStringLiteral("libqsqlite.")},
                             pid),
                 QStringList());
        QVERIFY(stop(app));
    }

    // Every library the executable names is loaded before main() runs: the
    // X and XTest libraries are opened by the first key stroke instead, and
    // Boost's libraries are linked in.
    void executableNeedsNoLaterLibraries()
    {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(BALLOTIX_BINARY)});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QByteArray dynamic = readelf.readAllStandardOutput();
        // Makes sure that readelf printed the list in the expected form before names are found
        // absent from it.
        QVERIFY2(dynamic.contains("(NEEDED)") && dynamic.contains("libQt5Core.so"), dynamic.constData());
        // The dynamic section lists direct dependencies, not those that other libraries bring
        // along. The dot closes the name, so libX11-xcb would not be taken for libX11.
        for (const char *library : {"libX11.", "libXtst.", "libboost_"})
            QVERIFY2(!dynamic.contains(library), library);
    }

private:
    // A language stored by an earlier run: the picker closes at once.
    QProcessEnvironment storedLanguage()
    {
        // The configuration folder is one of the work folders, so cleanup() removes it with the
        // others.
        const QString config = newWorkDir();
        QDir(config).mkpath(QStringLiteral("orvelle"));
        TestFiles::makeFile(config + QStringLiteral("/orvelle/ballotix.conf"),
                            "[General]\nlanguage=build133\n");
        QProcessEnvironment env;
        // Holds just this one variable; start() lays it over the system environment.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        return env;
    }

    // Polls the whole log until it contains each of the texts, in any order. Gives false when the
    // time is up or the program has ended, even if the texts were written by then.
    bool waitForLog(QProcess *process, const QString &log, const QList<QByteArray> &needles)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < startTimeoutMs) {
            if (process->state() != QProcess::Running)
                return false;
            const QByteArray text = TestFiles::readAll(log);
            if (std::all_of(needles.begin(), needles.end(),
                            [&text](const QByteArray &needle) { return text.contains(needle); }))
                return true;
            // Serves as the pause between two looks. No event loop runs here, so this call is also
            // what lets QProcess notice that the program has ended; with a plain sleep state()
            // would stay at Running.
            process->waitForFinished(50);
        }
        return false;
    }

    // The folder lives until cleanup(), because m_workDirs keeps its object; with a local object
    // it would be deleted on return. The shared pointer is needed as QTemporaryDir cannot be
    // copied into a list.
    QString newWorkDir()
    {
        auto dir = std::make_shared<QTemporaryDir>();
        m_workDirs << dir;
        return dir->isValid() ? dir->path() : QString();
    }

    QProcess *start(const QString &work, const QProcessEnvironment &extra = QProcessEnvironment())
    {
        auto *process = new QProcess;
        // Registered before the launch, so cleanup() finds the process however the test goes on.
        m_processes << process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BALLOTIX_NONINTERACTIVE"), QStringLiteral("1"));
        // Both variables point to one folder per test, so programs started within a test see each
        // other as instances even though their work folders differ.
        env.insert(QStringLiteral("TMPDIR"), m_instanceDir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_instanceDir->path());
        // Comes last, so a test's own values win over the system's and those set above.
        env.insert(extra);
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(work);
        process->start(QStringLiteral(BALLOTIX_BINARY), QStringList());
        // The result is not passed on: a launch that failed shows in the callers' waits, where the
        // process is not running.
        process->waitForStarted(startTimeoutMs);
        return process;
    }

    // The trash folder is the last part of the layout, made after the
    // single-instance check: once it exists the start is through.
    bool waitUntilStarted(QProcess *process, const QString &work)
    {
        // Needs a folder in which no earlier run has made the trash folder, or the wait would
        // succeed at once. That is why the tests call newWorkDir() before each start they wait for
        // in this way.
        const QString marker = work + QStringLiteral("/Resources/DeletedCourses");
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < startTimeoutMs) {
            if (process->state() != QProcess::Running)
                return false;
            if (QDir(marker).exists())
                return true;
            process->waitForFinished(20);
        }
        return false;
    }

    // SIGTERM: the program leaves its event loop and shuts down normally.
    bool stop(QProcess *process)
    {
        // True takes three things: an end within the time limit, no crash, and exit code 0.
        // waitForFinished() also gives false for a process already known to have ended, so a
        // program that quit by itself beforehand does not count as stopped.
        process->terminate();
        return process->waitForFinished(startTimeoutMs) && process->exitStatus() == QProcess::NormalExit &&
               process->exitCode() == 0;
    }

    QScopedPointer<QTemporaryDir> m_instanceDir;
    QList<std::shared_ptr<QTemporaryDir>> m_workDirs;
    // Owned here: start() creates them and cleanup() deletes them, so tests use the pointers
    // without freeing them.
    QList<QProcess *> m_processes;
};

// The test itself needs no display; the program under test gets its offscreen platform through the
// environment set in start().
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
