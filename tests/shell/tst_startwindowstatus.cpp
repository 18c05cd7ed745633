/*
 * Drives the start window from outside and checks what it shows and sets off: which actions are
 * enabled, label texts, dialogs, opened links, signals and controller values. Each test makes its
 * own MainWindowRig and asks it for the window, then acts through scan status, controller calls,
 * key presses or action triggers and compares the result. Courses have to be made before
 * makeWindow(), and signal spies before the step they count. A function with a matching _data
 * function runs once per row. The helpers at the top take over the browser and the self-paced
 * dialogs, so a test can record the calls and choose the answers.
 */
#include "core/buildswitches.h"
#include "mainwindowfixture.h"
#include "platform/process_launcher.h"
#include "shell/startwindow/aboutapp.h"
#include "shell/startwindow/createcoursedialog.h"
#include "shell/startwindow/iselfpaceddialogs.h"
#include "support/logcapture.h"

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

namespace {

// Takes the URLs the desktop would open in a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Has to stay a slot with this name, because QDesktopServices::setUrlHandler() finds it by the
    // string "open". Appending keeps the order of the calls, which helpLinks() compares.
    void open(const QUrl &url) { urls << url; }
};

// Writes a separator as "--", so an expected list also fixes where the separators stand. Hidden
// actions are listed too, since QMenu::actions() does not filter by visibility.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// The self-paced settings dialog answered as the instructor would.
class SelfPacedAnswers : public ISelfPacedDialogs
{
public:
    // Answers at once with whatever the test put into `choice`, so that has to be filled before
    // the action is triggered. The counter shows that the dialog was asked once and not
    // repeatedly.
    SppChoice runSppSettings() override
    {
        ++settingsRuns;
        return choice;
    }
    // An empty name is recorded as well: a list holding one empty string means the editor was
    // opened without a file, while an empty list means it was not opened.
    void runAnswerKeyEditor(const QString &fileName) override { editorFiles << fileName; }
    SppChoice choice;
    int settingsRuns = 0;
    QStringList editorFiles;
};

// Searches the whole tree of children by type and object name, and gives null if nothing matches.
// The strings passed in must therefore equal the object names set in the window.
QLabel *labelNamed(MainWindow &window, const char *name)
{
    return window.findChild<QLabel *>(QLatin1String(name));
}

QToolButton *buttonNamed(MainWindow &window, const char *name)
{
    return window.findChild<QToolButton *>(QLatin1String(name));
}

// Qt matches window shortcuts and gives keyboard focus only in the active window, so a test that
// sends keys calls this first.
void showActive(MainWindow &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class TestStartWindowStatus : public QObject
{
    Q_OBJECT

private slots:
    void getAction_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("logged");
        QTest::newRow("0 start session") << 0 << "actionStart_Session" << false;
        // A known index that has no action to give: the result is null but nothing is logged. Rows
        // 4 and -1 also give null, yet must be logged as errors.
        QTest::newRow("1 update check, switched off") << 1 << "" << false;
        QTest::newRow("2 gradebook") << 2 << "actionOpen_Tabulon" << false;
        QTest::newRow("3 self-paced") << 3 << "actionStart_Self_Paced_Session" << false;
        QTest::newRow("4") << 4 << "" << true;
        QTest::newRow("-1") << -1 << "" << true;
    }

    void getAction()
    {
        QFETCH(int, index);
        QFETCH(QString, action);
        QFETCH(bool, logged);
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        // Begins after the window is made, so messages from building it stay out of the count
        // below.
        LogCapture log;
        QAction *found = window.getAction(index);
        // Null is turned into an empty string, which lets one comparison cover both the rows with
        // an action and those without.
        QCOMPARE(found ? found->objectName() : QString(), action);
        // Exactly one matching line counts as logged. If the message came twice this would be
        // false, and rows 4 and -1 would fail.
        const bool debugLine =
            log.lines().filter(QStringLiteral("Fatal error index in getAction(ActionMenu)")).size() == 1;
        QCOMPARE(debugLine, logged);
        // The name is relative, so it is looked up in the current directory. A file that cannot be
        // opened reads as empty text, which is the right result for the rows that log nothing.
        QFile errors(QStringLiteral("errorlog.txt"));
        const QByteArray text = errors.open(QIODevice::ReadOnly) ? errors.readAll() : QByteArray();
        QCOMPARE(text.contains("MainWindow::getAction(): Fatal error index in getAction(ActionMenu)"),
                 logged);
        // The state machine sees the same actions through its interface.
        IStartWindow *asSeen = &window;
        // Calls getAction() a second time, so it stands after the log checks; for 4 and -1 a
        // further error line would otherwise upset the count of one.
        QCOMPARE(asSeen->getAction(index), found);
    }

    void menus()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        QStringList titles;
        QList<QAction *> shown;
        // Gathers the titles and the top level of each menu. Each entry of the bar must own a
        // menu, and actions inside a submenu would not get into `shown`.
        for (QAction *entry : window.menuBar()->actions()) {
            titles << entry->text();
            shown << entry->menu()->actions();
        }
        QCOMPARE(titles, (QStringList{"File", "Course", "Session", "Self-Paced", "Help"}));
        auto *help = window.findChild<QMenu *>(QStringLiteral("menuHelp"));
        QCOMPARE(menuTexts(help),
                 (QStringList{"Ballotix Vintaro Help", "--", "Downloads", "--", "About Ballotix Vintaro"}));
        QCOMPARE(menuTexts(window.findChild<QMenu *>(QStringLiteral("menuCourse"))),
                 (QStringList{"&Course settings", "&Loan clicker", "--", "Delete course"}));
        QCOMPARE(menuTexts(window.selfPacedMenu()),
                 (QStringList{"Start Self-Paced Session", "--", "New Answer Key", "Open Answer Key"}));
        // These actions must still exist as children of the window although no menu offers them.
        // helpLinks() finds two of them by name and triggers them.
        for (const char *hidden : {"actionVideo_Tutorials", "actionCustomer_Support", "actionUser_Guide",
                                   "actionAbout_Ballotix", "actionSettings", "actionCheck_for_Updates"}) {
            auto *action = window.findChild<QAction *>(QLatin1String(hidden));
            QVERIFY2(action, hidden);
            QVERIFY2(!shown.contains(action), hidden);
        }
        QVERIFY(!window.statisticsAction()->isVisible());
        QVERIFY(!buttonNamed(window, "sessionStatistics")->isVisible());
        QCOMPARE(window.size(), QSize(622, 393));
        QCOMPARE(window.windowTitle(), QStringLiteral("Ballotix Vintaro 7.28.0"));
    }

    void helpLinks()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        UrlCatcher catcher;
        // From here each https address opened through QDesktopServices in this process goes to the
        // catcher and no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        for (const char *name :
             {"actionVideo_Tutorials", "actionCustomer_Support", "actionDownloads", "actionBallotix_Help"})
            window.findChild<QAction *>(QLatin1String(name))->trigger();
        // The handler applies to the whole process, so it is removed before the comparison, which
        // leaves the function at once on a mismatch.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl("https://www.orvelle.example/videos"),
                                            QUrl("https://www.orvelle.example/support"),
                                            QUrl("https://www.orvelle.example/downloads"),
                                            QUrl("https://www.orvelle.example")}));
    }

    void companionProgram_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("runs");
        // Empty content means that no file is created at all. The next row writes the same script
        // as the last one but leaves out the execute permission, so that permission alone decides
        // between them.
        QTest::newRow("missing") << QByteArray() << false << false;
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\necho ran > ran.txt\n") << false << false;
        QTest::newRow("executable") << QByteArray("#!/bin/sh\necho ran > ran.txt\n") << true << true;
    }

    void companionProgram()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, runs);
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        const QString program = rig.folder.filePath(MainWindow::companionProgram);
        if (!content.isEmpty()) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            // Closing flushes the script to disk, so it is complete before it gets its permission
            // and may be run.
            file.close();
            if (executable)
                QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        }
        // A bare name is never started, even with the file right here.
        QVERIFY(!ProcessLauncher::startDetached(MainWindow::companionProgram));
        // A full path to a file that does not exist has to be reported through the return value.
        QCOMPARE(
            ProcessLauncher::startDetached(QStringLiteral("/nonexistent/") + MainWindow::companionProgram),
            false);

        window.openTabulon();
        // The script writes ran.txt relative to its working directory. Finding it in the rig's
        // folder thus proves both that the program ran and that it was started in that folder.
        const QString marker = rig.folder.filePath(QStringLiteral("ran.txt"));
        if (runs) {
            // The program runs detached, so the test can only poll for its file. The wait ends as
            // soon as the file appears; the 20 seconds are used up only on failure.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        } else {
            // Nothing was started that could write it later.
            QVERIFY(!QFile::exists(marker));
        }
    }

    void keysAndShortcuts()
    {
        MainWindowRig rig;
        rig.makeCourses({"Bio", "Chem"});
        MainWindow &window = rig.makeWindow();
        QSignalSpy starts(window.startSessionAction(), &QAction::triggered);
        QSignalSpy resumes(window.resumeSessionAction(), &QAction::triggered);
        // Number 11 is the Course settings action, the last column in scanStatus_data().
        QSignalSpy courseSettings(rig.actions->actions.value(11), &QAction::triggered);
        // Takes away the window's own reaction, so Ctrl+R can be counted by the spy without
        // resuming a session. The spy has its own connection and is not affected.
        QObject::disconnect(window.resumeSessionAction(), &QAction::triggered, &window,
                            &MainWindow::resumeSession);
        showActive(window);

        // Not ready: the shortcuts of disabled actions do nothing.
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(starts.count() + resumes.count(), 0);

        // With a course, status 3 enables both Start and Resume, as the "course, 3 idle" row
        // shows. The same two keys that did nothing above must now count once each.
        window.setScanStatus(3);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(resumes.count(), 1);
        // Two actions share Ctrl+E: neither runs.
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
        // Course settings is enabled in status 3, so the zero comes from the clash of shortcuts.
        // Qt reports an ambiguous shortcut through a signal other than triggered().
        QCOMPARE(courseSettings.count(), 0);

        window.startSessionButton()->setFocus();
        // Focus can arrive only after events have been handled, so the test waits for it before
        // sending a key to the button.
        QTRY_VERIFY(window.startSessionButton()->hasFocus());
        QTest::keyClick(window.startSessionButton(), Qt::Key_Return);
        QCOMPARE(starts.count(), 2);
        // Key_Return is the main key and Key_Enter the one on the number pad. Qt treats them as
        // different keys, so each is checked: the count goes from 1 to 2 and then to 3.
        QTest::keyClick(window.startSessionButton(), Qt::Key_Enter);
        QCOMPARE(starts.count(), 3);

        window.courseList()->setFocus();
        QTRY_VERIFY(window.courseList()->hasFocus());
        QTest::keyClick(window.courseList(), Qt::Key_Return);
        // Return in the course list must not start a session, so the count stays at 3.
        QCOMPARE(starts.count(), 3);
        QVERIFY(shoot(window, QStringLiteral("start-window-ready")));
    }

    void closingQuits()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        QSignalSpy quits(rig.actions->actions.value(13), &QAction::triggered);
        window.show();
        // close() returns true only if the window accepts the close event, so the window must
        // agree to close and also trigger action 13, once.
        QVERIFY(window.close());
        QCOMPARE(quits.count(), 1);
    }

    void scanStatus_data()
    {
        QTest::addColumn<bool>("course");
        QTest::addColumn<bool>("base");
        // The type has to match QFETCH(unsigned) in the test exactly, hence the u on the numbers
        // in the rows.
        QTest::addColumn<unsigned>("status");
        // Start, Resume, Self-Paced, Delete, settingsEnabled, Course settings.
        QTest::addColumn<QString>("enabled");
        // Each character answers for one column of the list above. In status 4, "+-++-+" means
        // Start, Self-Paced, Delete and Course settings are on while Resume and settingsEnabled
        // are off. Without a course each status gives "------".
        QTest::newRow("course, 0 searching") << true << false << 0u << "---+++";
        QTest::newRow("course, 1 connecting") << true << false << 1u << "---+++";
        QTest::newRow("course, 2 listening") << true << false << 2u << "---+-+";
        QTest::newRow("course, 3 idle") << true << false << 3u << "++-+++";
        // Differs from the row before only in the base, and only the third character changes: in
        // status 3 a connected base is what enables Self-Paced.
        QTest::newRow("course, 3 idle, base connected") << true << true << 3u << "++++++";
        QTest::newRow("course, 4 free") << true << false << 4u << "+-++-+";
        QTest::newRow("course, 5 occupied") << true << false << 5u << "+-++-+";
        QTest::newRow("course, 6 stopped") << true << false << 6u << "---+-+";
        QTest::newRow("none, 0 searching") << false << false << 0u << "------";
        QTest::newRow("none, 1 connecting") << false << false << 1u << "------";
        QTest::newRow("none, 2 listening") << false << false << 2u << "------";
        QTest::newRow("none, 3 idle") << false << false << 3u << "------";
        QTest::newRow("none, 4 free") << false << false << 4u << "------";
        QTest::newRow("none, 5 occupied") << false << false << 5u << "------";
        QTest::newRow("none, 6 stopped") << false << false << 6u << "------";
    }

    void scanStatus()
    {
        QFETCH(bool, course);
        QFETCH(bool, base);
        QFETCH(unsigned, status);
        QFETCH(QString, enabled);
        MainWindowRig rig;
        // The course has to exist before the window is made, as the rows without one expect each
        // switch to be off.
        if (course)
            rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        // Puts the status back to 0 once the base is connected, so the row's value is set
        // afterwards as a change from a known state.
        if (base) {
            rig.controller->remoteBaseConnected();
            window.setScanStatus(0);
        }
        QSignalSpy accepted(&window, &MainWindow::riskAccepted);
        QSignalSpy refused(&window, &MainWindow::riskRefused);
        // Goes through Qt's property system and not the setter. setProperty() returns true only
        // for a declared property that takes the value, so this also guards the property's name
        // and type.
        QVERIFY(window.setProperty("scanStatus", status));
        QCOMPARE(window.property("scanStatus").toUInt(), status);
        // The order must stay that of the `enabled` column, since the characters are compared by
        // position.
        const QList<bool> states{
            window.startSessionAction()->isEnabled(),    window.resumeSessionAction()->isEnabled(),
            window.startSelfPacedAction()->isEnabled(),  window.deleteCourseAction()->isEnabled(),
            window.property("settingsEnabled").toBool(), rig.actions->actions.value(11)->isEnabled()};
        // One string for all six switches makes a failure show the whole pattern, such as "++-+++"
        // against "++++++", and not just the first difference.
        QString seen;
        for (bool on : states)
            seen += on ? QLatin1Char('+') : QLatin1Char('-');
        QCOMPARE(seen, enabled);
        // Hidden behind the toolbar: no question, no answer.
        QCOMPARE(accepted.count() + refused.count(), 0);
    }

    void frequencyConflict_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("refused");
        // Escape counts as Ignore, so the risk is accepted. Only the Change Frequencies button
        // refuses it.
        QTest::newRow("Escape") << "Escape" << 1 << 0;
        QTest::newRow("Ignore") << "Ignore" << 1 << 0;
        QTest::newRow("Change Frequencies") << "Change Frequencies" << 0 << 1;
    }

    void frequencyConflict()
    {
        QFETCH(QString, answer);
        QFETCH(int, accepted);
        QFETCH(int, refused);
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        // The question is asked only while the window is showing. scanStatus() leaves the window
        // hidden and gets no signal for the same status 5.
        showActive(window);
        QSignalSpy accepts(&window, &MainWindow::riskAccepted);
        QSignalSpy refusals(&window, &MainWindow::riskRefused);
        // Must exist before the status changes: the question is raised and answered inside
        // setScanStatus(), and its text is compared straight afterwards.
        BoxAnswerer boxes({answer});
        if (answer == QLatin1String("Escape"))
            boxes.key = Qt::Key_Escape;
        window.setScanStatus(5);
        QCOMPARE(boxes.texts,
                 QStringList{"The frequencies you are using are in conflict with another nearby base."});
        QCOMPARE(accepts.count(), accepted);
        QCOMPARE(refusals.count(), refused);
        // Start stays enabled whichever answer was given, in line with the "course, 5 occupied"
        // row.
        QVERIFY(window.startSessionAction()->isEnabled());
    }

    void baseIndicator()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        QToolButton *light = buttonNamed(window, "baseConnectedToolButton");
        QLabel *text = labelNamed(window, "baseConnectedLabel");
        QVERIFY(!light->isEnabled());
        QCOMPARE(text->text(), QStringLiteral("Ballotix remotes disabled (no base connected)"));

        // The window reacts within the call, so light and text can be compared without waiting.
        rig.controller->remoteBaseConnected();
        QVERIFY(light->isEnabled());
        QCOMPARE(text->text(), QStringLiteral("Ballotix remotes enabled"));
        // Even without a course.
        QVERIFY(window.startSelfPacedAction()->isEnabled());

        // A language change keeps the state's text.
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the new texts are there on return. The label's text
        // depends on the connection, so setting the fixed texts again must not put back the
        // "disabled" wording.
        QCoreApplication::sendEvent(&window, &change);
        QCOMPARE(text->text(), QStringLiteral("Ballotix remotes enabled"));
        QCOMPARE(window.deleteCourseAction()->text(), QStringLiteral("Delete Course"));

        rig.controller->remoteBaseDisconnected();
        QVERIFY(!light->isEnabled());
        QCOMPARE(text->text(), QStringLiteral("Ballotix remotes disabled (no base connected)"));
        // With no course and no base, Self-Paced has nothing left that enables it, so losing the
        // base must switch it off again.
        QVERIFY(!window.startSelfPacedAction()->isEnabled());
        // The web and cloud light stays hidden in this build.
        QVERIFY(buttonNamed(window, "zuEnabledToolButton")->isHidden());
        // isHidden() is used because the window is not shown in this test: isVisible() would be
        // false for each child, while isHidden() tells whether the widget itself is hidden.
        QVERIFY(labelNamed(window, "zuEnabledLabel")->isHidden());
    }

    // The web and cloud light follows the switch start-up hands the window;
    // the build's own value keeps it hidden.
    void webAndCloudLight_data()
    {
        QTest::addColumn<bool>("webAndCloudSwitch");
        QTest::addColumn<bool>("shown");
        // Reads the build's constant but expects a fixed false, so turning that constant on makes
        // this row fail until the expectation is changed too.
        QTest::newRow("the build's switch") << BuildSwitches::webAndCloudSources << false;
        QTest::newRow("switch on") << true << true;
    }
    void webAndCloudLight()
    {
        QFETCH(bool, webAndCloudSwitch);
        QFETCH(bool, shown);
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow(webAndCloudSwitch);
        window.show();
        // Sizes are final only after the window has been laid out and shown, and the checks below
        // measure the labels.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(buttonNamed(window, "zuEnabledToolButton")->isVisible(), shown);
        QCOMPARE(labelNamed(window, "zuEnabledLabel")->isVisible(), shown);
        if (shown) {
            // Both status texts whole, in the longer state, with this font.
            for (const char *name : {"baseConnectedLabel", "zuEnabledLabel"}) {
                QLabel *status = labelNamed(window, name);
                // Makes sure the longer wording is the one being measured; a check on the shorter
                // "enabled" text could pass while this one is cut off.
                QVERIFY2(status->text().contains(QLatin1String("disabled")), name);
                // A label that wraps is whole if the height its text needs at the present width
                // fits its height. One that does not wrap is whole if its single line is no wider
                // than the space inside its margins.
                const bool whole = status->wordWrap()
                                       ? status->heightForWidth(status->width()) <= status->height()
                                       : status->fontMetrics().horizontalAdvance(status->text()) <=
                                             status->contentsRect().width();
                QVERIFY2(whole, name);
                QVERIFY2(status->geometry().right() < window.width(), name);
            }
            QVERIFY(shoot(window, QStringLiteral("start-window-web-and-cloud-light")));
        }
    }

    void visibility()
    {
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        rig.controller->remoteBaseConnected();

        rig.spp.visible = true;
        // While the self-paced side is visible, a request to show the window has to be ignored.
        // show() ends in setVisible(true) as well, so both ways of asking meet the same rule.
        window.setVisible(true);
        QVERIFY(!window.isVisible());

        rig.spp.visible = false;
        window.show();
        QVERIFY(window.isVisible());
        // Showing the window must itself bring the four actions up to date; no scan status is set
        // in this test.
        QVERIFY(window.startSessionAction()->isEnabled());
        QVERIFY(window.resumeSessionAction()->isEnabled());
        QVERIFY(window.startSelfPacedAction()->isEnabled());
        QVERIFY(window.deleteCourseAction()->isEnabled());
        QVERIFY(shoot(window, QStringLiteral("start-window-base-connected")));

        window.hide();
        // Hiding the window disables all four, so their shortcuts and triggers do nothing while
        // another window has taken over.
        for (QAction *action : {window.startSessionAction(), window.resumeSessionAction(),
                                window.startSelfPacedAction(), window.deleteCourseAction()})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

        // Without a base nothing can start once shown again.
        rig.controller->remoteBaseDisconnected();
        // The base was lost while the window was hidden, so this show has to work from the present
        // state and not restore what was enabled before. Deleting a course needs no base and comes
        // back.
        window.show();
        QVERIFY(!window.startSessionAction()->isEnabled());
        QVERIFY(!window.resumeSessionAction()->isEnabled());
        QVERIFY(window.deleteCourseAction()->isEnabled());
    }

    void welcome_data()
    {
        // The order is that of setInstructorInfo(): e-mail, first name, last name, institution,
        // and a last value that no expected text shows.
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QString>("shown");
        // The name shown is the first one that is not blank out of first name, last name and
        // e-mail. Spaces alone count as blank, so "  " and "Lee" give "Welcome, Lee". A blank
        // institution or e-mail leaves the label empty, whatever the names are.
        QTest::newRow("first name") << QStringList{"ann@uni.example", "Ann", "Lee", "Uni", "u1"}
                                    << "Welcome, Ann";
        QTest::newRow("blank first name")
            << QStringList{"ann@uni.example", "  ", "Lee", "Uni", "u1"} << "Welcome, Lee";
        QTest::newRow("no names") << QStringList{"ann@uni.example", "", " ", "Uni", "u1"}
                                  << "Welcome, ann@uni.example";
        QTest::newRow("no institution") << QStringList{"ann@uni.example", "Ann", "Lee", " ", "u1"} << "";
        QTest::newRow("no e-mail") << QStringList{"", "Ann", "Lee", "Uni", "u1"} << "";
        QTest::newRow("markup in the name")
            << QStringList{"ann@uni.example", "<b>Ann</b>", "Lee", "Uni", "u1"} << "Welcome, <b>Ann</b>";
    }

    void welcome()
    {
        QFETCH(QStringList, info);
        QFETCH(QString, shown);
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        window.setInstructorInfo(info.at(0), info.at(1), info.at(2), info.at(3), info.at(4));
        QLabel *name = labelNamed(window, "nameLabel");
        QCOMPARE(name->text(), shown);
        // Plain text keeps a name such as "<b>Ann</b>" as typed; with automatic detection QLabel
        // could take it for rich text and show it in bold.
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    void longWelcomeIsElided()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        QLabel *name = labelNamed(window, "nameLabel");
        // Long enough not to fit the label, so the text has to be shortened.
        const QString longName =
            QStringLiteral("Maximiliana Alexandrina Konstantinopoulou-Featherstonehaugh");
        window.setInstructorInfo(QStringLiteral("m@uni.example"), longName, QString(), QStringLiteral("Uni"),
                                 QString());
        QVERIFY(name->text().startsWith(QStringLiteral("Welcome, Maxi")));
        // U+2026 is the single ellipsis character, not three dots. The cut is at the end, so the
        // greeting and the start of the name stay readable.
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        // Measured with the label's own font, so the check holds whatever font the machine
        // provides.
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
        QVERIFY(shoot(window, QStringLiteral("start-window-welcome")));
    }

    void selfPacedStart_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void selfPacedStart()
    {
        QFETCH(bool, accepted);
        MainWindowRig rig;
        rig.makeCourses({"Bio"});
        MainWindow &window = rig.makeWindow();
        SelfPacedAnswers dialogs;
        dialogs.choice.accepted = accepted;
        dialogs.choice.questionCount = 12;
        dialogs.choice.answerKeyPath = QStringLiteral("/keys/quiz.sqlite");
        dialogs.choice.durationSeconds = 600;
        window.setSelfPacedDialogs(&dialogs);
        // A dialog cancelled before leaves nothing pending.
        rig.controller->setSppParameters(1, 0, QString(), 0);
        // Created after the call above, so only a duration sent by the dialog's answer is counted.
        QSignalSpy durations(rig.controller.get(), &Controller::sppDurationUpdatedSignal);
        QSignalSpy starts(rig.actions->actions.value(1), &QAction::triggered);
        // Read after the first setSppParameters() call, so the comparison below covers one step of
        // the number only.
        const int quizBefore = rig.controller->getSppQuizId();

        // No base is connected here, so the action is enabled by hand; trigger() does nothing on a
        // disabled action.
        window.startSelfPacedAction()->setEnabled(true);
        window.startSelfPacedAction()->trigger();
        QCOMPARE(dialogs.settingsRuns, 1);
        // Cancelling must leave the controller without a pending self-paced session, start nothing
        // and send no duration, though the dialog was still asked once.
        QCOMPARE(rig.controller->isSppPending(), accepted);
        QCOMPARE(starts.count(), accepted ? 1 : 0);
        QCOMPARE(durations.count(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(durations.first().first().toInt(), 600);
            QCOMPARE(rig.controller->getSppQuestionCount(), 12);
            QCOMPARE(rig.controller->getAnswerKeyPath(), QStringLiteral("/keys/quiz.sqlite"));
            // The quiz number goes up by one for each accepted start and stays within 0 to 255: 7
            // becomes 8, 254 becomes 255, and 255 goes back to 0.
            QCOMPARE(rig.controller->getSppQuizId(), quizBefore >= 255 ? 0 : quizBefore + 1);
        }

        window.findChild<QAction *>(QStringLiteral("actionNew_Answer_Key"))->trigger();
        // A new key opens the editor with an empty file name, exactly once, and whether the
        // settings were accepted makes no difference.
        QCOMPARE(dialogs.editorFiles, QStringList{QString()});
    }

    void aboutBox()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        // aboutBox() makes the box on this first call but must not show it.
        QVERIFY(!window.aboutBox()->isVisible());
        rig.actions->actions.value(20)->setEnabled(true);
        // The test makes this connection itself, so triggering action 20 reaches the window's
        // aboutApplication().
        connect(rig.actions->actions.value(20), &QAction::triggered, &window, &MainWindow::aboutApplication);
        rig.actions->actions.value(20)->trigger();
        QVERIFY(window.aboutBox()->isVisible());
        // Being modeless lets trigger() return while the box is still open, which is why it can be
        // inspected and closed here.
        QVERIFY(!window.aboutBox()->isModal());
        window.aboutBox()->close();
    }

    // The course dialog, the conflict question and the about box are made
    // when first asked for, once, as children of the window.
    void seldomUsedDialogsMadeOnFirstUse()
    {
        MainWindowRig rig;
        MainWindow &window = rig.makeWindow();
        QVERIFY(window.findChildren<CreateCourseDialog *>().isEmpty());
        QVERIFY(window.findChildren<QMessageBox *>().isEmpty());
        QVERIFY(window.findChildren<AboutApp *>().isEmpty());
        CreateCourseDialog *dialog = window.createCourseDialog();
        QMessageBox *conflict = window.frequencyConflictBox();
        AboutApp *about = window.aboutBox();
        // A second call has to return the same object. The findChildren() checks below add that no
        // extra one was made on the way and that the window is its ancestor.
        QCOMPARE(window.createCourseDialog(), dialog);
        QCOMPARE(window.frequencyConflictBox(), conflict);
        QCOMPARE(window.aboutBox(), about);
        QCOMPARE(window.findChildren<CreateCourseDialog *>(), QList<CreateCourseDialog *>{dialog});
        QCOMPARE(window.findChildren<QMessageBox *>(), QList<QMessageBox *>{conflict});
        QCOMPARE(conflict->buttons().size(), 2);
        // Return therefore picks Change Frequencies and refuses the risk, while Escape accepts it,
        // as the rows of frequencyConflict_data() show.
        QCOMPARE(conflict->defaultButton()->text(), QStringLiteral("Change Frequencies"));
    }
};

// The .moc file has to be included after the classes, because those using Q_OBJECT are defined in
// this .cpp and not in a header.
QTEST_MAIN(TestStartWindowStatus)
#include "tst_startwindowstatus.moc"
