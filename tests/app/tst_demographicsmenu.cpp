// The toolbar's demographics submenu through the start-up assembly, on a real
// X server: a course with two demographic questions lists their titles, and
// choosing the second polls it as the meeting's first question: its viewer
// shows its text and answers, the station's votes go to the course's
// demographics database, and the session file holds no question.

#include "app/adapters.h"
#include "demographics/demographicssettings.h"
#include "engine/vote/ivotesession.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/statemachine/statemachine.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/windowstates.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "programfixture.h"
#include "sessions/votesessionstack.h"
#include "shell/startwindow/mainwindow.h"
#include "shell/widgets/pollingquestionviewer.h"
#include "support/demographicsfixture.h"
#include "support/screenshots.h"
#include "support/votereport.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Upper limit in milliseconds for the waits on the program and the station. Each wait ends as soon
// as its condition holds, so a passing run takes far less than these 30 seconds.
constexpr int waitMs = 30000;

// Window id 0 makes grabWindow take the whole screen, so popup menus, which are windows of their
// own, are in the picture. A QVERIFY that fails here records the failure but returns from this
// helper only; the calling test runs on.
void saveScreen(const QString &name)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QVERIFY(
        screen->grabWindow(0).save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

// One scripted run whose steps build on each other: the course and its settings are stored, the
// program is assembled, and the demographics are selected before the toolbar opens. From there
// each state change is awaited before the next action is triggered.
class TestDemographicsMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void menuListsTheCourseQuestionsAndPollsTheChosenOne()
    {
        // Locals are destroyed in reverse order, so the assembly goes first and the station and
        // the course rig outlive it. Keep the declarations in this order.
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Sociology")));
        StationRig station;
        QVERIFY(storeCourse(rig.course, [](BallotixSettings &stored) {
            stored.setInstructorRemote(QString::fromLatin1(instructorId));
            stored.setTimer(0);
        }));

        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QVERIFY(machine->isBuilt());
        // Kept for the whole test: the seedId of each entry is the key under which its answers are
        // looked up at the end.
        const QList<DemographicsQuestion> questions =
            DemographicsFixture::questions({QStringLiteral("Year of study"), QStringLiteral("Home campus")});
        QVERIFY(DemographicsFixture::select(*assembly->demographics, questions));
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateIdle), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(station.device->state().opened, waitMs);

        // The spy exists before the trigger, so an entry made during the trigger itself is
        // counted. The count is tested first because wait() looks only for a further signal and
        // would time out if the state had already been entered.
        QSignalSpy toolbarShown(machine->stateToolBarShown, &QState::entered);
        assembly->mainWindow->getAction(0)->trigger();
        QVERIFY(toolbarShown.count() > 0 || toolbarShown.wait(waitMs));
        BallotixLite *toolbar = assembly->toolbar->window();
        QVERIFY(QTest::qWaitForWindowExposed(toolbar));

        // The submenu holds the course's questions, numbered, in course order.
        QAction *runAll = program.actions.actions[22];
        QAction *select = program.actions.actions[23];
        QTRY_VERIFY_WITH_TIMEOUT(runAll->isEnabled(), waitMs);
        QVERIFY(select->isEnabled());
        QMenu *submenu = select->menu();
        QVERIFY(submenu);
        QStringList titles;
        for (QAction *entry : submenu->actions())
            titles << entry->text();
        // The ampersand is part of the action's text and makes the digit the entry's shortcut key,
        // so the number shown is the list position plus one.
        QCOMPARE(titles,
                 QStringList({QStringLiteral("&1. Year of study"), QStringLiteral("&2. Home campus")}));

        // Opened as the instructor opens it: the toolbar's options button,
        // then the pointer over "Select demographics question".
        QMenu *menu = program.actions.toolbarMenu;
        QToolButton *options = toolbar->voteControl()->optionButton();
        // popup() returns at once, where exec() would block the test. The point (0, height) is the
        // button's lower left corner, turned into screen coordinates.
        menu->popup(options->mapToGlobal(QPoint(0, options->height())));
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), waitMs);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(select);
        // Making the entry active may open its submenu after a delay. If nothing shows within two
        // seconds, the Right key opens it; the check that counts is the one after.
        if (!QTest::qWaitFor([submenu] { return submenu->isVisible(); }, 2000))
            QTest::keyClick(menu, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(submenu->isVisible(), waitMs);
        QVERIFY(QTest::qWaitForWindowExposed(submenu));
        saveScreen(QStringLiteral("demographicsmenu_open"));

        // The second entry polls the second question.
        QSignalSpy polling(machine->statePollingVotes, &QState::entered);
        QAction *second = submenu->actions().at(1);
        // actionGeometry is relative to the submenu, as the mouse calls expect. The pointer moves
        // onto the entry first, so the click does not arrive at a menu that has seen no movement.
        QTest::mouseMove(submenu, submenu->actionGeometry(second).center());
        QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(second).center());
        FreqAlertHost *alert = assembly->freqAlert.get();
        // Polling can start directly or be held up by the frequency alert, so either ends the
        // wait. With the alert up, the spy is still empty, and closing the alert lets polling
        // begin.
        QTRY_VERIFY_WITH_TIMEOUT(polling.count() > 0 || alert->isAlertVisible(), waitMs);
        if (polling.isEmpty()) {
            alert->window()->closeButton()->click();
            QVERIFY(polling.count() > 0 || polling.wait(waitMs));
        }
        IVoteSession *session = assembly->stack->getCurrentVoteSession();
        QVERIFY(session);
        QVERIFY(session->isDemographics());
        QVERIFY(assembly->parameters->isDemographics());
        // The index counts from 1: the entry taken with at(1) is question 2.
        QCOMPARE(assembly->parameters->getDemographicsIndex(), 2);
        DemographicsQuestion current;
        // The flag and the count start at values the test does not expect, true and 0, so the
        // false and 2 checked below must have been written by the call.
        bool runAllFlag = true;
        int count = 0;
        QCOMPARE(toolbar->getCurrentDemographicsQuestion(current, runAllFlag, count), 2);
        QCOMPARE(current.title, QStringLiteral("Home campus"));
        QVERIFY(!runAllFlag);
        QCOMPARE(count, 2);

        // Its viewer, with the question's text and answers.
        QTRY_VERIFY_WITH_TIMEOUT(assembly->questionViewer->isViewerVisible(), waitMs);
        PollingQuestionViewer *viewer = assembly->questionViewer->window();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->form().plainTextEdit->toPlainText(),
                 QStringLiteral("Home campus (description)\n\nA)\tFirst\nB)\tSecond\nC)\tThird\n"));
        saveScreen(QStringLiteral("demographicsmenu_polling"));

        // Two students answer from the station.
        const RemoteId firstRemote{0x0A, 0x0B, 0x01};
        const RemoteId secondRemote{0x0A, 0x0B, 0x02};
        uint8_t seq = 0;
        // The sequence number rises before each use: the report takes 1, the votes 2 and 3.
        VoteReport report(++seq);
        report.choice(firstRemote, 'C', ++seq);
        report.choice(secondRemote, 'A', ++seq);
        station.device->sendVotes(report);
        // Both votes must be accepted before the question is stopped, or the stored answers could
        // lack one.
        QTRY_COMPARE_WITH_TIMEOUT(session->getAcceptedVotes().size(), 2, waitMs);

        // Stopped by hand, as one question from the menu is.
        QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
        QAction *startStop = program.actions.actions[0];
        QTRY_VERIFY_WITH_TIMEOUT(startStop->isEnabled(), waitMs);
        startStop->trigger();
        QVERIFY(ended.count() > 0 || ended.wait(waitMs));

        // The answers are the course's demographics, under the chosen
        // question only.
        const auto stored = [&](const QString &seed) {
            // Keyed by remote, so the order in which responses are returned does not matter. A
            // second response from the same remote would replace the first, and the comparison
            // sees one entry for each remote.
            QMap<QString, QString> byRemote;
            for (const DemographicsResponse &r : assembly->demographics->getResponses(seed))
                byRemote.insert(r.remoteId, r.vote);
            return byRemote;
        };
        const QMap<QString, QString> answers{{remoteKey(firstRemote), QStringLiteral("C")},
                                             {remoteKey(secondRemote), QStringLiteral("A")}};
        // The lambda is called anew on each try, so answers stored a little after the question
        // ends are still found. The first question is checked only afterwards, when the votes have
        // reached the store.
        QTRY_COMPARE_WITH_TIMEOUT(stored(questions.at(1).seedId), answers, waitMs);
        QVERIFY(stored(questions.at(0).seedId).isEmpty());

        // Closing the toolbar writes the meeting: no ordinary question in it.
        QAction *closeToolbar = program.actions.actions[17];
        QTRY_VERIFY_WITH_TIMEOUT(closeToolbar->isEnabled() && startStop->isEnabled(), waitMs);
        QSignalSpy startWindow(machine->stateMainWinShown, &QState::entered);
        closeToolbar->trigger();
        QVERIFY(startWindow.count() > 0 || startWindow.wait(waitMs));
        const QDir sessions(rig.course + QStringLiteral("/SessionData"));
        for (const QString &name : sessions.entryList({QStringLiteral("L*.xml")}, QDir::Files)) {
            QFile file(sessions.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // The space after the p keeps longer element names from matching. On failure the whole
            // file is printed as the message.
            QVERIFY2(!text.contains("<p "), text.constData());
        }
    }

private:
    // A member, so the private configuration folder lasts until the test object is destroyed,
    // after the last test function.
    QTemporaryDir config;
};

QTEST_MAIN(TestDemographicsMenu)
#include "tst_demographicsmenu.moc"
