// The first start after an update, with the updates switch passed in as on:
// the start window's "Check for Update" goes to the updater, and the
// clean-up runs from the event loop and ends by triggering it.

#include "programfixture.h"
#include "shell/startwindow/mainwindow.h"
#include "support/testfiles.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Tells the triggers from inside the clean-up from the start window's own.
class MarkingUpdater : public UpdaterWin
{
public:
    using UpdaterWin::UpdaterWin;
    void postInstallation() override
    {
        ++runs;
        running = true;
        UpdaterWin::postInstallation();
        running = false;
    }
    int runs = 0;
    bool running = false;
};

} // namespace

class TestUpdateFollowUp : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void followUp_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::newRow("after an update") << true;
        QTest::newRow("an ordinary start") << false;
    }

    void followUp()
    {
        QFETCH(bool, flag);
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        QVERIFY(TestFiles::makeFile(QStringLiteral("logdump.txt")));
        if (flag)
            QVERIFY(TestFiles::makeFile(QStringLiteral("updateFlag"), "flag update file\n"));

        auto *variables = new BallotixVariables(qApp);
        Splash splash{variables, QPixmap(), 'T'};
        ActionList actions{variables, nullptr};
        MarkingUpdater updater{&actions, variables};
        WinUpdateDownloadManager downloads{&updater, variables, nullptr};
        UpdaterGUI updaterGUI{&updater, &downloads, variables, nullptr};
        auto assembly =
            std::make_unique<Assembly>(qobject_cast<QApplication *>(qApp), variables, &splash, &actions,
                                       &updater, &updaterGUI, updater.isUpdateFlagPresent(), true);
        QObject::disconnect(&assembly->stateMachine->machine, &QStateMachine::finished, qApp, nullptr);

        QAction *check = assembly->mainWindow->getAction(MainWindow::CheckForUpdate);
        QVERIFY(check);
        int fromCleanUp = 0;
        bool lineFirst = false;
        connect(check, &QAction::triggered, this, [&] {
            if (!updater.running)
                return;
            ++fromCleanUp;
            lineFirst = TestFiles::readAll(QStringLiteral("logdump.txt"))
                            .contains("IUpdater::postInstallation() started");
        });
        if (flag) {
            QCOMPARE(updater.getCheckForUpdatesAction(), check);
            QCOMPARE(updater.runs, 0); // not before the event loop
            QTRY_COMPARE_WITH_TIMEOUT(updater.runs, 1, 30000);
            QCOMPARE(fromCleanUp, 1);
            QVERIFY(lineFirst);
            QVERIFY(!QFile::exists(QStringLiteral("updateFlag")));
        } else {
            QCOMPARE(updater.getCheckForUpdatesAction(), nullptr);
            // Absence takes time to show: well past the clean-up's 500 ms.
            QTimer past;
            past.setSingleShot(true);
            QSignalSpy passed(&past, &QTimer::timeout);
            past.start(1500);
            QVERIFY(passed.wait(30000));
            QCOMPARE(updater.runs, 0);
            QCOMPARE(fromCleanUp, 0);
            QVERIFY(!TestFiles::readAll(QStringLiteral("logdump.txt")).contains("postInstallation"));
        }
        assembly.reset();
    }
};

QTEST_MAIN(TestUpdateFollowUp)
#include "tst_updatefollowup.moc"
