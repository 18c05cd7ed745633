#include "core/ballotixvariables.h"
#include "polling/actionlist.h"
#include "support/updatepeer.h"
#include "updater/updaterfixture.h"
#include "updater/updatergui.h"
#include "updater/updaterwin.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QString backup = QStringLiteral("Archive/Version_7.28.0_b133");
const QString package = QStringLiteral("ballotix-QA-134.zip");
const QString newVersion = QStringLiteral("7.29.0");

// A program for the folder that does what the program does first at its
// start: finish an installation the journal names. It runs this test program
// so, as the given version, and writes what it found to the file
// $BALLOTIX_TEST_LAUNCH_RECORD names.
QByteArray startingProgram(const QString &version)
{
    return "#!/bin/sh\n\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\" --start-up " +
           version.toUtf8() +
           " > \"$BALLOTIX_TEST_LAUNCH_RECORD.part\" &&\n"
           "  mv \"$BALLOTIX_TEST_LAUNCH_RECORD.part\" \"$BALLOTIX_TEST_LAUNCH_RECORD\"\n";
}

// What the engine asks of the update dialog, counted.
class CountingGUI : public UpdaterGUI
{
public:
    using UpdaterGUI::UpdaterGUI;
    void reset() override
    {
        ++resets;
        UpdaterGUI::reset();
    }
    void retry() override
    {
        ++retries;
        UpdaterGUI::retry();
    }
    int resets = 0;
    int retries = 0;
};

// The installed updater with one step, and one rollback step, run inside a
// fault: folders made unwritable while it runs, or a plain failure.
class FaultyUpdater : public UpdaterWin
{
public:
    using Fault = std::function<std::unique_ptr<BlockedFolders>()>;
    using UpdaterWin::UpdaterWin;

    void faultInStep(int index, Fault fault, bool fail = false)
    {
        stepFault = std::move(fault);
        stepFails = fail;
        stepOriginal = steps.at(index);
        steps[index] = static_cast<Step>(&FaultyUpdater::faultyStep);
    }
    // times < 0: every pass.
    void faultInRollback(int index, Fault fault, int times)
    {
        rollbackFault = std::move(fault);
        rollbackFaults = times;
        rollbackOriginal = rollbackSteps.at(index);
        rollbackSteps[index] = static_cast<Step>(&FaultyUpdater::faultyRollback);
    }

private:
    bool faultyStep()
    {
        const auto blocked = stepFault ? stepFault() : nullptr;
        return !stepFails && (this->*stepOriginal)();
    }
    bool faultyRollback()
    {
        const auto blocked = rollbackFaults != 0 ? rollbackFault() : nullptr;
        if (rollbackFaults > 0)
            --rollbackFaults;
        return (this->*rollbackOriginal)();
    }

public:
    // The free space the unpacking sees; negative: the disk's.
    qint64 free = -1;

protected:
    qint64 freeSpaceBytes() const override { return free >= 0 ? free : UpdaterWin::freeSpaceBytes(); }

private:
    Fault stepFault;
    bool stepFails = false;
    Step stepOriginal = nullptr;
    Fault rollbackFault;
    int rollbackFaults = 0;
    Step rollbackOriginal = nullptr;
};

// Answers the failure dialogs as they open inside the engine: a button by its
// text, or "close" for the window's close button.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(QStringList answerList) : answers(std::move(answerList))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            handled.erase(std::remove_if(handled.begin(), handled.end(),
                                         [](const QPointer<QDialog> &d) { return !d || !d->isVisible(); }),
                          handled.end());
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                if (!dialog || !dialog->isVisible() || handled.contains(dialog) ||
                    !dialog->objectName().startsWith(QLatin1String("UpdateFail")))
                    continue;
                handled << dialog;
                seen << dialog->objectName();
                const QString answer = answers.isEmpty() ? QStringLiteral("close") : answers.takeFirst();
                if (answer == QLatin1String("close")) {
                    dialog->close();
                    continue;
                }
                QAbstractButton *chosen = nullptr;
                for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
                    if (button->text() == answer)
                        chosen = button;
                // A dialog without the expected button is closed, so a
                // wrong turn fails the test rather than hanging it.
                if (chosen)
                    chosen->click();
                else
                    dialog->close();
            }
        });
        timer.start(5);
    }
    QStringList seen;

private:
    QStringList answers;
    QList<QPointer<QDialog>> handled;
    QTimer timer;
};

class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

enum class Fault {
    None,
    ReadOnlyInstall,
    BadEntry,
    BlockedLibs,
    BlockedBackup,
    ReadOnlyW,
    Fails,
    NoLibs,
    NoProgram,
    NoQuickStart,
    NotExecutable
};

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    void init()
    {
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        m_w = m_tmp->filePath(QStringLiteral("W"));
        QVERIFY(QDir().mkpath(m_w));
        m_previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_w));
        m_launched = m_tmp->filePath(QStringLiteral("launched"));
        qputenv("BALLOTIX_TEST_LAUNCH_RECORD", QFile::encodeName(m_launched));
    }

    void cleanup() { QDir::setCurrent(m_previous); }

    void goodInstall_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::newRow("archiving on") << true;
        QTest::newRow("archiving off") << false;
    }

    void goodInstall()
    {
        QFETCH(bool, archive);
        makeInstallation();
        QVERIFY(makePackage(Fault::None));
        const auto kept = snapshot(m_w, {QStringLiteral("logdump.txt")});
        BallotixVariables variables;
        ActionList actions(&variables);
        QSignalSpy quit(actions.actions.value(13), &QAction::triggered);
        UpdaterWin updater(&actions, &variables);
        updater.setArchive(archive);
        updater.setPackageFileName(package);
        DialogAnswerer answerer({});
        updater.run();
        QCOMPARE(answerer.seen, QStringList());

        QStringList runLines;
        for (int i = 0; i <= 12; ++i)
            runLines << QStringLiteral("IUpdater::run()--stepNumber=%1, returnValue=1").arg(i);
        runLines << QStringLiteral("IUpdater::run()--needRollback=0");
        QCOMPARE(logLines(QStringLiteral("IUpdater::run()--")), runLines);
        for (const char *line :
             {"IUpdater::additionalWork()--return=true", "IUpdater::launchNewInstance()--return=true",
              "IUpdater::closeInstance()--return=true"})
            QVERIFY2(logLines(QLatin1String(line)).size() == 1, line);
        // The new program was started by its absolute path, without
        // arguments, before the quit action.
        QTRY_VERIFY(QFileInfo::exists(m_launched));
        QCOMPARE(fileBytes(m_launched), QFile::encodeName(w(QStringLiteral("ballotix"))) + "\n0\n");
        QCOMPARE(quit.count(), 1);

        // The old version in the backup folder, the new one in W.
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/ballotix"))), QByteArray("old program"));
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/Libs/libcore.so.1"))), QByteArray("old core"));
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/Libs/.hidden"))), QByteArray("old hidden"));
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/UserGuide.pdf"))), QByteArray("old guide"));
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/QuickStartGuide.pdf"))), QByteArray("old quick"));
        QCOMPARE(fileBytes(w(QStringLiteral("ballotix"))), recordingProgram());
        QVERIFY(QFileInfo(w(QStringLiteral("ballotix"))).isExecutable());
        QCOMPARE(fileBytes(w(QStringLiteral("Libs/libcore.so.1"))), QByteArray("new core"));
        QCOMPARE(fileBytes(w(QStringLiteral("Libs/newlib.so"))), QByteArray("new lib"));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("Libs/.hidden"))));
        QCOMPARE(fileBytes(w(QStringLiteral("UserGuide.pdf"))), QByteArray("new guide"));
        QCOMPARE(fileBytes(w(QStringLiteral("QuickStartGuide.pdf"))), QByteArray("new quick"));
        // Resources, course data and earlier archives are never touched.
        const auto after = snapshot(m_w);
        for (const QString &name : kept.keys())
            if (name.startsWith(QLatin1String("Resources")) || name.startsWith(QLatin1String("Classes")) ||
                name.startsWith(QLatin1String("Archive/Version_7.27.0_b120")))
                QCOMPARE(after.value(name), kept.value(name));
        // The flag files.
        QCOMPARE(fileBytes(w(QStringLiteral("updateFlag"))), QByteArray("flag update file\n"));
        QCOMPARE(fileBytes(w(QStringLiteral("Archive/newVersion/deleteAfter"))),
                 QByteArray("flag delete folder\n"));
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/deleteAfter"))),
                 archive ? QByteArray() : QByteArray("flag delete folder\n"));

        // The same version installed again keeps the first backup as it is
        // and backs up into a numbered folder beside it.
        const auto firstBackup = snapshot(w(backup));
        QVERIFY(QFile::remove(w(QStringLiteral("logdump.txt"))));
        QVERIFY(writeFileWithMode(w(QStringLiteral("logdump.txt")), QByteArray(), 0666));
        QVERIFY(QFile::remove(m_launched));
        updater.run();
        QCOMPARE(logLines(QStringLiteral("IUpdater::run()--")), runLines);
        QTRY_VERIFY(QFileInfo::exists(m_launched));
        QCOMPARE(updater.getBackupFolderName(), QStringLiteral("Version_7.28.0_b133_2"));
        compareSnapshots(snapshot(w(backup)), firstBackup);
        QCOMPARE(fileBytes(w(backup + QStringLiteral("_2/ballotix"))), recordingProgram());
        QCOMPARE(fileBytes(w(QStringLiteral("ballotix"))), recordingProgram());
        QVERIFY(QFileInfo::exists(w(QStringLiteral("Archive/Version_7.27.0_b120/ballotix"))));
    }

    void rollback_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("archive");
        const Fault faults[] = {Fault::ReadOnlyInstall,
                                Fault::BadEntry,
                                Fault::BlockedLibs,
                                Fault::BlockedBackup,
                                Fault::Fails,
                                Fault::ReadOnlyW,
                                Fault::NoLibs,
                                Fault::NoProgram,
                                Fault::Fails,
                                Fault::NoQuickStart,
                                Fault::Fails,
                                Fault::Fails,
                                Fault::Fails};
        for (bool archive : {true, false})
            for (int step = 0; step <= 12; ++step)
                QTest::addRow("step %d, archiving %s", step, archive ? "on" : "off")
                    << step << int(faults[step]) << archive;
        for (bool archive : {true, false})
            QTest::addRow("step 11, program not executable, archiving %s", archive ? "on" : "off")
                << 11 << int(Fault::NotExecutable) << archive;
    }

    // A fault at step k runs the partners k down to 0, and W is as before.
    void rollback()
    {
        QFETCH(int, step);
        QFETCH(int, fault);
        QFETCH(bool, archive);
        makeInstallation();
        // An earlier backup of the running version, which the update keeps.
        QVERIFY(writeFileWithMode(w(backup + QStringLiteral("/ballotix")), "earlier backup", 0755));
        const auto before = snapshot(m_w, {QStringLiteral("logdump.txt")});
        QVERIFY(makePackage(Fault(fault)));

        BallotixVariables variables;
        ActionList actions(&variables);
        FaultyUpdater updater(&actions, &variables);
        CountingGUI gui(&updater, nullptr, &variables);
        updater.setArchive(archive);
        updater.setPackageFileName(package);
        injectStepFault(updater, step, Fault(fault));
        DialogAnswerer answerer({QStringLiteral("Cancel")});
        updater.run();

        QCOMPARE(answerer.seen, QStringList{QStringLiteral("UpdateFailWarning")});
        QCOMPARE(gui.resets, 1);
        QCOMPARE(gui.retries, 0);
        QCOMPARE(logLines(QStringLiteral("IUpdater::run()--")).mid(step),
                 QStringList({QStringLiteral("IUpdater::run()--stepNumber=%1, returnValue=0").arg(step),
                              QStringLiteral("IUpdater::run()--needRollback=1")}));
        QCOMPARE(rollbackLines(), descending(step, 0));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateFlag"))));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("Archive/x"))));
        // The downloaded package went with the rollback; the earlier backup stays.
        QVERIFY(!QFileInfo::exists(w(package)));
        compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt")}), before);
        // Only the step-12 fault follows a start, of a program whose file
        // the rollback then moved away.
        if (step < 12)
            QVERIFY(!QFileInfo::exists(m_launched));
    }

    void restoreAgain_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("retries");
        QTest::newRow("then Try Again") << "Try Again" << 0 << 1;
        QTest::newRow("then Cancel") << "Cancel" << 1 << 0;
    }

    // A partner that fails once: "Try restore again" goes on from it, and
    // only the nested pass answers to the dialog.
    void restoreAgain()
    {
        QFETCH(QString, answer);
        QFETCH(int, resets);
        QFETCH(int, retries);
        makeInstallation();
        QVERIFY(makePackage(Fault::NoQuickStart));
        const auto before = snapshot(m_w, {QStringLiteral("logdump.txt"), package});
        BallotixVariables variables;
        ActionList actions(&variables);
        FaultyUpdater updater(&actions, &variables);
        CountingGUI gui(&updater, nullptr, &variables);
        QSignalSpy cancel(gui.getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);
        updater.setPackageFileName(package);
        updater.faultInRollback(3, blockW(), 1);
        DialogAnswerer answerer({QStringLiteral("Try restore again"), answer});
        updater.run();

        QCOMPARE(answerer.seen,
                 QStringList({QStringLiteral("UpdateFailCritical"), QStringLiteral("UpdateFailWarning")}));
        QCOMPARE(gui.resets, resets);
        QCOMPARE(gui.retries, retries);
        QCOMPARE(cancel.count(), resets);
        QStringList passes = descending(9, 4);
        passes << QStringLiteral("3=0") << descending(3, 0);
        QCOMPARE(rollbackLines(), passes);
        compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt")}), before);
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateJournal"))));
    }

    void giveUpRestore_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Download Manually") << "Download Manually";
        QTest::newRow("closed") << "close";
    }

    void giveUpRestore()
    {
        QFETCH(QString, answer);
        makeInstallation();
        QVERIFY(makePackage(Fault::NoQuickStart));
        BallotixVariables variables;
        ActionList actions(&variables);
        FaultyUpdater updater(&actions, &variables);
        CountingGUI gui(&updater, nullptr, &variables);
        updater.setPackageFileName(package);
        updater.faultInRollback(3, blockW(), -1);
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        DialogAnswerer answerer({answer});
        updater.run();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

        QCOMPARE(answerer.seen, QStringList{QStringLiteral("UpdateFailCritical")});
        QCOMPARE(gui.resets, 1);
        QCOMPARE(gui.retries, 0);
        QStringList pass = descending(9, 4);
        pass << QStringLiteral("3=0");
        QCOMPARE(rollbackLines(), pass);
        QCOMPARE(recorder.opened.size(), answer == QLatin1String("close") ? 0 : 1);
        // Nothing below the failed partner ran: the old files wait in the
        // backup, and the journal tells the next start to go on from there.
        QCOMPARE(fileBytes(w(backup + QStringLiteral("/ballotix"))), QByteArray("old program"));
        QVERIFY(fileBytes(w(QStringLiteral("updateJournal"))).startsWith("step=3\nphase=rollback\n"));
        BallotixVariables next;
        UpdaterWin restarted(nullptr, &next);
        QVERIFY(!restarted.interruptedInstallComplete());
        QCOMPARE(restarted.finishInterruptedInstall(), IUpdater::Interrupted::RolledBack);
        QCOMPARE(fileBytes(w(QStringLiteral("ballotix"))), QByteArray("old program"));
        QVERIFY(!QFileInfo::exists(w(backup)));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateJournal"))));
    }

    void warningAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("opened");
        QTest::newRow("Try Again") << "Try Again" << 0 << 1 << 0;
        QTest::newRow("Cancel") << "Cancel" << 1 << 0 << 0;
        QTest::newRow("Download Manually") << "Download Manually" << 1 << 0 << 1;
        QTest::newRow("closed") << "close" << 1 << 0 << 0;
    }

    void warningAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(int, resets);
        QFETCH(int, retries);
        QFETCH(int, opened);
        makeInstallation();
        QVERIFY(makePackage(Fault::None));
        BallotixVariables variables;
        ActionList actions(&variables);
        FaultyUpdater updater(&actions, &variables);
        CountingGUI gui(&updater, nullptr, &variables);
        QSignalSpy cancel(gui.getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);
        updater.setPackageFileName(package);
        updater.faultInStep(4, nullptr, true);
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        DialogAnswerer answerer({answer});
        updater.run();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

        QCOMPARE(answerer.seen, QStringList{QStringLiteral("UpdateFailWarning")});
        QCOMPARE(gui.resets, resets);
        QCOMPARE(gui.retries, retries);
        QCOMPARE(cancel.count(), resets);
        QCOMPARE(recorder.opened.size(), opened);
        if (opened)
            QCOMPARE(recorder.opened.first(), QUrl(variables.webSiteUrl));
    }

    // A "Libs" folder that cannot be renamed whole is rebuilt at the target,
    // and its rollback undoes that.
    void libsFallback()
    {
        makeInstallation();
        const QString libs = w(QStringLiteral("Libs"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/icudtl.dat"), "old icu"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/qtwebengine_resources.pak"), "old pak"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/QtWebEngine/x/core.bin"), "engine"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/QtWebEngine/y.bin"), "engine file"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/qtwebengine_locales/y"), "locale"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/bx7debuglog.txt"), "log"));
        const auto before = snapshot(m_w, {QStringLiteral("logdump.txt")});
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        QVERIFY(updater.prepareFolders());
        // A folder of that name already at the target refuses the rename.
        const QString target = w(backup + QStringLiteral("/Libs"));
        QVERIFY(writeFileWithMode(target + QStringLiteral("/icudtl.dat"), "stale icu"));

        QVERIFY(updater.renameOld_Libs());
        QCOMPARE(fileBytes(target + QStringLiteral("/icudtl.dat")), QByteArray("old icu"));
        QCOMPARE(fileBytes(libs + QStringLiteral("/icudtl.dat")), QByteArray("old icu"));
        QCOMPARE(fileBytes(target + QStringLiteral("/qtwebengine_resources.pak")), QByteArray("old pak"));
        QVERIFY(QFileInfo::exists(libs + QStringLiteral("/qtwebengine_resources.pak")));
        QCOMPARE(fileBytes(target + QStringLiteral("/libcore.so.1")), QByteArray("old core"));
        QVERIFY(!QFileInfo::exists(libs + QStringLiteral("/libcore.so.1")));
        QCOMPARE(fileBytes(target + QStringLiteral("/.hidden")), QByteArray("old hidden"));
        QCOMPARE(fileBytes(target + QStringLiteral("/plugins/platform.so")), QByteArray("old plugin"));
        QVERIFY(QFileInfo::exists(libs + QStringLiteral("/QtWebEngine/x/core.bin")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/QtWebEngine/x")));
        QCOMPARE(fileBytes(target + QStringLiteral("/QtWebEngine/y.bin")), QByteArray("engine file"));
        QCOMPARE(fileBytes(target + QStringLiteral("/qtwebengine_locales/y")), QByteArray("locale"));
        QVERIFY(QFileInfo::exists(libs + QStringLiteral("/bx7debuglog.txt")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/bx7debuglog.txt")));

        QVERIFY(updater.rollback_renameOld_Libs());
        const auto after = snapshot(m_w, {QStringLiteral("logdump.txt"), QStringLiteral("Archive/newVersion"),
                                          backup, QStringLiteral("updateFlag")});
        compareSnapshots(after, before);
    }

    // A copy that cannot be made fails the rebuilt move.
    void libsFallbackCopyFails()
    {
        makeInstallation();
        const QString libs = w(QStringLiteral("Libs"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/icudtl.dat"), "old icu"));
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        QVERIFY(updater.prepareFolders());
        const QString target = w(backup + QStringLiteral("/Libs"));
        QVERIFY(
            QDir().mkpath(target + QStringLiteral("/icudtl.dat/inside"))); // a folder is no file to replace
        QVERIFY(!updater.renameOld_Libs());
    }

    // The operations no step calls pack and unpack through the same tool.
    void namedArchive()
    {
        makeInstallation();
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        const QString archive = m_tmp->filePath(QStringLiteral("libs.zip"));
        QVERIFY(updater.zipLibsFolder(w(QStringLiteral("Libs")), archive));
        const QString target = m_tmp->filePath(QStringLiteral("unpacked"));
        QVERIFY(updater.unzip(archive, target));
        compareSnapshots(snapshot(target + QStringLiteral("/Libs")), snapshot(w(QStringLiteral("Libs"))));
        QVERIFY(makeZip(archive, {ZipEntry{QStringLiteral("../escape"), "x"}}));
        QVERIFY(!updater.unzip(archive, target));
        QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("escape"))));
    }

    // Hidden entries go too; a link is removed, never followed; the first
    // entry that stays ends the emptying.
    void emptyDir()
    {
        const QString folder = w(QStringLiteral("Archive/newVersion"));
        QVERIFY(writeFileWithMode(folder + QStringLiteral("/.dot"), "x"));
        QVERIFY(writeFileWithMode(folder + QStringLiteral("/Libs/.hidden/file"), "x"));
        QVERIFY(writeFileWithMode(w(QStringLiteral("Classes/keep.xml")), "keep"));
        QVERIFY(QFile::link(w(QStringLiteral("Classes")), folder + QStringLiteral("/courses")));
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        QDir dir(folder);
        QVERIFY(updater.emptyDir(dir));
        QVERIFY(
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(fileBytes(w(QStringLiteral("Classes/keep.xml"))), QByteArray("keep"));

        QVERIFY(writeFileWithMode(folder + QStringLiteral("/locked/a"), "x"));
        {
            BlockedFolders blocked({folder + QStringLiteral("/locked")}, {m_tmp->path()});
            QVERIFY(!updater.emptyDir(dir));
        }
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/locked/a")));
    }

    // An archive that would unpack beyond the free space or 50 times its
    // own size, or that names one path twice, fails the unpacking step
    // before a byte is written; the rollback then restores W.
    void unpackingBounds_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("free");
        QTest::newRow("zip bomb") << UpdatePeer::zipBomb(64 * 1024 * 1024) << qint64(-1);
        QByteArray fine;
        {
            QTemporaryDir made;
            QVERIFY(::makePackage(made.filePath(QStringLiteral("p.zip"))));
            fine = fileBytes(made.filePath(QStringLiteral("p.zip")));
        }
        // The package unpacks to a few hundred bytes.
        QTest::newRow("more than the free space") << fine << qint64(100);
        QTest::newRow("one file twice")
            << UpdatePeer::zipOf({{QStringLiteral("ballotix"), recordingProgram()},
                                  {QStringLiteral("Libs/libcore.so.1"), "new core"},
                                  {QStringLiteral("ballotix"), "#!/bin/sh\necho second\n"}})
            << qint64(-1);
    }

    void unpackingBounds()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, free);
        QVERIFY(!archive.isEmpty());
        makeInstallation();
        const auto before = snapshot(m_w, {QStringLiteral("logdump.txt")});
        QVERIFY(writeFileWithMode(w(package), archive));
        BallotixVariables variables;
        ActionList actions(&variables);
        FaultyUpdater updater(&actions, &variables);
        updater.free = free;
        updater.setPackageFileName(package);
        DialogAnswerer answerer({QStringLiteral("Cancel")});
        updater.run();
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("UpdateFailWarning")});
        QCOMPARE(logLines(QStringLiteral("IUpdater::run()--")).mid(1),
                 QStringList({QStringLiteral("IUpdater::run()--stepNumber=1, returnValue=0"),
                              QStringLiteral("IUpdater::run()--needRollback=1")}));
        QCOMPARE(logLines(QStringLiteral("UpdaterWin::unzip()--")).size(), 1);
        compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt")}), before);
    }

    // A kill at any step or rollback partner, before, inside or after its
    // work, and a start of the program file in the folder: the folder is the
    // old installation byte for byte or the new one complete.
    void killedAtEveryStep_data()
    {
        QTest::addColumn<bool>("rollingBack");
        QTest::addColumn<int>("step");
        // -1 before the work, 0 after it, n inside it after its n-th file
        // operation.
        QTest::addColumn<int>("at");
        const auto add = [](bool rollingBack, int step, int at) {
            const QString where = at < 0    ? QStringLiteral("before")
                                  : at == 0 ? QStringLiteral("after")
                                            : QStringLiteral("inside (%1)").arg(at);
            QTest::addRow("%s %d, %s its work", rollingBack ? "partner" : "step", step, qPrintable(where))
                << rollingBack << step << at;
        };
        // Before a step differs from after the one before it only by the
        // journal: that matters where the journal's step decides between
        // rolling back and completing.
        for (int step = 0; step <= 12; ++step) {
            if (step == 0 || step == 10)
                add(false, step, -1);
            add(false, step, 0);
        }
        for (int step : {3, 5, 9})
            add(false, step, 1);
        // A rollback from step 10, when every file has moved.
        for (int step = 10; step >= 0; --step) {
            add(true, step, -1);
            add(true, step, 0);
        }
        for (int step : {0, 1, 5, 9})
            add(true, step, 1);
        for (int at : {1, 2, 3})
            add(true, 7, at);
    }

    void killedAtEveryStep()
    {
        QFETCH(bool, rollingBack);
        QFETCH(int, step);
        QFETCH(int, at);
        if (m_installed.isEmpty())
            QVERIFY(installedReference());
        prepareKillFolder(m_w);
        const auto old = snapshot(m_w, {QStringLiteral("logdump.txt"), package});

        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--install-child"), m_w,
                            rollingBack ? QStringLiteral("rollback") : QStringLiteral("install"),
                            QString::number(step), QString::number(at)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted(10000));
        const QByteArray expected = "at " + QByteArray::number(step) + "\n";
        QByteArray said;
        QDeadlineTimer deadline(20000);
        while (!said.contains(expected) && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            said += child.readAllStandardOutput();
        }
        QVERIFY2(said.contains(expected), said.constData());
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateFlag"))));
        // The new program started by the installation finishes first.
        const bool launched = !rollingBack && step >= 11 && at >= 0;
        if (launched) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_launched), 10000);
            QVERIFY(QFile::remove(m_launched));
        }

        // The next start, of whatever program stands in the folder.
        const bool complete = !rollingBack && step >= 10;
        const QByteArray found = startProgram();
        if (!launched)
            QCOMPARE(found, complete ? QByteArray("installed=1 completed\n")
                                     : QByteArray("installed=0 rolled back\n"));
        else // unless the new program got there first
            QVERIFY2(found == "installed=1 completed\n" || found == "installed=0 none\n", found.constData());
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateJournal"))));
        if (complete) // the package, still there, differs only in the time its entries were packed
            compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt"), package}), m_installed);
        else
            compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt")}), old);
        // A start again finds nothing to finish.
        QCOMPARE(startProgram(), QByteArray("installed=0 none\n"));
    }

    // A journal that another installation left, or one whose folders have
    // gone since (a reinstall by hand), moves no file: it is logged and
    // removed, and the start goes on as any other.
    void journalOfAnotherInstall_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<bool>("newVersionFolder");
        QTest::addColumn<bool>("backupFolder");
        const auto text = [](int step, const char *from, const char *to,
                             const char *backupName) -> QByteArray {
            return "step=" + QByteArray::number(step) + "\nphase=install\nfrom=" + from + "\nto=" + to +
                   "\nbackup=" + backupName + "\npackage=" + package.toUtf8() + "\n";
        };
        // Its partner would move the older backup's "Libs" into W.
        QTest::newRow("another version, step 2")
            << text(2, "7.26.0", "7.27.0", "Version_7.27.0_b120") << true << true;
        // It would count as an update just installed.
        QTest::newRow("another version, step 11")
            << text(11, "7.26.0", "7.27.0", "Version_7.27.0_b120") << true << true;
        // Its partner would make "newVersion" again and move "Libs" into it.
        QTest::newRow("newVersion gone, step 6")
            << text(6, "7.28.0", "7.29.0", "Version_7.28.0_b133") << false << true;
        QTest::newRow("backup gone, step 3")
            << text(3, "7.28.0", "7.29.0", "Version_7.28.0_b133") << true << false;
        QTest::newRow("empty") << QByteArray() << true << true;
        QTest::newRow("torn") << text(6, "7.28.0", "7.29.0", "Version_7.28.0_b133").left(20) << true << true;
    }

    void journalOfAnotherInstall()
    {
        QFETCH(QByteArray, journal);
        QFETCH(bool, newVersionFolder);
        QFETCH(bool, backupFolder);
        makeInstallation();
        QVERIFY(writeFileWithMode(w(QStringLiteral("Archive/Version_7.27.0_b120/Libs/libolder.so")),
                                  "older lib"));
        if (newVersionFolder)
            QVERIFY(
                writeFileWithMode(w(QStringLiteral("Archive/newVersion/Libs/libcore.so.1")), "someone's"));
        if (backupFolder)
            QVERIFY(writeFileWithMode(w(backup + QStringLiteral("/ballotix")), "earlier backup", 0755));
        QVERIFY(writeFileWithMode(w(package), "a package"));
        QVERIFY(writeFileWithMode(w(QStringLiteral("updateJournal")), journal));
        const QStringList ignored{QStringLiteral("logdump.txt"), QStringLiteral("errorlog.txt"),
                                  QStringLiteral("updateJournal")};
        const auto before = snapshot(m_w, ignored);

        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        QVERIFY(!updater.interruptedInstallComplete());
        const IUpdater::Interrupted outcome = updater.finishInterruptedInstall();
        compareSnapshots(snapshot(m_w, ignored), before);
        QCOMPARE(outcome, IUpdater::Interrupted::Ignored);
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateJournal"))));
        QVERIFY(fileBytes(w(QStringLiteral("errorlog.txt"))).contains("left unused and removed"));
        QCOMPARE(updater.finishInterruptedInstall(), IUpdater::Interrupted::None);
    }

    // The fallback of a rollback's "Libs" move makes no folder to take them.
    void rollbackMakesNoFolder()
    {
        makeInstallation();
        const auto before = snapshot(m_w, {QStringLiteral("logdump.txt")});
        BallotixVariables variables;
        UpdaterWin updater(nullptr, &variables);
        QVERIFY(!updater.rollback_renameNew_Libs());
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("Archive/newVersion"))));
        compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt")}), before);
    }

    // A journal that cannot be written on a full disk stops the install:
    // what was done is rolled back, the failure is shown, the old program
    // stays.
    void journalOnFullDisk()
    {
        SmallTmpfs disk(m_tmp->filePath(QStringLiteral("disk")), 512);
        if (!disk.isMounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs could be mounted: ") + disk.errorString()));
        m_w = m_tmp->filePath(QStringLiteral("disk/W"));
        QVERIFY(QDir().mkpath(m_w));
        QVERIFY(QDir::setCurrent(m_w));
        makeInstallation();
        QVERIFY(makePackage(Fault::None));
        const auto before = snapshot(m_w, {QStringLiteral("logdump.txt"), package});
        BallotixVariables variables;
        ActionList actions(&variables);
        FaultyUpdater updater(&actions, &variables);
        CountingGUI gui(&updater, nullptr, &variables);
        updater.setPackageFileName(package);
        // The disk fills up while the first files move: the next journal
        // does not fit.
        updater.faultInStep(2, [&disk]() -> std::unique_ptr<BlockedFolders> {
            disk.fill();
            return nullptr;
        });
        DialogAnswerer answerer({QStringLiteral("Cancel")});
        updater.run();
        disk.unfill();

        QCOMPARE(answerer.seen, QStringList{QStringLiteral("UpdateFailWarning")});
        QCOMPARE(gui.resets, 1);
        QVERIFY(!QFileInfo::exists(m_launched));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateJournal"))));
        QVERIFY(!QFileInfo::exists(w(QStringLiteral("updateFlag"))));
        compareSnapshots(snapshot(m_w, {QStringLiteral("logdump.txt")}), before);
        QVERIFY(QDir::setCurrent(m_tmp->path()));
    }

private:
    QString w(const QString &name) const { return m_w + QLatin1Char('/') + name; }

    void makeInstallation() { ::makeInstallation(m_w); }

    // An installation whose old program and the package's new one finish an
    // interrupted installation as they start, and the package beside it.
    void prepareKillFolder(const QString &folder)
    {
        ::makeInstallation(folder);
        QVERIFY(writeFileWithMode(folder + QStringLiteral("/ballotix"),
                                  startingProgram(QStringLiteral("7.28.0")), 0755));
        PackageContents contents;
        contents.programText = startingProgram(newVersion);
        QVERIFY(::makePackage(folder + QLatin1Char('/') + package, contents));
    }

    // What an installation left to run to its end makes of the folder,
    // without the flag that only a finished run writes.
    bool installedReference()
    {
        const QString folder = m_tmp->filePath(QStringLiteral("reference"));
        prepareKillFolder(folder);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--install-child"), folder, QStringLiteral("install"),
                     QStringLiteral("-1"), QStringLiteral("0")});
        if (!child.waitForFinished(20000) || child.exitCode() != 0)
            return false;
        // The new program it started has found the journal finished or
        // finished it itself.
        if (!QTest::qWaitFor([this] { return QFileInfo::exists(m_launched); }, 10000))
            return false;
        QFile::remove(m_launched);
        m_installed =
            snapshot(folder, {QStringLiteral("logdump.txt"), QStringLiteral("updateFlag"), package});
        return !QFileInfo::exists(folder + QStringLiteral("/updateJournal"));
    }

    // Starts the program file in W as the user's launcher would and returns
    // what it found at its start.
    QByteArray startProgram()
    {
        QProcess program;
        program.setWorkingDirectory(m_w);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(w(QStringLiteral("ballotix")), QStringList());
        if (!program.waitForFinished(10000) || program.exitStatus() != QProcess::NormalExit ||
            program.exitCode() != 0)
            return "not started: " + program.errorString().toUtf8();
        const QByteArray found = fileBytes(m_launched);
        QFile::remove(m_launched);
        return found;
    }

    bool makePackage(Fault fault)
    {
        PackageContents contents;
        contents.program = fault != Fault::NoProgram;
        contents.programMode = fault == Fault::NotExecutable ? 0644 : 0755;
        contents.libs = fault != Fault::NoLibs;
        contents.quickStart = fault != Fault::NoQuickStart;
        contents.entryOutside = fault == Fault::BadEntry;
        return ::makePackage(w(package), contents);
    }

    FaultyUpdater::Fault blockW() const
    {
        const QStringList folders{m_w};
        const QStringList parents{m_tmp->path()};
        return [folders, parents] { return std::make_unique<BlockedFolders>(folders, parents); };
    }

    void injectStepFault(FaultyUpdater &updater, int step, Fault fault)
    {
        const QStringList parents{m_tmp->path()};
        QStringList folders;
        switch (fault) {
        case Fault::ReadOnlyInstall: // W and its archive folder
            folders = QStringList{m_w, w(QStringLiteral("Archive"))};
            break;
        case Fault::BlockedLibs: // the folder and the backup it would go to
            folders = QStringList{w(QStringLiteral("Libs")), w(backup)};
            break;
        case Fault::BlockedBackup: // the numbered backup beside the earlier one
            folders = QStringList{w(backup + QStringLiteral("_2"))};
            break;
        case Fault::ReadOnlyW:
            folders = QStringList{m_w};
            break;
        case Fault::Fails:
            updater.faultInStep(step, nullptr, true);
            return;
        default: // the package holds the fault
            return;
        }
        updater.faultInStep(
            step, [folders, parents] { return std::make_unique<BlockedFolders>(folders, parents); });
    }

    QStringList logLines(const QString &start) const
    {
        QStringList lines;
        const QStringList all =
            QString::fromUtf8(fileBytes(w(QStringLiteral("logdump.txt")))).split(QLatin1Char('\n'));
        for (const QString &line : all) {
            const int at = line.indexOf(start);
            if (at >= 0)
                lines << line.mid(at).trimmed();
        }
        return lines;
    }

    // "index=result" of each rollback step run, in order.
    QStringList rollbackLines() const
    {
        QStringList lines;
        static const QRegularExpression pattern(QStringLiteral("stepNumber=(\\d+), returnValue=(\\d)"));
        for (const QString &line : logLines(QStringLiteral("IUpdater::rollback()--"))) {
            const auto match = pattern.match(line);
            lines << match.captured(1) + QLatin1Char('=') + match.captured(2);
        }
        return lines;
    }

    static QStringList descending(int from, int to)
    {
        QStringList lines;
        for (int i = from; i >= to; --i)
            lines << QStringLiteral("%1=1").arg(i);
        return lines;
    }

    static void compareSnapshots(const QMap<QString, QString> &actual, const QMap<QString, QString> &expected)
    {
        for (const QString &name : expected.keys())
            QVERIFY2(actual.value(name) == expected.value(name),
                     qPrintable(name + QStringLiteral(": ") + actual.value(name) +
                                QStringLiteral(" instead of ") + expected.value(name)));
        QCOMPARE(actual.keys(), expected.keys());
    }

    QScopedPointer<QTemporaryDir> m_tmp;
    QString m_w;
    QString m_previous;
    QString m_launched;
    QMap<QString, QString> m_installed;
};

namespace {

// The engine of the kill test's child: it stops at one step, or at one
// rollback partner of a rollback from step 10, before, inside or after its
// work, says so and waits to be killed.
class PausingUpdater : public UpdaterWin
{
public:
    PausingUpdater(BallotixVariables *variables, bool rollingBack, int step, int at)
        : UpdaterWin(nullptr, variables), at(at), step(step)
    {
        if (step < 0)
            return;
        QList<Step> &list = rollingBack ? rollbackSteps : steps;
        original = list.at(step);
        list[step] = static_cast<Step>(&PausingUpdater::paused);
        if (rollingBack)
            steps[10] = static_cast<Step>(&PausingUpdater::fails);
    }

protected:
    void fileOperationDone() override
    {
        if (armed && ++operations == at)
            pause();
    }

private:
    bool fails() { return false; }
    bool paused()
    {
        if (at < 0)
            pause();
        armed = at > 0;
        (this->*original)();
        if (at > 0) {
            // Fewer operations than the test meant to stop after.
            std::printf("missed\n");
            std::fflush(stdout);
            std::_Exit(4);
        }
        pause();
        return false;
    }
    [[noreturn]] void pause()
    {
        std::printf("at %d\n", step);
        std::fflush(stdout);
        // Until the test kills this process.
        char line[16];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
        }
        std::_Exit(3);
    }

    int at;
    int step;
    bool armed = false;
    int operations = 0;
    Step original = nullptr;
};

int installChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    if (argc < 6 || !QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return 2;
    qputenv("BALLOTIX_TEST_LAUNCH_RECORD", argv[2] + QByteArray("/../launched"));
    BallotixVariables variables;
    PausingUpdater updater(&variables, qstrcmp(argv[3], "rollback") == 0, std::atoi(argv[4]),
                           std::atoi(argv[5]));
    updater.setPackageFileName(package);
    updater.setNewVersion(newVersion);
    updater.run();
    return 0;
}

// The start of the program in the folder, as the given version: what it
// does first with a journal.
int startUp(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    if (argc < 3)
        return 2;
    BallotixVariables variables;
    variables.versionFull = QString::fromLatin1(argv[2]);
    UpdaterWin updater(nullptr, &variables);
    const bool installed = updater.isUpdateFlagPresent() || updater.interruptedInstallComplete();
    const char *names[] = {"none", "completed", "rolled back", "rollback failed", "ignored"};
    std::printf("installed=%d %s\n", int(installed), names[int(updater.finishInterruptedInstall())]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--install-child") == 0)
        return installChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--start-up") == 0)
        return startUp(argc, argv);
    QApplication app(argc, argv);
    TestInstall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_install.moc"
