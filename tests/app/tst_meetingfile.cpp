// A scripted class meeting through the program's own start-up assembly on an
// emulated base station, with a lent remote and a demographic question, and
// the session file it writes held against the golden file in data/: a change
// anywhere on the votes' road to the file shows here. The run's own values
// (identifiers, clock times, the session's date) are masked; everything else
// is compared byte for byte.

#include "app/adapters.h"
#include "demographics/demographicssettings.h"
#include "engine/vote/ivoteconstants.h"
#include "engine/vote/ivotesession.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/statemachine/statemachine.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/windowstates.h"
#include "programfixture.h"
#include "remotes/loans/loanclicker.h"
#include "sessions/votesessionstack.h"
#include "shell/startwindow/mainwindow.h"
#include "support/demographicsfixture.h"
#include "support/webviewrig.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int waitMs = 30000;

RemoteId student(uint8_t n)
{
    return {0x0A, 0x0B, n};
}

// The file with what differs from run to run masked: the session's and the
// questions' UUIDs, the questions' start and stop times, the votes' times and
// the session's creation date. Empty values stay as they are.
QByteArray masked(QByteArray text)
{
    static const QRegularExpression varying(
        QStringLiteral("\\b(suuid|quuid|strt|stp|fanst|tm|cdts)=\"[^\"]+\""));
    return QString::fromUtf8(text).replace(varying, QStringLiteral("\\1=\"*\"")).toUtf8();
}

// The file, masked, against data/meeting-<name>.xml. A difference leaves the
// masked file as meeting-<name>-actual.xml beside the test, for review and
// to take as the new golden file when the change is meant.
bool matchesGolden(const QByteArray &text, const QString &name)
{
    const QByteArray golden = readFile(QStringLiteral(BALLOTIX_SOURCE_DIR "/tests/app/data/meeting-") + name +
                                       QStringLiteral(".xml"));
    if (!golden.isEmpty() && masked(text) == golden)
        return true;
    const QString actual = QCoreApplication::applicationDirPath() + QStringLiteral("/meeting-") + name +
                           QStringLiteral("-actual.xml");
    writeFile(actual, masked(text));
    qWarning().noquote() << "the session file differs from its golden file; masked, it is" << actual;
    return false;
}

} // namespace

class TestMeetingFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void meetingWritesTheGoldenFile()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        const QString &course = rig.course;
        writeFile(course + QStringLiteral("/roster.txt"), "Doe, Ann, ADoe\nSmith, John, jsmith\n");

        StationRig station;
        const std::shared_ptr<EmulatedStation> &device = station.device;
        QVERIFY(storeCourse(course, [](BallotixSettings &stored) {
            stored.setInstructorRemote(QString::fromLatin1(instructorId));
            stored.setTimer(0);
            stored.setPerformanceCorrectChoice(2);
            stored.setPerformanceAnyChoice(0.5f);
            stored.setParticipationPoints(1);
            stored.setParticipationRequirement(3);
            stored.setSessionPoints(true);
            stored.setPerformanceMaxPoints(3);
            stored.setNumSig(2);
        }));

        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QVERIFY(machine->isBuilt());
        auto in = [machine](QAbstractState *state) { return inState(machine, state); };
        const QList<DemographicsQuestion> demographics =
            DemographicsFixture::questions({QStringLiteral("Year of study")});
        QVERIFY(DemographicsFixture::select(*assembly->demographics, demographics));
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateIdle), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(device->state().opened, waitMs);

        QSignalSpy toolbarShown(machine->stateToolBarShown, &QState::entered);
        assembly->mainWindow->getAction(0)->trigger();
        QVERIFY(toolbarShown.count() > 0 || toolbarShown.wait(waitMs));

        // Remote 1 is lent to Ann Doe for this meeting.
        QAction *loan = program.actions.actions[4];
        QTRY_VERIFY_WITH_TIMEOUT(loan->isEnabled(), waitMs);
        loan->trigger();
        LoanClicker *loans = assembly->loanClicker->window();
        QTRY_VERIFY_WITH_TIMEOUT(loans->isVisible(), waitMs);
        QVERIFY(loans->temporaryButton()->isChecked());
        loans->remoteIDField()->setText(remoteKey(student(1)));
        loans->studentList()->setCurrentIndex(0);
        loans->buttons()->button(QDialogButtonBox::Save)->click();
        QVERIFY(!loans->isVisible());

        QAction *startStop = program.actions.actions[0];
        auto startQuestion = [&](int type) {
            assembly->parameters->setQuestionType(type);
            QSignalSpy polling(machine->statePollingVotes, &QState::entered);
            if (!QTest::qWaitFor([startStop] { return startStop->isEnabled(); }, waitMs))
                return false;
            startStop->trigger();
            FreqAlertHost *alert = assembly->freqAlert.get();
            if (!QTest::qWaitFor([&] { return polling.count() > 0 || alert->isAlertVisible(); }, waitMs))
                return false;
            if (polling.isEmpty())
                alert->window()->closeButton()->click();
            return polling.count() > 0 || polling.wait(waitMs);
        };
        uint8_t seq = 0;
        auto accepted = [&] {
            IVoteSession *session = assembly->stack->getCurrentVoteSession();
            return session ? session->getAcceptedVotes().size() : -1;
        };
        // Sends the votes, waits until the engine has them all, sets the
        // correct answer and stops the question with the toolbar's button.
        auto finish = [&](VoteReport &report, int votes, const QString &correct) {
            device->sendVotes(report);
            if (!QTest::qWaitFor([&] { return accepted() == votes; }, waitMs))
                return false;
            if (!correct.isEmpty())
                assembly->stack->getCurrentVoteSession()->setCorrectAnswer(correct);
            QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
            if (!QTest::qWaitFor([startStop] { return startStop->isEnabled(); }, waitMs))
                return false;
            startStop->trigger();
            return ended.count() > 0 || ended.wait(waitMs);
        };
        auto sessionFile = [&] {
            const QStringList files = QDir(course + QStringLiteral("/SessionData"))
                                          .entryList({QStringLiteral("L*.xml")}, QDir::Files);
            return files.size() == 1 ? course + QStringLiteral("/SessionData/") + files.first() : QString();
        };

        // Multiple choice with a correct answer; the lent remote answers.
        QVERIFY(startQuestion(IVoteConstants::MC));
        {
            VoteReport report(++seq);
            report.choice(student(1), 'B', ++seq);
            report.choice(student(2), 'A', ++seq);
            report.choice(student(3), 'B', ++seq);
            QVERIFY(finish(report, 3, QStringLiteral("B")));
        }
        // Numeric, scored to two significant digits.
        QVERIFY(startQuestion(IVoteConstants::NU));
        {
            VoteReport report(++seq);
            report.numeric(student(1), "3.19", ++seq);
            report.numeric(student(2), "2.5", ++seq);
            QVERIFY(finish(report, 2, QStringLiteral("3.14")));
        }
        const QString path = sessionFile();
        QVERIFY(!path.isEmpty());
        QVERIFY(matchesGolden(readFile(path), QStringLiteral("numeric")));

        // The toolbar's demographic question; remote 4 answers nothing else.
        {
            QSignalSpy polling(machine->statePollingVotes, &QState::entered);
            program.actions.demographicsQuestionGroup->actions().at(0)->trigger();
            QVERIFY(polling.count() > 0 || polling.wait(waitMs));
            QVERIFY(assembly->stack->getCurrentVoteSession()->isDemographics());
            VoteReport report(++seq);
            report.choice(student(1), 'A', ++seq);
            report.choice(student(4), 'B', ++seq);
            QVERIFY(finish(report, 2, QString()));
        }
        // Its answers go to the course's demographics store, not the file.
        QVERIFY(matchesGolden(readFile(path), QStringLiteral("demographic")));
        QMap<QString, QString> stored;
        for (const DemographicsResponse &r : assembly->demographics->getResponses(demographics.at(0).seedId))
            stored.insert(r.remoteId, r.vote);
        QCOMPARE(stored, (QMap<QString, QString>{{"0A0B0100", "A"}, {"0A0B0405", "B"}}));
        // One more ordinary question after the demographic run.
        QVERIFY(startQuestion(IVoteConstants::MC));
        {
            VoteReport report(++seq);
            report.choice(student(2), 'C', ++seq);
            report.choice(student(3), 'D', ++seq);
            QVERIFY(finish(report, 2, QString()));
        }
        const QByteArray afterQuestions = readFile(path);

        // Closing the toolbar writes the meeting once more, unchanged.
        QSignalSpy startWindow(machine->stateMainWinShown, &QState::entered);
        program.actions.actions[17]->trigger();
        QVERIFY(startWindow.count() > 0 || startWindow.wait(waitMs));
        const QByteArray text = readFile(path);
        QCOMPARE(masked(text), masked(afterQuestions));
        QString live = path;
        live.replace(QRegularExpression(QStringLiteral("\\.xml$")), QStringLiteral(".xraw"));
        QCOMPARE(readFile(live), text);
        assembly.reset();

        QVERIFY(matchesGolden(text, QStringLiteral("closed")));
    }

private:
    QTemporaryDir config;
};

WEBVIEW_TEST_MAIN(TestMeetingFile)
#include "tst_meetingfile.moc"
