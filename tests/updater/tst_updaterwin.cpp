/*
 * Checks how the updater treats an installation folder: finding and removing the update flag,
 * being wired to the dialog and download manager, and cleaning up after an installation. Each test
 * works in a fresh temporary folder that init() makes current. UpdaterWin takes its working folder
 * from the current one at construction, so that switch has to come before the updater is built.
 * The clean-up tests then compare what is left on disk with what was laid out.
 */
#include "core/ballotixvariables.h"
#include "polling/actionlist.h"
#include "support/testfiles.h"
#include "updater/updatergui.h"
#include "updater/updaterwin.h"
#include "updater/winupdatedownloadmanager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestUpdaterWin : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so the two
    // postInstallation rows share no files.
    void init()
    {
        // The new folder is created before reset() deletes the previous one, which is still
        // current, or holds the current one, at that moment.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    void workingFolderAndFlag()
    {
        BallotixVariables variables;
        ActionList actions(&variables);
        UpdaterWin updater(&actions, &variables);
        QCOMPARE(updater.getWorkingDir().absolutePath(), QDir(m_dir->path()).absolutePath());
        QVERIFY(!updater.isUpdateFlagPresent());
        QVERIFY(TestFiles::makeFile(QStringLiteral("updateFlag"), "flag update file\n"));
        QVERIFY(updater.isUpdateFlagPresent());
        QVERIFY(updater.updateFlagExists());
        QVERIFY(updater.removeUpdateFlag());
        QVERIFY(!QFile::exists(QStringLiteral("updateFlag")));
        QVERIFY(updater.removeUpdateFlag()); // nothing to remove is fine

        // The flag is looked up in the folder of construction, not the current one.
        QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
        QVERIFY(TestFiles::makeFile(QStringLiteral("elsewhere/updateFlag")));
        QVERIFY(QDir::setCurrent(QStringLiteral("elsewhere")));
        // The original folder lost its flag above while the current one has one, so a lookup
        // relative to the current folder would wrongly succeed here.
        QVERIFY(!updater.isUpdateFlagPresent());
    }

    void dialogRegistersItself()
    {
        BallotixVariables variables;
        ActionList actions(&variables);
        UpdaterWin updater(&actions, &variables);
        WinUpdateDownloadManager manager(&updater, &variables);
        UpdaterGUI gui(&updater, &manager, &variables);
        QCOMPARE(manager.getUpdater(), &updater);
        QCOMPARE(gui.windowTitle(), QStringLiteral("%1 Software Update").arg(variables.productName));
    }

    void postInstallation_data()
    {
        QTest::addColumn<bool>("archiveCurrentVersion");
        QTest::newRow("backup archived") << true;
        QTest::newRow("backup flagged for deletion") << false;
    }

    void postInstallation()
    {
        QFETCH(bool, archiveCurrentVersion);
        const QDir w(m_dir->path());
        const QString backup = QStringLiteral("Archive/Version_7.28.0_b133");
        QVERIFY(w.mkpath(QStringLiteral("Archive/newVersion/Libs")));
        QVERIFY(TestFiles::makeFile(w.filePath(QStringLiteral("Archive/newVersion/Libs/lib.dat"))));
        QVERIFY(TestFiles::makeFile(w.filePath(QStringLiteral("Archive/newVersion/deleteAfter")),
                                    "flag delete folder\n"));
        QVERIFY(w.mkpath(backup));
        QVERIFY(TestFiles::makeFile(w.filePath(backup + QStringLiteral("/ballotix"))));
        // Only the marker file differs between the rows: with false the backup holds deleteAfter
        // and must vanish, with true it has none and must stay.
        if (!archiveCurrentVersion)
            QVERIFY(TestFiles::makeFile(w.filePath(backup + QStringLiteral("/deleteAfter")),
                                        "flag delete folder\n"));
        QVERIFY(w.mkpath(QStringLiteral("Archive/Version_7.27.0_b120")));
        for (const char *name : {"updateFlag", "7za.exe", "package.zip", "package.tar.gz", "notes.txt"})
            QVERIFY(TestFiles::makeFile(w.filePath(QLatin1String(name))));
        QVERIFY(w.mkpath(QStringLiteral("Classes/Math")));

        BallotixVariables variables;
        ActionList actions(&variables);
        UpdaterWin updater(&actions, &variables);
        QAction check(QStringLiteral("Check for Update"));
        QSignalSpy triggered(&check, &QAction::triggered);
        updater.setCheckForUpdatesAction(&check);
        // Called by name on the same thread, the slot runs before this returns, so the spy can be
        // read without an event loop. An unknown name would run nothing and leave the count at 0.
        QMetaObject::invokeMethod(&updater, "postInstallation"); // a slot, virtual
        QCOMPARE(triggered.count(), 1);

        QVERIFY(!w.exists(QStringLiteral("Archive/newVersion")));
        QCOMPARE(w.exists(backup), archiveCurrentVersion);
        QVERIFY(w.exists(QStringLiteral("Archive/Version_7.27.0_b120")));
        for (const char *gone : {"updateFlag", "7za.exe", "package.zip", "package.tar.gz"})
            QVERIFY2(!w.exists(QLatin1String(gone)), gone);
        QVERIFY(w.exists(QStringLiteral("notes.txt")));
        QVERIFY(w.exists(QStringLiteral("Classes/Math")));
    }

    void postInstallationOnEmptyFolder()
    {
        BallotixVariables variables;
        // With a null action list and no check action, construction and clean-up must still work.
        UpdaterWin updater(nullptr, &variables);
        updater.postInstallation(); // no action set: nothing to trigger
        // The clean-up must not create anything either; hidden entries would not be listed by this
        // filter.
        QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// The dialog and the actions need the application object that this macro's main() creates.
QTEST_MAIN(TestUpdaterWin)
#include "tst_updaterwin.moc"
