// A whole class meeting through the program's own start-up assembly, offscreen,
// on an emulated base station: the instructor's actions are the real actions,
// the students' and the instructor remote's keys come from the station.

#include "app/adapters.h"
#include "charts/chartwebkit.h"
#include "demographics/demographicspage.h"
#include "engine/qt/nimbquestion.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesession.h"
#include "lmssync/lmsregistrationpage.h"
#include "polling/controller/controller.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/statemachine/statemachine.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/windowstates.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "polling/votetimer/votetimer.h"
#include "polling/warning/statemultipleclickerswarningshown.h"
#include "programfixture.h"
#include "remotes/rollcall/rollcallgui.h"
#include "remotes/rollcall/rollcallmodel.h"
#include "sessions/clssession.h"
#include "sessions/votesessionstack.h"
#include "shell/settings/generalpage.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/mainwindow.h"
#include "shell/widgets/pollingquestionviewer.h"
#include "support/webviewrig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <memory>

namespace {

constexpr int waitMs = 30000;
const RemoteId instructor{0x11, 0x22, 0x33};

RemoteId student(uint8_t n)
{
    return {0x0A, 0x0B, n};
}

QString studentKey(uint8_t n)
{
    return remoteKey(student(n));
}

QString describe(const QMap<QString, QString> &votes)
{
    QStringList parts;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestClassMeeting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(usePrivateConfig(config));
        // The web engine's sandbox is left to the program, as for a user.
        QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    }

    void threeQuestionsFromStartWindowBackToStartWindow()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        const QString &course = rig.course;
        const QString courseConfig = course + QStringLiteral("/SessionData/config.csv");

        StationRig station;
        const std::shared_ptr<EmulatedStation> &device = station.device;

        // The course as an earlier run left it: its instructor remote stored.
        QVERIFY(storeCourse(course, [](BallotixSettings &stored) {
            stored.setInstructorRemote(QString::fromLatin1(instructorId));
            stored.setTimer(0);
        }));
        const QByteArray configBefore = readFile(courseConfig);

        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QVERIFY(machine->isBuilt());
        QCOMPARE(assembly->settings->getCurrentCoursePath(), course);
        auto in = [machine](QAbstractState *state) { return inState(machine, state); };

        // Start window, then base found and connected.
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateMainWinShown), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateIdle), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(device->state().opened, waitMs);
        // The windows a class may never show wait for their first need.
        QVERIFY(!assembly->freqAlert->isBuilt());
        QVERIFY(!assembly->warning->isBuilt());
        QVERIFY(!assembly->loanClicker->isBuilt());
        QVERIFY(!assembly->rollCallWindow->isBuilt());
        QVERIFY(!assembly->questionViewer->isBuilt());
        QVERIFY(!assembly->settingsDialog->isBuilt());
        QVERIFY(!assembly->gradebookWindow->isBuilt());
        QVERIFY(!assembly->toolbar->isBuilt());

        // Start Session: the frequency check finds them free, the toolbar shows.
        QSignalSpy toolbarShown(machine->stateToolBarShown, &QState::entered);
        assembly->mainWindow->getAction(0)->trigger();
        QVERIFY(toolbarShown.count() > 0 || toolbarShown.wait(waitMs));
        QVERIFY(in(machine->stateFrequenciesFree));
        // Built on the session's first need, with the controls of an idle base.
        QVERIFY(assembly->toolbar->isBuilt());
        BallotixLite *toolbar = assembly->toolbar->window();
        QVERIFY(toolbar->isVisible());
        QVERIFY(toolbar->getDisplayWin());
        QCOMPARE(toolbar->layoutMode(), 0);
        QCOMPARE(toolbar->currentPage(), 1);
        QCOMPARE(toolbar->voteControl()->getToolTipVoteTrigger(), program.actions.startToolTip);

        QAction *startStop = program.actions.actions[0];
        uint8_t seq = 0;
        auto vote = [&](const QList<QPair<uint8_t, char>> &votes) {
            VoteReport report(++seq);
            for (const auto &v : votes)
                report.choice(student(v.first), v.second, ++seq);
            device->sendVotes(report);
        };
        // The first question of a class shows the frequency alert first; the
        // instructor closes it.
        int alertsClosed = 0;
        auto startQuestion = [&]() {
            QSignalSpy polling(machine->statePollingVotes, &QState::entered);
            if (!QTest::qWaitFor([startStop] { return startStop->isEnabled(); }, waitMs)) {
                qWarning() << "Start & Stop stayed disabled";
                return false;
            }
            startStop->trigger();
            FreqAlertHost *alert = assembly->freqAlert.get();
            if (!QTest::qWaitFor([&] { return polling.count() > 0 || alert->isAlertVisible(); }, waitMs))
                return false;
            if (polling.isEmpty()) {
                alert->window()->closeButton()->click();
                ++alertsClosed;
            }
            return polling.count() > 0 || polling.wait(waitMs);
        };
        // The newest vote of each remote in the running question, by remote.
        auto votes = [&]() {
            QMap<QString, QString> byRemote;
            IVoteSession *session = assembly->stack->getCurrentVoteSession();
            if (!session)
                return byRemote;
            const QMap<QString, IVoteElement *> accepted = session->getAcceptedVotes();
            for (auto it = accepted.constBegin(); it != accepted.constEnd(); ++it)
                byRemote.insert(it.key(), QString::fromStdString(it.value()->getAnswer()));
            return byRemote;
        };
        const QList<QMap<QString, QString>> expected = {
            {{studentKey(1), "A"}, {studentKey(2), "A"}, {studentKey(3), "B"}},
            {{studentKey(1), "C"}, {studentKey(2), "D"}},
            {{studentKey(1), "E"}, {studentKey(2), "E"}, {studentKey(4), "E"}},
        };

        // Question 1, stopped by the toolbar's button.
        QVERIFY(startQuestion());
        QCOMPARE(alertsClosed, 1);
        vote({{1, 'A'}, {2, 'A'}, {3, 'B'}});
        QTRY_VERIFY2_WITH_TIMEOUT(votes() == expected.at(0), qPrintable(describe(votes())), waitMs);
        {
            QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
            QTRY_VERIFY_WITH_TIMEOUT(startStop->isEnabled(), waitMs);
            startStop->trigger();
            QVERIFY(ended.count() > 0 || ended.wait(waitMs));
        }

        // The results chart of question 1: the chart page loads in this
        // process, its web engine started as the program starts it (run as
        // root, without its sandbox, which the program decides).
        {
            QSignalSpy chartShown(machine->stateChartShown, &QState::entered);
            program.actions.actions[2]->trigger();
            QVERIFY(chartShown.count() > 0 || chartShown.wait(waitMs));
            auto loadedChart = [] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    for (ChartWebKit *chart : window->findChildren<ChartWebKit *>()) {
                        if (window->isVisible() && chart->webView() && chart->isPageLoaded())
                            return true;
                    }
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(loadedChart(), waitMs);
            if (geteuid() == 0)
                QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
            program.actions.actions[2]->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!in(machine->stateChartShown), waitMs);
        }

        // The web and cloud sources are switched off in this build: the
        // Controller holds the station alone, so a correct-answer change
        // with its filled record goes nowhere. The question viewer was
        // built and stays hidden for an ordinary question.
        QCOMPARE(assembly->controller->getSources().size(), 1);
        {
            NimbQuestion record;
            record.setQuestionNumber(1);
            record.setCorrectAnswers({QStringLiteral("A")});
            QCOMPARE(assembly->controller->sendCorrectAnswer(QStringLiteral("A"), 1u, QUuid(), &record, true),
                     QString());
        }
        QVERIFY(assembly->questionViewer);
        QVERIFY(!assembly->questionViewer->isViewerVisible());

        // Question 2, ended by the countdown: a timer set on the Settings
        // page (kept in memory until the class ends), and the instructor
        // takes the time down once every vote is in.
        assembly->settings->setTimer(300);
        assembly->settings->emitSettingsUpdated(false, false);
        QVERIFY(startQuestion());
        QCOMPARE(assembly->timer->getMode(), int(VoteTimer::Countdown));
        vote({{1, 'C'}, {2, 'D'}});
        QTRY_VERIFY2_WITH_TIMEOUT(votes() == expected.at(1), qPrintable(describe(votes())), waitMs);
        {
            QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
            QSignalSpy timedOut(assembly->timer.get(), &VoteTimer::stopped);
            // The remaining time taken off whole: the countdown ends at once.
            assembly->timer->sub(uint(assembly->timer->getTime()));
            QVERIFY(ended.count() > 0 || ended.wait(waitMs));
            QCOMPARE(timedOut.count(), 1);
            QVERIFY(assembly->timer->isCountdownOver());
        }

        // Question 3, stopped by the instructor remote's start key.
        QVERIFY(startQuestion());
        vote({{1, 'E'}, {2, 'E'}, {4, 'E'}});
        QTRY_VERIFY2_WITH_TIMEOUT(votes() == expected.at(2), qPrintable(describe(votes())), waitMs);
        {
            QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
            QTRY_VERIFY_WITH_TIMEOUT(startStop->isEnabled(), waitMs);
            VoteReport press(++seq);
            press.choice(instructor, 'A', ++seq);
            device->sendVotes(press);
            QVERIFY(ended.count() > 0 || ended.wait(waitMs));
        }
        QCOMPARE(assembly->stack->getLastQuestionNumber(), 3u);
        QCOMPARE(alertsClosed, 1);
        QCOMPARE(readFile(courseConfig), configBefore);

        // Close toolbar: through the duplicate-remote warning to the start window.
        QSignalSpy warning(machine->stateMultipleClickersWarningShown, &QState::entered);
        QSignalSpy startWindow(machine->stateMainWinShown, &QState::entered);
        program.actions.actions[17]->trigger();
        QVERIFY(startWindow.count() > 0 || startWindow.wait(waitMs));
        QCOMPARE(warning.count(), 1);
        QVERIFY(in(machine->stateIdle));
        QVERIFY(assembly->mainWindow->isVisible());

        // The session file: three questions with the votes sent.
        const QStringList files =
            QDir(course + QStringLiteral("/SessionData")).entryList({QStringLiteral("*.xml")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        {
            clsSession document(1, course + QStringLiteral("/SessionData/") + files.first(), course,
                                files.first());
            QVERIFY(document.isValid());
            QCOMPARE(document.getQuestionCount(), 3);
            for (int n = 1; n <= 3; ++n) {
                const QHash<QString, QString> final = document.getFinalAnswers(uint(n));
                QMap<QString, QString> asMap;
                // Every remote of the class is listed, with no answer where it
                // gave none; the file writes the IDs with a "#".
                QCOMPARE(final.size(), 4);
                for (auto it = final.constBegin(); it != final.constEnd(); ++it) {
                    QVERIFY(it.key().startsWith(QLatin1Char('#')));
                    if (!it.value().isEmpty())
                        asMap.insert(it.key().mid(1), it.value());
                }
                QVERIFY2(asMap == expected.at(n - 1), qPrintable(describe(asMap)));
            }
        }

        assembly.reset();

        // The class's end saved the settings: a fresh read of the course
        // finds the timer set during it.
        QVERIFY(readFile(courseConfig) != configBefore);
        BallotixVariables fresh;
        BallotixSettings saved(&fresh);
        QVERIFY(saved.setCurrentCoursePath(course));
        QCOMPARE(saved.getTimer(), 300u);
        QCOMPARE(saved.getInstructorRemote(), QString::fromLatin1(instructorId));
    }

    // The settings dialog's General page renames the course through the
    // start window the assembly hands it.
    // The settings dialog is built when it is first opened, not at start;
    // it then shows the course the program started with, and the General
    // page the base state the machine reported before the dialog existed.
    void settingsDialogBuiltOnFirstOpen()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        QVERIFY(storeCourse(rig.course));
        StationRig station;

        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        SettingsDialogHost *host = assembly->settingsDialog.get();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateIdle), waitMs);
        QVERIFY(!host->isBuilt());

        program.actions.actions.value(11)->trigger();
        QVERIFY(host->isBuilt());
        SettingsWidget *dialog = host->dialog();
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->getScanStatus(), 1u);
        QCOMPARE(dialog->getMode(), 0u);
        QStringList names;
        for (QLineEdit *edit : dialog->generalPage()->findChildren<QLineEdit *>())
            names << edit->text();
        QVERIFY2(names.contains(QStringLiteral("Biology")), qPrintable(names.join(QLatin1Char('|'))));
        // The full demographics page, last, on the bank start-up copied.
        auto *demographics = qobject_cast<DemographicsPage *>(dialog->demographicsPage());
        QVERIFY(demographics);
        QCOMPARE(dialog->tabWidget()->indexOf(demographics), dialog->tabWidget()->count() - 1);
        QCOMPARE(demographics->form().availableList->count(), 82);
        // The full Gradebook page in the least one's place, its switched
        // groups off as the build has them.
        auto *gradebook = qobject_cast<LMSRegistrationPage *>(dialog->gradebookPage());
        QVERIFY(gradebook);
        QCOMPARE(dialog->tabWidget()->indexOf(gradebook), dialog->position(SettingsWidget::GradebookTab));
        QVERIFY(gradebook->findChild<QGroupBox *>(QStringLiteral("lmsConfigFileBox"))->isHidden());
        QVERIFY(gradebook->findChild<QGroupBox *>(QStringLiteral("groupBox_3"))->isHidden());
        // A base found and idle: no scan message on the General page.
        for (QLabel *label : dialog->generalPage()->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QLatin1String("Plug the base in")) || label->isHidden(),
                     qPrintable(label->text()));

        // Later states reach the built dialog directly.
        dialog->cancelButton()->click();
        QTRY_VERIFY(!dialog->isVisible());
        assembly->mainWindow->getAction(0)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->getMode(), 1u, waitMs);
        QCOMPARE(host->dialog(), dialog);
        assembly.reset();
    }

    void settingsRenameTheCourseFolder()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        const QString &course = rig.course;
        QVERIFY(storeCourse(course));
        ProgramParts program;
        auto assembly = program.assemble();

        GeneralPage *page = assembly->settingsDialog->dialog()->generalPage();
        page->retrieveSettings();
        QLineEdit *name = nullptr;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>())
            if (edit->text() == QLatin1String("Biology"))
                name = edit;
        QVERIFY(name);
        name->setText(QStringLiteral("Zoology"));
        QVERIFY(page->editCourseName());
        QVERIFY(QFileInfo(rig.folder.filePath(QStringLiteral("Classes/Zoology/SessionData/config.csv")))
                    .isFile());
        QVERIFY(!QFileInfo::exists(course));
        assembly.reset();
    }

    // Roll call from the toolbar: two students key their codes on the
    // station's remotes; the registrations land in the course's file.
    void rollCallFromTheToolbar()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Chemistry")));
        const QString &course = rig.course;
        writeFile(course + QStringLiteral("/roster.txt"), "! Lastname, Firstname, StudentID\r\n"
                                                          "Curie, Marie, MC1\r\nBohr, Niels, NB2\r\n");
        const QByteArray kept = "\"#1a2b3c4d\",\"lower\"\r\n";
        writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"), kept);

        StationRig station;
        const std::shared_ptr<EmulatedStation> &device = station.device;
        QVERIFY(storeCourse(course, [](BallotixSettings &stored) {
            stored.setInstructorRemote(QString::fromLatin1(instructorId));
            stored.setClassRegistrationSeconds(300);
        }));

        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        auto in = [machine](QAbstractState *state) { return inState(machine, state); };
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateIdle), waitMs);
        QSignalSpy toolbarShown(machine->stateToolBarShown, &QState::entered);
        assembly->mainWindow->getAction(0)->trigger();
        QVERIFY(toolbarShown.count() > 0 || toolbarShown.wait(waitMs));
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateFrequenciesFree), waitMs);

        // Roll call registration.
        QTRY_VERIFY_WITH_TIMEOUT(program.actions.actions[21]->isEnabled(), waitMs);
        program.actions.actions[21]->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateRollCall), waitMs);
        QVERIFY(assembly->rollCallWindow && assembly->rollCallWindow->isBuilt());
        RollCallGUI *window = assembly->rollCallWindow->window();
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), waitMs);
        QVERIFY(window->sceneView());
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("registered"))->text(), QStringLiteral("0/2"));

        uint8_t seq = 0;
        auto keyCode = [&](uint8_t remote, const QString &studentId) {
            const QString code = assembly->rollCallModel->getCodeOfStudent(studentId);
            QVERIFY2(code.size() == 2, qPrintable(studentId));
            VoteReport report(++seq);
            for (QChar letter : code)
                report.choice(student(remote), char(letter.toLatin1()), ++seq);
            device->sendVotes(report);
        };
        keyCode(1, QStringLiteral("mc1"));
        keyCode(2, QStringLiteral("nb2"));
        QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QLabel *>(QStringLiteral("registered"))->text(),
                                  QStringLiteral("2/2"), waitMs);

        QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
        window->findChild<QPushButton *>(QStringLiteral("close"))->click();
        QVERIFY(ended.count() > 0 || ended.wait(waitMs));
        QVERIFY(!window->isVisible());
        QCOMPARE(readFile(course + QStringLiteral("/SessionData/RemoteID.csv")),
                 kept + "\"#" + studentKey(1).toLatin1() + "\",\"mc1\"\r\n\"#" + studentKey(2).toLatin1() +
                     "\",\"nb2\"\r\n");
        // The stack took the new registrations in.
        QVERIFY(assembly->stack->isRegistered(studentKey(1)));

        assembly.reset();
    }

private:
    QTemporaryDir config;
};

WEBVIEW_TEST_MAIN(TestClassMeeting)
#include "tst_classmeeting.moc"
