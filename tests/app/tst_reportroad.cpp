// The report road as start-up wires it, on a course where a student answered
// with both of the remotes registered to her: the gradebook's reports action
// shows the duplicate-remote warning, and after Close the report dialog;
// closing the gradebook afterwards brings the start window back. On a course
// without its roster file, Escape answers the gradebook's box.

#include "app/adapters.h"
#include "core/modalbox.h"
#include "gradebook/gradebookwindow.h"
#include "lmssync/lmsregistrationpage.h"
#include "polling/warning/multipleclickerswarning.h"
#include "programfixture.h"
#include "reports/reports.h"
#include "sessions/sessionfiles.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/mainwindow.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSignalTransition>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

// Drives the assembled program in one process through four separate runs, each with its own course
// folder, settings and state machine. A test writes the course's files first, then assembles the
// program, waits for the start window's state and triggers actions as the user would. Modal
// windows keep their own event loops, so a polling QTimer is started before the action that opens
// one; its lambda answers the window and records what it saw in locals, which the test compares
// afterwards. The private configuration folder is shared by all tests.
class TestReportRoad : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

    // One question with right answer A and three votes. #1A2B3C4D answers A and #11111111 answers
    // B, so the two remotes disagree; #22222222 answers A. The XML names no student: who owns a
    // remote comes from the course's RemoteID.csv, which only the first test writes.
    static QByteArray twoRemotesOfAnn()
    {
        const QString question = QStringLiteral(
            " <p qn=\"Q1\" idx=\"1\" qType=\"MC\" isDel=\"N\" cans=\"A\" anspt=\"1\" anypt=\"0\" "
            "resp_a=\"1||1.00\" resp_b=\"1||0.00\">\n"
            "  <v id=\"#1A2B3C4D\" lto=\"\" ans=\"A\" tm=\"1\"/>\n"
            "  <v id=\"#11111111\" lto=\"\" ans=\"B\" tm=\"1\"/>\n"
            "  <v id=\"#22222222\" lto=\"\" ans=\"A\" tm=\"1\"/>\n </p>\n");
        return sessionXml(QStringLiteral("ssnn=\"Week 1\" perf=\"0\" part=\"1\" minrep=\"1\" "
                                         "MinPart_S=\"at least one question\" spp=\"false\""),
                          question);
    }

private slots:
    // Runs once before the first test. The folder is a member so that it outlives every assembly
    // made in the tests.
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void reportDialogAfterTheWarningAndStartWindowAfterTheGradebook()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        writeFile(rig.course + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nAlpha, Ann, AA01\r\nBeta, Bob, BB02\r\n");
        // AA01 is listed for two remotes, and both voted in the session below; this is what makes
        // the warning appear. BB02 has one remote and is the ordinary case.
        writeFile(rig.course + QStringLiteral("/SessionData/RemoteID.csv"),
                  "\"#1A2B3C4D\",\"AA01\"\n\"#11111111\",\"AA01\"\n\"#22222222\",\"BB02\"\n");
        writeSessionFile(rig.course, QStringLiteral("L2403140900.xml"), twoRemotesOfAnn());
        // Here 1 stands for the general roster, roster.txt, and 4, used further down, for the
        // Canvas roster file. Settings are stored before the program is assembled, so that it
        // starts with them.
        QVERIFY(storeCourse(rig.course, [](BallotixSettings &s) { s.setCms(1); }));
        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        // The actions are wired to the state machine, so nothing is triggered until it has settled
        // in the start window's state.
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 30000);

        // The start window's gradebook button: the warning first, then the
        // gradebook once it is closed.
        QAction *openGradebook = assembly->mainWindow->getAction(2);
        QVERIFY(openGradebook);
        openGradebook->setEnabled(true);
        openGradebook->trigger();
        MultipleClickersWarning *startWarning = assembly->warning->window();
        QTRY_VERIFY_WITH_TIMEOUT(startWarning->isVisible(), 20000);
        startWarning->closeButtonClicked();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateGradebookWinShown), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(assembly->gradebookWindow->isVisible(), 20000);

        // Reports: the gradebook's own warning, then the dialog. Both wait in
        // loops of their own, so the steps run from timers inside them.
        QAction *reports = program.actions.actions.value(31);
        QVERIFY(reports);
        reports->setEnabled(true);
        MultipleClickersWarning *gradebookWarning = assembly->gradebookWarning.get();
        // Two warning windows exist, one for start-up and one owned by the gradebook. Were they
        // the same object, the visibility checks below could not tell which of them was shown.
        QVERIFY(gradebookWarning != startWarning);
        int warningsClosed = 0;
        int dialogsShown = 0;
        // Declared after the assembly and the counters its lambda refers to. Locals are destroyed
        // in reverse order, so the timer is gone before them, even when a failed QVERIFY returns
        // early. Keep this order in the other tests' timers too.
        QTimer steps;
        // Each tick answers at most one window. On the first press one tick finds the warning,
        // raises warningsClosed to 1 and closes it; a later tick finds the report dialog, raises
        // dialogsShown to 1 and rejects it. Only then does trigger() return. A warning that came
        // twice would leave 2 where 1 is expected.
        connect(&steps, &QTimer::timeout, this, [&] {
            if (gradebookWarning->isVisible()) {
                if (warningsClosed == 0)
                    saveScreenshot(*gradebookWarning, QStringLiteral("reportroad-warning"));
                ++warningsClosed;
                gradebookWarning->findChild<QDialogButtonBox *>(QStringLiteral("closeButtonBox"))
                    ->button(QDialogButtonBox::Close)
                    ->click();
            } else if (assembly->reports->isBuilt() && assembly->reports->window()->isVisible()) {
                if (dialogsShown == 0)
                    saveScreenshot(*assembly->reports->window(), QStringLiteral("reportroad-dialog"));
                ++dialogsShown;
                assembly->reports->window()->reject();
            }
        });
        // Must run before trigger(), which does not return until both windows have been answered.
        steps.start(20);
        reports->trigger();
        // No waiting is needed here: both windows were opened and closed inside trigger().
        QCOMPARE(warningsClosed, 1);
        QCOMPARE(dialogsShown, 1);
        // A second press opens both again.
        reports->trigger();
        QCOMPARE(warningsClosed, 2);
        QCOMPARE(dialogsShown, 2);
        steps.stop();
        // The reports action must have used the gradebook's warning alone; the start-up one has to
        // be hidden for the wait after the close to prove anything.
        QVERIFY(!startWarning->isVisible());

        // Closing the gradebook: the start-up warning for the close, then
        // the start window.
        assembly->gradebookWindow->window()->close();
        QTRY_VERIFY_WITH_TIMEOUT(startWarning->isVisible(), 20000);
        startWarning->closeButtonClicked();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(assembly->mainWindow->isVisible(), 20000);
        saveScreenshot(*assembly->mainWindow, QStringLiteral("reportroad-startwindow"));
    }

    // The gradebook's Roster button opens the import dialog once: Escape
    // ends it and it does not come back.
    void rosterImportOncePerClick()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Geology")));
        // The Canvas roster is in place, unlike in the last test, where its absence brings up a
        // message box.
        writeFile(rig.course + QStringLiteral("/roster_canvas.csv"),
                  "Student,ID,SIS User ID,SIS Login ID,Section\r\n"
                  "    Points Possible,,,,\r\n\"Alpha, Ann\",1,AA01,ann,S1\r\n");
        writeSessionFile(rig.course, QStringLiteral("L2403140900.xml"), twoRemotesOfAnn());
        QVERIFY(storeCourse(rig.course, [](BallotixSettings &s) { s.setCms(4); }));
        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 30000);
        // The duplicate-remote warning is not the subject here, so it is closed whenever it turns
        // up, for as long as the test runs.
        QTimer warnings;
        connect(&warnings, &QTimer::timeout, this, [&] {
            if (assembly->warning->isBuilt() && assembly->warning->window()->isVisible())
                assembly->warning->window()->closeButtonClicked();
        });
        warnings.start(20);
        QAction *openGradebook = assembly->mainWindow->getAction(2);
        openGradebook->setEnabled(true);
        openGradebook->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            assembly->gradebookWindow->isBuilt() && assembly->gradebookWindow->isVisible(), 20000);
        GradebookWindow *gradebook = assembly->gradebookWindow->window();
        QVERIFY(QTest::qWaitForWindowExposed(gradebook));

        QAction *roster = program.actions.actions.value(27);
        // The toolbar's own button is clicked instead of triggering the action, so the test takes
        // the path of a real mouse click.
        auto *button =
            qobject_cast<QAbstractButton *>(program.actions.gradebookToolbar->widgetForAction(roster));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        int shown = 0;
        // A QPointer becomes null when its dialog is deleted, so a new dialog that happens to get
        // the same address is not taken for the old one.
        QPointer<QDialog> open;
        QTimer escape;
        connect(&escape, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Other modal windows are left alone. The timeout of 0 means a dialog not yet exposed
            // is left for a later tick, not waited for here.
            if (!dialog || dialog->objectName() != QLatin1String("RosterImport") ||
                !QTest::qWaitForWindowExposed(dialog, 0))
                return;
            // A dialog already counted is passed over while it is still open, so several ticks on
            // one dialog leave shown at 1, while a second dialog raises it to 2.
            if (dialog == open && dialog->isVisible())
                return;
            open = dialog;
            if (++shown == 1)
                saveScreenshot(*dialog, QStringLiteral("reportroad-roster-import"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        escape.start(20);
        // The machine takes the action's transition from its own queue:
        // once it has, every dialog the click opens has been shown.
        QSignalTransition *transition = nullptr;
        // Finds the machine's transition that has the roster action as its sender. The spy on it
        // must exist before the click, or the transition could be missed.
        for (QAbstractTransition *t : machine->actionTransitions)
            if (auto *s = qobject_cast<QSignalTransition *>(t); s && s->senderObject() == roster)
                transition = s;
        QVERIFY(transition);
        QSignalSpy taken(transition, &QAbstractTransition::triggered);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(taken.count(), 1, 20000);
        escape.stop();
        // 0 would mean the import dialog never opened, 2 that it came back after Escape.
        QCOMPARE(shown, 1);
    }

    // The settings dialog's Gradebook page saved with Canvas and no Canvas
    // roster: one box, wide enough for its title, saying where the file
    // goes, as this build syncs no roster.
    void rosterFileBoxOnSave()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Physics")));
        writeFile(rig.course + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nAlpha, Ann, AA01\r\n");
        // Starts from the general roster, so that choosing Canvas on the page is a real change to
        // save.
        QVERIFY(storeCourse(rig.course, [](BallotixSettings &s) { s.setCms(1); }));
        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 30000);
        program.actions.actions.value(11)->trigger();
        SettingsWidget *dialog = assembly->settingsDialog->dialog();
        QTRY_VERIFY(dialog->isVisible());
        auto *page = qobject_cast<LMSRegistrationPage *>(dialog->gradebookPage());
        QVERIFY(page);
        dialog->tabWidget()->setCurrentWidget(page);
        auto *list = page->findChild<QComboBox *>(QStringLiteral("LMS"));
        QVERIFY(list);
        list->setCurrentIndex(4);

        QStringList seen;
        // Filled in pairs: for the first box, index 0 is its actual width and index 1 the width
        // its title needs.
        QList<int> widths; // the box's, and what its title needs
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            // The settings dialog can itself be the active modal widget; the cast to QMessageBox
            // lets only a message box through.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box, 0))
                return;
            // The separator lets the check below match the whole title: a longer title with the
            // same beginning would not have the bar in that place.
            seen << box->windowTitle() + QLatin1Char('|') + box->informativeText();
            widths << box->width() << ModalBox::titleWidth(box);
            if (seen.size() == 1)
                saveScreenshot(*box, QStringLiteral("reportroad-roster-file-not-found"));
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(20);
        dialog->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 20000);
        answer.stop();
        // Has to come before first() and at(), which need a non-empty list.
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().startsWith(QStringLiteral("Roster File Not Found|")), qPrintable(seen.first()));
        // Without this, a title width of 0 would make the next comparison true for any box.
        QVERIFY(widths.at(1) > 0);
        QVERIFY2(widths.at(0) >= widths.at(1),
                 qPrintable(QStringLiteral("%1 < %2").arg(widths.at(0)).arg(widths.at(1))));
        QVERIFY2(seen.first().contains(QStringLiteral("roster_canvas.csv")), qPrintable(seen.first()));
        QVERIFY2(seen.first().contains(QDir::toNativeSeparators(rig.course)), qPrintable(seen.first()));
        QVERIFY2(!seen.first().contains(QStringLiteral("sync")), qPrintable(seen.first()));
    }

    // A Canvas course without its roster file: the gradebook's "Roster not
    // found." box answers Escape with OK (Import Roster stays its default)
    // and the gradebook opens; its Roster button then follows the roster
    // source as the saved settings reload it.
    void rosterNotFoundEscapeAndRosterButton()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Chemistry")));
        writeSessionFile(rig.course, QStringLiteral("L2403140900.xml"), twoRemotesOfAnn());
        QVERIFY(storeCourse(rig.course, [](BallotixSettings &s) { s.setCms(4); }));
        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 30000);

        QString defaultText;
        QString clicked;
        bool closedByEscape = false;
        bool boxSeen = false;
        QTimer escape;
        connect(&escape, &QTimer::timeout, this, [&] {
            if (assembly->warning->isBuilt() && assembly->warning->window()->isVisible()) {
                assembly->warning->window()->closeButtonClicked();
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (boxSeen || !box || box->windowTitle() != QLatin1String("Roster not found.") ||
                !QTest::qWaitForWindowExposed(box, 0))
                return;
            boxSeen = true;
            // Read while the box is still open. A box without a default button gives an empty
            // text, which fails the comparison with Import Roster.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            saveScreenshot(*box, QStringLiteral("reportroad-roster-not-found"));
            // QMessageBox turns Escape into a click on its escape button, so this signal tells
            // which button the key stood for.
            connect(box, &QMessageBox::buttonClicked, this,
                    [&clicked](QAbstractButton *button) { clicked = button->text(); });
            QTest::keyClick(box, Qt::Key_Escape);
            // If the key did not close the box, it is ended by hand: the gradebook can then go on
            // opening and the test fails at closedByEscape instead of hanging on an open box.
            closedByEscape = !box->isVisible();
            if (!closedByEscape)
                box->done(QMessageBox::Cancel);
        });
        escape.start(20);
        QAction *openGradebook = assembly->mainWindow->getAction(2);
        openGradebook->setEnabled(true);
        openGradebook->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateGradebookWinShown), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            assembly->gradebookWindow->isBuilt() && assembly->gradebookWindow->isVisible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(boxSeen, 20000);
        escape.stop();
        QVERIFY(closedByEscape);
        QCOMPARE(defaultText, QStringLiteral("Import Roster"));
        QCOMPARE(clicked, QStringLiteral("OK"));

        // The Roster button shows for the Canvas roster, and goes once the
        // saved settings name the general roster.
        GradebookWindow *gradebook = assembly->gradebookWindow->window();
        QAction *roster = program.actions.actions.value(27);
        QWidget *button = program.actions.gradebookToolbar->widgetForAction(roster);
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        // Set up before the settings are announced, so the reload they cause is counted. The
        // button is checked only after that load.
        QSignalSpy loads(gradebook, &GradebookWindow::tableLoaded);
        assembly->settings->setCms(1);
        assembly->settings->emitSettingsUpdated(false, true);
        QTRY_VERIFY_WITH_TIMEOUT(loads.count() > 0, 20000);
        QTRY_VERIFY(!button->isVisible());
        saveScreenshot(*gradebook, QStringLiteral("reportroad-general-roster"));
    }
};

// Real widgets are shown, so the test needs the full QApplication this macro creates.
QTEST_MAIN(TestReportRoad)
#include "tst_reportroad.moc"
