// The gradebook window in the application's state machine, its set-up
// question, the roster it cannot find, and its registrations.

#include "core/buildswitches.h"
#include "core/lmsconfig.h"
#include "gradebook/rosterimport/rosterimport.h"
#include "gradebook/stategradebookwinshown.h"
#include "gradebookfixture.h"
#include "polling/machinerig.h"
#include "remotes/dialogs/unregisteredclicker.h"
#include "sessions/clslectures.h"
#include "support/memorycredentialstore.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

// The gradebook state; the rest are the machine's stand-ins.
class GradebookStates : public IHigherStates
{
public:
    QState *createChartShown(QState *) override { return nullptr; }
    QState *createSomeFreq(QState *) override { return nullptr; }
    QState *createRollCall(QState *) override { return nullptr; }
    QState *createMainWinShown(QState *) override { return nullptr; }
    QState *createUpdater(QState *) override { return nullptr; }
    // Reads both pointers at the moment of the call, so they have to be set before the machine
    // asks for this state; stateMachine() sets them just before rig.start().
    QState *createGradebookWinShown(QState *parent) override
    {
        return new StateGradebookWinShown(startWindow, window, parent);
    }
    // Neither object is owned here; both live on the stack of the test that sets them.
    QWidget *startWindow = nullptr;
    GradebookWindow *window = nullptr;
};

// Writes the set-up file relative to the current folder and replaces what was there. The elements
// go in unescaped, so the caller passes well-formed XML: <CMS Type="BB"/> with true gives
// <Wizard><CmsInfo AutoLogin="TRUE"/><CMS Type="BB"/></Wizard>.
void writeWizard(const QByteArray &cmsElements, bool autoLogin)
{
    writeFile(QStringLiteral("Resources/LMS_Wizard.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard><CmsInfo AutoLogin=\"" +
                  QByteArray(autoLogin ? "TRUE" : "False") + "\"/>" + cmsElements + "</Wizard>\n");
}

// Parses the file anew on each call, so it shows what the program has saved and not what it holds
// in memory. A missing attribute and an index past the last CMS element both give an empty string;
// a file that cannot be opened or parsed gives "<unreadable>", so it cannot pass for a missing
// attribute.
QString wizardAttribute(int index, const QString &name)
{
    QDomDocument document;
    QFile file(QStringLiteral("Resources/LMS_Wizard.xml"));
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("<unreadable>");
    return document.elementsByTagName(QStringLiteral("CMS")).at(index).toElement().attribute(name);
}

// Counts the reads, each a round trip to the keyring in the program.
class CountingStore : public MemoryCredentialStore
{
public:
    bool read(const QString &key, QString *secret) override
    {
        // Counted before the lookup, so a read that finds nothing counts too.
        ++reads;
        return MemoryCredentialStore::read(key, secret);
    }
    int reads = 0;
};

} // namespace

// Qt Test runs the private slots in order, and a slot with a _data partner once for each of its
// rows. Each run builds its own GradebookFixture, but GradebookWindow::registrationsArchived is
// static and outlives them.
class TestGradebookWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Text formatted through the default locale then reads the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The test's own folder, not the course's temporary one.
        if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
            qputenv("BALLOTIX_SCREENSHOT_DIR",
                    QDir::current().absoluteFilePath(QStringLiteral("screenshots")).toUtf8());
    }

    void stateMachine()
    {
        GradebookStates states;
        MachineRig rig(&states);
        GradebookFixture course;
        // The window below takes its settings from the rig, so the fixture's own object is dropped
        // first.
        course.settings.reset();
        // The machine's course is the gradebook's.
        writeFile(rig.coursePath + QStringLiteral("/roster.txt"), "Doe, Jane, JD01\r\nRoe, Ann, AR02\r\n");
        // One meeting with two remotes. No registration is written for either, so both should get
        // rows of their own beside the two students.
        writeSessionFile(rig.coursePath, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 1"), {{"1A2B3C4D", "A"}, {"22222222", "B"}}));
        rig.settings->setCms(1);
        GradebookWindow window(nullptr, nullptr, nullptr, rig.settings.get(), nullptr, {}, nullptr, nullptr,
                               &rig.actions, nullptr, rig.variables.get(), nullptr);
        // Has to come before rig.start(): createGradebookWinShown() hands these pointers to the
        // state it makes.
        states.startWindow = &rig.startWindow;
        states.window = &window;
        rig.parts.gradebookWindow = &window;
        QVERIFY(rig.start());
        rig.startWindow.show();
        // Both spies are in place before the trigger, so the load made on entering the state is
        // counted.
        QSignalSpy loads(&window, &GradebookWindow::tableLoaded);
        QSignalSpy entered(rig.machine->stateGradebookWinShown, &QState::entered);
        rig.startWindow.openGradebook.trigger();
        // The state machine makes its transitions from the event loop, so the state is not yet
        // entered when trigger() returns.
        QVERIFY(waitFor(entered));
        QVERIFY(qobject_cast<StateGradebookWinShown *>(rig.machine->stateGradebookWinShown));
        QTRY_VERIFY(window.isVisible());
        QVERIFY(!rig.startWindow.isVisible());
        QVERIFY(window.getDisplayWin());
        QVERIFY(rig.settings->refreshGradebook);
        QCOMPARE(loads.size(), 1);
        // Four rows stand above the students, then come the two students of roster.txt and the two
        // unregistered remotes: 8 rows.
        QCOMPARE(window.tableModel()->rowCount(), 4 + 2 + 2);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveScreenshot(window, QStringLiteral("gradebook-window"));

        // A saved settings change reloads the table while it is shown.
        rig.settings->emitSettingsUpdated(false, true);
        // The second argument decides: true takes the count from 1 to 2, and false below leaves it
        // at 2. Neither check waits, so the reload has to be finished when the signal returns.
        QCOMPARE(loads.size(), 2);
        rig.settings->emitSettingsUpdated(false, false);
        QCOMPARE(loads.size(), 2);

        QSignalSpy hidden(&window, &GradebookWindow::hidden);
        QSignalSpy left(rig.machine->stateGradebookWinShown, &QState::exited);
        window.close();
        // hidden is emitted within close() itself, while the machine leaves the state only later,
        // in the event loop; hence the wait on the next line.
        QCOMPARE(hidden.size(), 1);
        QVERIFY(waitFor(left));
        QVERIFY(!window.isVisible());
        // Leaving the state drops the loaded lectures and the refresh flag, and the settings
        // signal no longer reaches the table: the count stays at 2.
        QVERIFY(!window.loadedLectures());
        QVERIFY(!rig.settings->refreshGradebook);
        rig.settings->emitSettingsUpdated(false, true);
        QCOMPARE(loads.size(), 2);
    }

    // Clearing moves the registrations to a dated copy the first time for a course; later clears
    // for that course remove the file without another copy. The static flag remembers this until
    // clearPreviousRegistrationsFlag() resets it.
    void previousRegistrations()
    {
        GradebookFixture course;
        course.writeCourse();
        course.settings->setClearPreviousRegistrationsOnSync(true);
        auto window = course.makeWindow();
        const QString folder = course.course + QStringLiteral("/SessionData");
        const QString file = folder + QStringLiteral("/RemoteID.csv");
        // The underscore in the pattern keeps RemoteID.csv itself out of the count.
        auto archives = [&folder] {
            return QDir(folder).entryList({QStringLiteral("RemoteID_*.csv")}, QDir::Files).size();
        };
        // The flag is shared by all windows of the process, so a value left by an earlier test
        // would suppress the first archive.
        GradebookWindow::registrationsArchived = false;
        QVERIFY(window->loadRosterAndRegistration());
        window->clearPreviousRegistrations();
        QCOMPARE(archives(), 1);
        QVERIFY(!QFile::exists(file));

        writeFile(file, "\"#22222222\",\"MC03\"\n");
        QVERIFY(window->loadRosterAndRegistration());
        window->clearPreviousRegistrations();
        // Still one archive, yet the file is gone: the second clear deleted it without a copy.
        QCOMPARE(archives(), 1);
        QVERIFY(!QFile::exists(file));

        // Another course: archived again.
        window->clearPreviousRegistrationsFlag();
        writeFile(file, "\"#22222222\",\"MC03\"\n");
        QVERIFY(window->loadRosterAndRegistration());
        QTest::qWait(1100); // the archive's name has the time to the second
        window->clearPreviousRegistrations();
        QCOMPARE(archives(), 2);

        // Off: nothing happens.
        course.settings->setClearPreviousRegistrationsOnSync(false);
        writeFile(file, "\"#22222222\",\"MC03\"\n");
        // With the setting off even a call straight after the flag's reset and a fresh file leaves
        // the file in place.
        window->clearPreviousRegistrations();
        QVERIFY(QFile::exists(file));
    }

    // The gradebook's sync actions on its toolbar follow the switches that
    // start-up hands the action list; the build's own values keep them off.
    void toolbarSyncActions_data()
    {
        QTest::addColumn<bool>("gradebookSync");
        QTest::addColumn<bool>("lmsSync");
        QTest::addColumn<bool>("synchronizeShown");
        QTest::addColumn<bool>("lmsActionsShown");
        // The inputs come from the build but the expected values are fixed, so this row fails once
        // either switch is turned on.
        QTest::newRow("the build's switches")
            << BuildSwitches::toolbarGradebookSync << BuildSwitches::lmsSettingsExtras << false << false;
        QTest::newRow("LMS sync on") << false << true << false << true;
        QTest::newRow("gradebook sync on") << true << false << true << false;
        QTest::newRow("both on") << true << true << true << true;
    }
    void toolbarSyncActions()
    {
        QFETCH(bool, gradebookSync);
        QFETCH(bool, lmsSync);
        QFETCH(bool, synchronizeShown);
        QFETCH(bool, lmsActionsShown);
        GradebookFixture course;
        course.writeCourse();
        // One set-up without auto log-in: the set-up file exists, but checkGradebookSetup() has no
        // reason to ask its question.
        writeWizard("<CMS Type=\"CANVAS\" URL=\"https://lms.example/\"/>", false);
        ActionList actions(&course.variables, nullptr, gradebookSync, lmsSync);
        auto window = course.makeWindow(&actions);
        MessageBoxAnswerer boxes;
        window->checkGradebookSetup();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // False both for an action that is not on the toolbar, which has no widget there, and for
        // a button that is hidden. It needs the window shown, since a child of a hidden window is
        // never visible.
        auto shown = [&actions](int id) {
            QWidget *button = actions.gradebookToolbar->widgetForAction(actions.actions.value(id));
            return button && button->isVisible();
        };
        // Synchronize is on the toolbar with its switch; a set-up file hides it.
        QCOMPARE(actions.gradebookToolbar->actions().contains(actions.actions.value(25)), synchronizeShown);
        // Actions 26 and 29 follow the LMS switch together; 30 is there in each row, whatever the
        // switches.
        QCOMPARE(shown(26), lmsActionsShown);
        QCOMPARE(shown(29), lmsActionsShown);
        QVERIFY(shown(30));
        if (lmsActionsShown && synchronizeShown)
            saveScreenshot(*window, QStringLiteral("gradebook-sync-actions"));
        window->close();
    }

    // Six set-ups: opening the gradebook reads no saved credential unless
    // the set-up question may be asked, then only the current set-up's
    // until one is found; a log-in reads the current set-up's six.
    void credentialsReadOnlyForALogIn_data()
    {
        QTest::addColumn<QByteArray>("warning");
        QTest::addColumn<bool>("userSaved");
        QTest::addColumn<int>("readsAtOpen");
        // With ShowSetupWarning off the question is ruled out before any credential is needed, so
        // nothing is read. In the next row the first read finds the user name and the search ends
        // there, after 1.
        QTest::newRow("question asked before") << QByteArray("False") << true << 0;
        QTest::newRow("user name saved") << QByteArray("True") << true << 1;
    }
    void credentialsReadOnlyForALogIn()
    {
        QFETCH(QByteArray, warning);
        QFETCH(bool, userSaved);
        QFETCH(int, readsAtOpen);
        // Declared first, so it is destroyed last and outlives the window and the settings.
        CountingStore store;
        GradebookFixture course;
        course.writeCourse();
        QByteArray setups;
        // The set-ups differ only in their address, lms0 to lms5. If the program went through all
        // of them, the read count would rise well above the expected one.
        for (int i = 0; i < 6; ++i)
            setups += "<CMS Type=\"BB\" URL=\"https://lms" + QByteArray::number(i) +
                      ".example/\" ShowSetupWarning=\"" + warning + "\"/>";
        writeWizard(setups, true);
        course.settings->setLmsAdminWizardIndex(2);
        if (userSaved) {
            LMSConfig config(QStringLiteral("./"));
            // Saved for set-up 2, the one chosen as current above, and before the window is made.
            QVERIFY(config.setUserName(QStringLiteral("teacher"), 2));
        }
        ActionList actions(&course.variables);
        auto window = course.makeWindow(&actions);
        // Saving the user name and making the window may have read the store; only the reads from
        // here on are to count.
        store.reads = 0;
        MessageBoxAnswerer boxes;
        QVERIFY(!window->checkGradebookSetup());
        QCOMPARE(store.reads, readsAtOpen);
        QVERIFY(boxes.seen.isEmpty());

        // Starts at a value no set-up has, so the 2 checked below must have been written by the
        // call.
        int index = -1;
        const AdminWizardConfig setup = window->getCurrentAdminWizardConfig(index);
        QCOMPARE(index, 2);
        QCOMPARE(setup.UserName, QStringLiteral("teacher"));
        // The six reads come on top of those at opening: 0 + 6 in the first row, 1 + 6 = 7 in the
        // second, where the user name is read again and not remembered.
        QCOMPARE(store.reads, readsAtOpen + 6);
    }

    void rosterActionWithoutSetups_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<bool>("rosterShown");
        QTest::newRow("General") << 1u << false;
        QTest::newRow("Canvas") << 4u << true;
    }
    // No set-up file is written here, so the roster source alone decides whether action 27 is
    // offered.
    void rosterActionWithoutSetups()
    {
        QFETCH(unsigned, cms);
        QFETCH(bool, rosterShown);
        GradebookFixture course;
        course.settings->setCms(cms);
        ActionList actions(&course.variables);
        auto window = course.makeWindow(&actions);
        MessageBoxAnswerer boxes;
        QVERIFY(!window->checkGradebookSetup());
        // This is the action's own flag, which holds although the window is never shown. Without
        // set-ups 25 is on and 26 off; setupQuestion() finds 26 on and 27 off once there are some.
        QCOMPARE(actions.actions.value(27)->isVisible(), rosterShown);
        QVERIFY(actions.actions.value(25)->isVisible());
        QVERIFY(!actions.actions.value(26)->isVisible());
        QVERIFY(boxes.seen.isEmpty());
    }

    // The Roster button follows the roster source on every reload: the
    // settings saved while the window shows reload it, and the tool bar
    // shows Roster exactly for an LMS roster.
    void rosterButtonFollowsTheSourceOnReload()
    {
        GradebookFixture course;
        course.writeCourse();
        // Source 4 reads this file; without it the reload would stop at the "Roster not found."
        // box.
        writeFile(course.course + QStringLiteral("/roster_canvas.csv"),
                  "Student,ID,SIS User ID,SIS Login ID\r\n\"Doe, Jane\",1,s1,JD01\r\n");
        course.settings->setCms(1);
        ActionList actions(&course.variables);
        auto window = course.makeWindow(&actions);
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        MessageBoxAnswerer boxes;
        window->setDisplayWin(true);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QAction *roster = actions.actions.value(27);
        QWidget *button = actions.gradebookToolbar->widgetForAction(roster);
        QVERIFY(button);
        // The window opens with source 1, which has no Roster button, so the first change below
        // has something to turn on.
        QVERIFY(!button->isVisible());

        // The expected value flips at each step, from hidden to shown, hidden and shown again, so
        // a reload that leaves the button as it was cannot pass.
        const QList<QPair<unsigned, bool>> changes = {{4u, true}, {1u, false}, {2u, true}};
        for (const auto &change : changes) {
            // Opening the window may have loaded the table already, so each step counts from where
            // it starts.
            const int before = loads.size();
            course.settings->setCms(change.first);
            course.settings->emitSettingsUpdated(false, true);
            QCOMPARE(loads.size(), before + 1);
            QCOMPARE(roster->isVisible(), change.second);
            // The action's flag is checked at once, but the toolbar may update its button in a
            // later layout pass, so this one is polled.
            QTRY_COMPARE(button->isVisible(), change.second);
            if (change.first == 4u)
                saveScreenshot(*window, QStringLiteral("gradebook-roster-button"));
        }
        QVERIFY(boxes.seen.isEmpty());
        window->setDisplayWin(false);
    }

    void setupQuestion_data()
    {
        QTest::addColumn<QByteArray>("setups");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<unsigned>("index");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("usedIndex");
        QTest::newRow("empty set-up")
            << QByteArray("<CMS Type=\"BB\"/><CMS Type=\"MOODLE\"/>") << true << 1u << true << 1;
        // Index 5 with two set-ups falls back to the first, so the question is asked for set-up 0
        // and its warning is the one turned off.
        QTest::newRow("index past the end: set-up 0")
            << QByteArray("<CMS Type=\"BB\"/><CMS Type=\"MOODLE\"/>") << true << 5u << true << 0;
        // A stored user name is enough to count as set up.
        QTest::newRow("credentials") << QByteArray("<CMS Type=\"BB\" UserName=\"dXNlcg==\"/>") << true << 0u
                                     << false << 0;
        QTest::newRow("no auto log-in") << QByteArray("<CMS Type=\"BB\"/>") << false << 0u << false << 0;
        QTest::newRow("warning already off")
            << QByteArray("<CMS Type=\"BB\" ShowSetupWarning=\"False\"/>") << true << 0u << false << 0;
    }
    void setupQuestion()
    {
        QFETCH(QByteArray, setups);
        QFETCH(bool, autoLogin);
        QFETCH(unsigned, index);
        QFETCH(bool, asked);
        QFETCH(int, usedIndex);
        GradebookFixture course;
        writeWizard(setups, autoLogin);
        course.settings->setLmsAdminWizardIndex(index);
        // Given a value so that its clearing, checked below, can be seen.
        course.settings->setSelectedCourseMapForLms(QStringLiteral("map"));
        ActionList actions(&course.variables);
        // The window's callback keeps a reference to this list, so it is declared before the
        // window and outlives it.
        QList<int> opened;
        auto window = course.makeWindow(&actions, [&opened](int page) { opened << page; });
        // The answerer records a box as title, text and a further part, joined by bars; the last
        // part is empty here.
        const QStringList question{QStringLiteral("Gradebook Setup|Your Gradebook has not been set up yet. "
                                                  "Do you want to set up your Gradebook now?|")};
        {
            // The block ends this answerer before the second one is made further down.
            MessageBoxAnswerer boxes({QStringLiteral("Gradebook Settings")});
            QCOMPARE(window->checkGradebookSetup(), asked);
            QCOMPARE(boxes.seen, asked ? question : QStringList());
        }
        // The fallback holds after the check as well: 5 has become 0, while 1 stays 1.
        QCOMPARE(window->getAdminWizardIndex(), usedIndex);
        QVERIFY(!actions.actions.value(27)->isVisible());
        QVERIFY(actions.actions.value(26)->isVisible());
        if (!asked)
            return;
        // The number of the settings page depends on the mobile tab: 2 with it, 1 without.
        QCOMPARE(opened, QList<int>{course.settings->getMobileTab() ? 2 : 1});
        QCOMPARE(wizardAttribute(usedIndex, QStringLiteral("ShowSetupWarning")), QStringLiteral("False"));
        // Both rows that ask have two set-ups, so 1 - usedIndex is the other one: 0 for 1, and 1
        // for 0. It must not have gained the attribute.
        QCOMPARE(wizardAttribute(1 - usedIndex, QStringLiteral("ShowSetupWarning")), QString());
        QCOMPARE(course.settings->getSelectedCourseMapForLms(), QString());
        // Asked once.
        MessageBoxAnswerer boxes;
        // The answer is kept by the ShowSetupWarning value just saved, so the same window does not
        // ask again.
        QVERIFY(!window->checkGradebookSetup());
        QVERIFY(boxes.seen.isEmpty());
    }

    // "Roster not found." for Canvas, answered with Import Roster: the file
    // is imported and the table loaded from it.
    void importFromRosterNotFound()
    {
        GradebookFixture course;
        course.writeCourse();
        course.settings->setCms(4);
        const QString exported = QDir::current().absoluteFilePath(QStringLiteral("canvas.csv"));
        writeFile(exported, "Student,ID,SIS User ID,SIS Login ID\r\n\"Doe, Jane\",1,s1,JD01\r\n");
        auto window = course.makeWindow();
        // Takes the place of the file dialog and gives the same path whatever it is asked.
        window->setRosterImportChooser(
            [&exported](QWidget *, const QString &, const QString &) { return exported; });
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        bool screenshot = false;
        QTimer importer;
        // loadTableData() does not return while the box and the import dialog are open, so the
        // dialog has to be worked from a timer that fires in its event loop. Ticks before it
        // appears find nothing and do no harm.
        connect(&importer, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<RosterImport *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // Browse comes first: it calls the chooser set above, which supplies the file that
                // Ok then imports.
                dialog->findChild<QPushButton *>(QStringLiteral("cmdBrowse"))->click();
                // The timer may fire again while the dialog is still visible; the picture is taken
                // only once.
                if (!screenshot) {
                    screenshot = true;
                    saveScreenshot(*dialog, QStringLiteral("roster-import"));
                }
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            }
        });
        importer.start(10);
        MessageBoxAnswerer boxes({QStringLiteral("Import Roster")});
        // False although the table ends up loaded: the call that missed the roster gives up, and
        // the single tableLoaded comes from the import.
        QVERIFY(!window->loadTableData(false));
        importer.stop();
        QCOMPARE(boxes.seen.value(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("Roster not found."));
        QVERIFY(QFile::exists(course.course + QStringLiteral("/roster_canvas.csv")));
        QCOMPARE(loads.size(), 1);
        // rowOf() gives -1 for a name it cannot find, and the students start at row 4, so this
        // checks both.
        QVERIFY(GradebookFixture::rowOf(*window, QStringLiteral("Doe, Jane")) >= 4);
        // Silent: no box, and the load goes on.
        QFile::remove(course.course + QStringLiteral("/roster_canvas.csv"));
        MessageBoxAnswerer none;
        // With the roster gone again, true suppresses the box, and a missing roster no longer
        // makes the call fail.
        QVERIFY(window->loadTableData(true));
        QVERIFY(none.seen.isEmpty());
    }

    // An unregistered remote's name cell assigns it to a student; the table
    // loads again without its row.
    void unregisteredNameCell()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        QVERIFY(window->loadTableDataWork());
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        int row = GradebookFixture::rowOf(*window, QStringLiteral("33333333"));
        QVERIFY(row >= 4);
        QTimer answer;
        // itemClicked() blocks in the dialog, so the answer comes from a timer, as in
        // importFromRosterNotFound().
        connect(&answer, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<UnregisteredClicker *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // Relies on the dialog listing the students in the order of getStudentIDs(), so
                // that an index in one is valid in the other.
                dialog->studentList()->setCurrentIndex(
                    window->getStudentIDs().indexOf(QStringLiteral("za01")));
                dialog->accept();
            }
        });
        answer.start(10);
        window->itemClicked(window->tableModel()->index(row, 0));
        answer.stop();
        QCOMPARE(loads.size(), 1);
        // The remote has left the table because it now belongs to a student: its number is in
        // RemoteID.csv, and that student's name turns blue.
        QCOMPARE(GradebookFixture::rowOf(*window, QStringLiteral("33333333")), -1);
        QVERIFY(readFile(course.course + QStringLiteral("/SessionData/RemoteID.csv")).contains("33333333"));
        const int ann = GradebookFixture::rowOf(*window, QStringLiteral("Zeta, Ann"));
        QCOMPARE(window->tableModel()->item(ann, 0)->foreground().color(), QColor(0, 0, 255));
        // An app ID's row opens nothing.
        row = GradebookFixture::rowOf(*window, QStringLiteral("Unknown Ballotix user"));
        // The answering timer is stopped, so a dialog opened here by mistake would hold the test
        // up instead of being accepted.
        window->itemClicked(window->tableModel()->index(row, 0));
        QCOMPARE(loads.size(), 1);
    }

    // Self-paced caption, registered and unregistered names, absent cells.
    void courseScreenshot()
    {
        GradebookFixture course;
        course.writeCourse();
        auto window = course.makeWindow();
        // A fixed size keeps the pictures of different runs comparable.
        window->resize(1100, 600);
        QVERIFY(window->loadTableDataWork());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        saveScreenshot(*window, QStringLiteral("gradebook-course"));
        window->hide();
    }

    void titles()
    {
        GradebookFixture course;
        // A file of the test's own, so the user's real application settings are neither read nor
        // changed.
        QSettings appSettings(QDir::current().absoluteFilePath(QStringLiteral("app.ini")),
                              QSettings::IniFormat);
        appSettings.setValue(QStringLiteral("lastCourseUsed"), QStringLiteral("Chem 101"));
        GradebookWindow window(nullptr, nullptr, nullptr, course.settings.get(), nullptr, {}, &appSettings,
                               nullptr, nullptr, nullptr, &course.variables, nullptr);
        window.setVisible(true);
        // The course's own name comes first, and the last course used stands in when it is empty.
        QCOMPARE(window.windowTitle(), course.settings->getCourseName().isEmpty()
                                           ? QStringLiteral("Chem 101")
                                           : course.settings->getCourseName());
        appSettings.setValue(QStringLiteral("lastCourseUsed"), QStringLiteral("Chem 102"));
        window.courseNameEdited(QStringLiteral("Other"));
        // The title is read afresh from lastCourseUsed; the text passed to courseNameEdited() does
        // not appear in it.
        QCOMPARE(window.windowTitle(), QStringLiteral("Chem 102"));
        window.setVisible(false);
        // Only the self-paced type is given a caption here; "mc" yields an empty string.
        QCOMPARE(GradebookWindow::getQuestionTypeText(QStringLiteral("AN_QUIZ")),
                 QStringLiteral("Self Paced Polling"));
        QCOMPARE(GradebookWindow::getQuestionTypeText(QStringLiteral("mc")), QString());
    }
};

// Makes the QApplication that the widgets need. The .moc include after it is required because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestGradebookWindow)
#include "tst_gradebookwindow.moc"
