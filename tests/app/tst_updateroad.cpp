// The whole update road in the assembled program, with the updates switch
// passed in as on, against the update peer: the start window's first show
// checks silently, the offer shows the dialog, "Update" downloads the
// verified package, the install engine installs it, starts the new program
// and quits.

#include "core/buildswitches.h"
#include "core/clsglobalsettingsxml.h"
#include "programfixture.h"
#include "shell/startwindow/mainwindow.h"
#include "support/messageboxanswerer.h"
#include "support/updatepeer.h"
#include "updater/updatedownloadmanager.h"
#include "updater/updaterfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The updater whose first step fails, so that every run ends in rollback
// and the failure dialog.
class FailingUpdaterWin : public UpdaterWin
{
public:
    using UpdaterWin::UpdaterWin;
    // Counts the run and reports failure, so an install stops at this step; `runs` lets a test
    // tell the first attempt from the one "Try Again" starts.
    bool prepareFolders() override
    {
        ++runs;
        return false;
    }
    // Reports the undoing of the failed step as successful, so the rollback itself has nothing to
    // complain about.
    bool rollback_prepareFolders() override { return true; }
    int runs = 0;
};

// Answers the engine's failure dialogs with a button by its text, in turn.
class FailDialogAnswerer : public QObject
{
public:
    // The answers are used up from the front, one for each dialog found, so their order must be
    // the order in which the dialogs are expected.
    explicit FailDialogAnswerer(QStringList answerList) : answers(std::move(answerList))
    {
        // Polling with a timer works even while a dialog runs an event loop of its own, because
        // timers fire there too; the test function is then still inside the call that opened the
        // dialog.
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                // Other top-level windows, the update dialog among them, are passed over: the
                // object name has to begin with "UpdateFail". Hidden dialogs are skipped so that
                // one already answered does not use up a second answer.
                if (!dialog || !dialog->isVisible() ||
                    !dialog->objectName().startsWith(QLatin1String("UpdateFail")))
                    continue;
                // Noted before the click, so the name is in the list whatever the click sets off.
                seen << dialog->objectName();
                // With the answers used up this is an empty string. A dialog without a matching
                // button is closed, so one too many does not hang the test but still shows up in
                // `seen`.
                const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
                QAbstractButton *chosen = nullptr;
                // The button text must equal the answer exactly.
                if (auto *box = dialog->findChild<QDialogButtonBox *>())
                    for (QAbstractButton *button : box->buttons())
                        if (button->text() == answer)
                            chosen = button;
                if (chosen)
                    chosen->click();
                else
                    dialog->close();
            }
        });
        // Every 5 ms, so a dialog is answered almost as soon as it is visible.
        timer.start(5);
    }
    // Object names of the dialogs met, in order; a test compares the whole list to prove that no
    // further dialog came.
    QStringList seen;

private:
    QStringList answers;
    QTimer timer;
};

// Points the update settings of "global_config.xml" at the peer.
bool useUpdatePeer(const UpdatePeer &peer)
{
    clsGlobalSettingsXml::getUpdateHost();
    QFile file(QStringLiteral("Resources/global_config.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    // QByteArray::replace() leaves the text alone when it does not find the element exactly as
    // written here. The comparison of the host at the end turns that into a failure for the first
    // replacement.
    text.replace("<updateHost>updates.orvelle.example</updateHost>",
                 "<updateHost>" + peer.host().toUtf8() + "</updateHost>");
    text.replace("<updatePublicKey></updatePublicKey>",
                 "<updatePublicKey>" + peer.publicKeyBase64().toUtf8() + "</updatePublicKey>");
    // Truncate matters when the new text is shorter than the old, since the tail of the old file
    // would otherwise remain. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // Closing flushes the file, which has to happen before the settings are read back from it.
    file.close();
    return clsGlobalSettingsXml::getUpdateHost() == peer.host();
}

} // namespace

class TestUpdateRoad : public QObject
{
    Q_OBJECT
    QTemporaryDir config;
    // One peer serves all the tests here, so its request counts add up from one to the next. Tests
    // either note a count beforehand or, as road() does for the description, rely on running
    // first; Qt Test runs the slots in the order they are declared.
    UpdatePeer peer;

private slots:
    void initTestCase()
    {
        // Comes first, so that the rest of the run works on a private configuration.
        QVERIFY(usePrivateConfig(config));
        QString error;
        // The peer must be running before its client TLS settings are taken as the default for
        // every later connection.
        QVERIFY2(peer.start(&error), qPrintable(error));
        // The program's requests trust what the system trusts: here the test CA.
        QSslConfiguration::setDefaultConfiguration(peer.clientTls());
    }

    void road()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        QVERIFY(useUpdatePeer(peer));
        // The installed version the package replaces.
        const QString w = QDir::currentPath();
        // The old contents differ from the package's, so the comparisons after the install prove
        // that each file was really replaced.
        QVERIFY(writeFileWithMode(w + QStringLiteral("/ballotix"), "old program", 0755));
        QVERIFY(writeFileWithMode(w + QStringLiteral("/Libs/libcore.so.1"), "old core", 0755));
        QVERIFY(writeFileWithMode(w + QStringLiteral("/UserGuide.pdf"), "old guide"));
        QTemporaryDir made;
        QVERIFY(makePackage(made.filePath(QStringLiteral("package.zip"))));
        const QByteArray package = fileBytes(made.filePath(QStringLiteral("package.zip")));
        QVERIFY(!package.isEmpty());
        // The offer carries the SHA-256 of exactly the bytes the peer serves, in hexadecimal.
        UpdateOffer offer;
        offer.packageUrl = peer.addFile(QStringLiteral("ballotix-QA-134.zip"), package);
        offer.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        peer.setDescription(UpdatePeer::offerXml(offer));
        const QString launched = made.filePath(QStringLiteral("launched"));
        // A started program inherits the environment, so this has to be set before the install
        // starts it. It is unset at the end so that later tests do not see it.
        qputenv("BALLOTIX_TEST_LAUNCH_RECORD", QFile::encodeName(launched));
        MessageBoxAnswerer answerer;

        auto *variables = new BallotixVariables(qApp);
        // A fixed figure of about 10 GB, set before the assembly is built.
        variables->freeSpaceKB = 10'000'000;
        Splash splash{variables, QPixmap(), 'T'};
        ActionList actions{variables, nullptr};
        UpdaterWin updater{&actions, variables};
        UpdateDownloadManager downloads{&updater, variables, nullptr};
        UpdaterGUI updaterGUI{&updater, &downloads, variables, nullptr};
        auto assembly = std::make_unique<Assembly>(qobject_cast<QApplication *>(qApp), variables, &splash,
                                                   &actions, &updater, &updaterGUI, false, true);
        // Cuts the machine's finish off from the application object, so that its end does not
        // reach the application the remaining tests still need. The spy on the same signal is
        // connected afterwards and keeps working.
        QObject::disconnect(&assembly->stateMachine->machine, &QStateMachine::finished, qApp, nullptr);
        // Both spies are made before the event loop runs, so that no early signal is missed.
        QSignalSpy quit(actions.actions.value(13), &QAction::triggered);
        QSignalSpy finished(&assembly->stateMachine->machine, &QStateMachine::finished);

        // The silent first check finds the offer and shows the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(updaterGUI.isVisible(), 20000);
        QVERIFY(!assembly->mainWindow->isSilentCheck());
        QTRY_VERIFY_WITH_TIMEOUT(updaterGUI.getUpdateButton()->isEnabled(), 10000);
        // Exactly one request each for the description and its signature: the silent check ran
        // once and was not repeated when the dialog opened.
        QCOMPARE(peer.count(UpdatePeer::descriptionPath), 1);
        QCOMPARE(peer.count(UpdatePeer::signaturePath), 1);

        // Update: the verified package is installed, the new program started
        // by its path, and the quit action ends the machine.
        updaterGUI.getUpdateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 20000);
        // The dialog keeps its last state after the quit action, so the button text and the locked
        // "Cancel" can still be read here.
        QCOMPARE(updaterGUI.getUpdateButton()->text(), QStringLiteral("Installing ..."));
        QVERIFY(!updaterGUI.getCancelButton()->isEnabled());
        QCOMPARE(fileBytes(w + QStringLiteral("/ballotix")), recordingProgram());
        QCOMPARE(fileBytes(w + QStringLiteral("/Libs/libcore.so.1")), QByteArray("new core"));
        QCOMPARE(fileBytes(w + QStringLiteral("/UserGuide.pdf")), QByteArray("new guide"));
        QVERIFY(QFileInfo::exists(w + QStringLiteral("/updateFlag")));
        // The new program is a process of its own and may write its record only after the quit
        // action was triggered, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(launched), 10000);
        QCOMPARE(fileBytes(launched), QFile::encodeName(w + QStringLiteral("/ballotix")) + "\n0\n");
        // The signal may already have come while the test waited for the record. Waiting alone
        // would then look for a second one and time out, so the count is looked at first.
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QVERIFY(answerer.seen.isEmpty());
        // Taken down while the updater, the dialog and the other parts it was given pointers to
        // still exist.
        assembly.reset();
        qunsetenv("BALLOTIX_TEST_LAUNCH_RECORD");
    }

    // The production build: no action 1, nothing sent, the dialog never shown.
    void productionSwitchKeepsTheRoadClosed()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        QVERIFY(useUpdatePeer(peer));
        peer.setDescription(UpdatePeer::noUpdateXml());
        // Taken before the program is built; any request it sends afterwards makes the comparison
        // at the end fail.
        const int before = peer.server.requests().size();
        auto *variables = new BallotixVariables(qApp);
        Splash splash{variables, QPixmap(), 'T'};
        ActionList actions{variables, nullptr};
        UpdaterWin updater{&actions, variables};
        UpdateDownloadManager downloads{&updater, variables, nullptr};
        UpdaterGUI updaterGUI{&updater, &downloads, variables, nullptr};
        // Stays true once set, and is refreshed every millisecond, so a dialog that appeared only
        // briefly is noticed as well.
        bool everShown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { everShown = everShown || updaterGUI.isVisible(); });
        watch.start(1);
        // The last argument is the build's own switch, where the other tests pass true.
        auto assembly =
            std::make_unique<Assembly>(qobject_cast<QApplication *>(qApp), variables, &splash, &actions,
                                       &updater, &updaterGUI, false, BuildSwitches::updates);
        QObject::disconnect(&assembly->stateMachine->machine, &QStateMachine::finished, qApp, nullptr);
        QVERIFY(!assembly->mainWindow->getAction(MainWindow::CheckForUpdate));
        QTRY_VERIFY_WITH_TIMEOUT(assembly->mainWindow->isVisible(), 20000);
        // Well past the first show, which is when a check would start.
        QTimer past;
        past.setSingleShot(true);
        QSignalSpy passed(&past, &QTimer::timeout);
        past.start(1000);
        // wait() keeps the event loop running for that second, so a check that was due would
        // really get its chance to start.
        QVERIFY(passed.wait(10000));
        QVERIFY(!everShown);
        QCOMPARE(peer.server.requests().size(), before);
        QVERIFY(assembly->mainWindow->isSilentCheck());
        assembly.reset();
    }

    // A failing step: the warning, "Try Again" downloads anew, and "Cancel"
    // at the second warning returns to the start window.
    void failedStepTryAgainThenCancel()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        QVERIFY(useUpdatePeer(peer));
        // The bytes need not be a real archive: their hash matches the offer, and the run already
        // fails in prepareFolders().
        const QByteArray package(1000, 'y');
        UpdateOffer offer;
        offer.packageUrl = peer.addFile(QStringLiteral("ballotix-QA-137.zip"), package);
        offer.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        peer.setDescription(UpdatePeer::offerXml(offer));
        MessageBoxAnswerer boxes;
        // The first warning is answered with "Try Again" and the second with "Cancel".
        FailDialogAnswerer failures({QStringLiteral("Try Again"), QStringLiteral("Cancel")});

        auto *variables = new BallotixVariables(qApp);
        variables->freeSpaceKB = 10'000'000;
        Splash splash{variables, QPixmap(), 'T'};
        ActionList actions{variables, nullptr};
        FailingUpdaterWin updater{&actions, variables};
        UpdateDownloadManager downloads{&updater, variables, nullptr};
        UpdaterGUI updaterGUI{&updater, &downloads, variables, nullptr};
        auto assembly = std::make_unique<Assembly>(qobject_cast<QApplication *>(qApp), variables, &splash,
                                                   &actions, &updater, &updaterGUI, false, true);
        QObject::disconnect(&assembly->stateMachine->machine, &QStateMachine::finished, qApp, nullptr);
        QSignalSpy cancels(updaterGUI.getAction(UpdaterGUI::cancelUpdate), &QAction::triggered);

        QTRY_VERIFY_WITH_TIMEOUT(updaterGUI.getUpdateButton()->isEnabled(), 20000);
        const int before = peer.count("/files/ballotix-QA-137.zip");
        updaterGUI.getUpdateButton()->click();
        // One run from the click and one from "Try Again".
        QTRY_COMPARE_WITH_TIMEOUT(updater.runs, 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(failures.seen.size(), 2, 10000);
        QCOMPARE(failures.seen,
                 (QStringList{QStringLiteral("UpdateFailWarning"), QStringLiteral("UpdateFailWarning")}));
        // The second attempt fetches the package again instead of reusing the first download,
        // which makes two requests.
        QCOMPARE(peer.count("/files/ballotix-QA-137.zip"), before + 2);
        QTRY_VERIFY_WITH_TIMEOUT(!updaterGUI.isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(assembly->mainWindow->isVisible(), 10000);
        // Only the "Cancel" at the second warning triggers the action; "Try Again" leaves it
        // alone.
        QCOMPARE(cancels.count(), 1);
        // The title is back at its text for a check, not left at that of the failed install.
        QCOMPARE(updaterGUI.titleLabel()->text(), QStringLiteral("Checking for available updates ..."));
        QVERIFY(boxes.seen.isEmpty());
        assembly.reset();
    }
};

QTEST_MAIN(TestUpdateRoad)
#include "tst_updateroad.moc"
