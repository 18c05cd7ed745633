// A remote lent for one class meeting through the program's own start-up
// assembly on an emulated base station: the loan action opens the loan
// dialog during the session, the loan is saved, the borrowed remote answers
// a question, and the session file records the borrower beside its answer.

#include "app/adapters.h"
#include "engine/vote/capturebasecodesession.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesession.h"
#include "polling/freqalert/freqalertmessage.h"
#include "polling/statemachine/statemachine.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/windowstates.h"
#include "programfixture.h"
#include "remotes/loans/loanclicker.h"
#include "sessions/clssession.h"
#include "sessions/votesessionstack.h"
#include "shell/startwindow/mainwindow.h"
#include "support/webviewrig.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int waitMs = 30000;
// Two remotes that differ in the last byte only. Both answer the question, but only the first is
// lent, so the file must name one borrower, not two.
const RemoteId borrowed{0x0A, 0x0B, 0x01};
const RemoteId own{0x0A, 0x0B, 0x02};

} // namespace

// A single run in which the loan has to come before the question: the dialog saves it, the votes
// follow, and the file is read only after the toolbar has closed. A second meeting then shows that
// the loan has ended.
class TestLoans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void sessionLoanReachesTheSessionFile()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        const QString &course = rig.course;
        {
            // The inner block destroys the QFile, which flushes and closes it, before the program
            // starts. Each line holds last name, first name and student ID; the first one appears
            // in the dialog as "Doe, Ann (ADoe)".
            QFile roster(course + QStringLiteral("/roster.txt"));
            QVERIFY(roster.open(QIODevice::WriteOnly));
            roster.write("Doe, Ann, ADoe\nSmith, John, jsmith\n");
        }

        StationRig station;
        const std::shared_ptr<EmulatedStation> &device = station.device;
        QVERIFY(storeCourse(course, [](BallotixSettings &stored) {
            stored.setInstructorRemote(QString::fromLatin1(instructorId));
            stored.setTimer(0);
        }));

        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QVERIFY(machine->isBuilt());
        auto in = [machine](QAbstractState *state) { return inState(machine, state); };
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateMainWinShown), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(in(machine->stateIdle), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(device->state().opened, waitMs);

        // This spy stays in use to the end of the test, where its count tells the second opening
        // of the toolbar from the first.
        QSignalSpy toolbarShown(machine->stateToolBarShown, &QState::entered);
        assembly->mainWindow->getAction(0)->trigger();
        QVERIFY(toolbarShown.count() > 0 || toolbarShown.wait(waitMs));

        // The loan action during the session: a session loan, with the
        // station capturing remote IDs meanwhile.
        QAction *loan = program.actions.actions[4];
        QTRY_VERIFY_WITH_TIMEOUT(loan->isEnabled(), waitMs);
        // The dialog is built on first use: not yet here, but by the time trigger() returns. Its
        // window pointer is therefore fetched only after the trigger.
        QVERIFY(!assembly->loanClicker->isBuilt());
        loan->trigger();
        QVERIFY(assembly->loanClicker->isBuilt());
        LoanClicker *loans = assembly->loanClicker->window();
        QTRY_VERIFY_WITH_TIMEOUT(loans->isVisible(), waitMs);
        QVERIFY(loans->temporaryButton()->isChecked());
        // The cast gives null for any other kind of session, so this shows that the capturing
        // session is current while the dialog is open. The same cast after Save must give null.
        QVERIFY(dynamic_cast<CaptureBaseCodeSession *>(assembly->stack->currentSession));
        loans->remoteIDField()->setText(remoteKey(borrowed));
        QComboBox *list = loans->studentList();
        QCOMPARE(list->itemText(0), QStringLiteral("Doe, Ann (ADoe)"));
        // Index 0 is Ann Doe, which is why the session file is expected to hold ADoe as the
        // borrower.
        list->setCurrentIndex(0);
        loans->buttons()->button(QDialogButtonBox::Save)->click();
        QVERIFY(!loans->isVisible());
        QVERIFY(!dynamic_cast<CaptureBaseCodeSession *>(assembly->stack->currentSession));

        // One question, answered by the borrowed remote and another.
        QAction *startStop = program.actions.actions[0];
        QSignalSpy polling(machine->statePollingVotes, &QState::entered);
        QTRY_VERIFY_WITH_TIMEOUT(startStop->isEnabled(), waitMs);
        startStop->trigger();
        FreqAlertHost *alert = assembly->freqAlert.get();
        // The frequency alert may appear before polling starts. It is closed only if polling has
        // not been entered, and the wait after that covers both paths.
        QTRY_VERIFY_WITH_TIMEOUT(polling.count() > 0 || alert->isAlertVisible(), waitMs);
        if (polling.isEmpty())
            alert->window()->closeButton()->click();
        QVERIFY(polling.count() > 0 || polling.wait(waitMs));
        VoteReport report(1);
        // choice() returns the report, so the votes can be chained; 2 and 3 continue the sequence
        // begun with the report's 1.
        report.choice(borrowed, 'B', 2).choice(own, 'C', 3);
        device->sendVotes(report);
        // The session is fetched again on each try and may be null, which counts as not yet
        // answered.
        auto answered = [&] {
            IVoteSession *session = assembly->stack->getCurrentVoteSession();
            return session && session->getAcceptedVotes().size() == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), waitMs);
        {
            QSignalSpy ended(machine->stateQuestionEnded, &QState::entered);
            QTRY_VERIFY_WITH_TIMEOUT(startStop->isEnabled(), waitMs);
            startStop->trigger();
            QVERIFY(ended.count() > 0 || ended.wait(waitMs));
        }

        // Created after the start window was first shown, so it counts only the return to it when
        // the toolbar closes.
        QSignalSpy startWindow(machine->stateMainWinShown, &QState::entered);
        program.actions.actions[17]->trigger();
        QVERIFY(startWindow.count() > 0 || startWindow.wait(waitMs));

        const QStringList files =
            QDir(course + QStringLiteral("/SessionData")).entryList({QStringLiteral("*.xml")}, QDir::Files);
        // Exactly one file must exist, which also makes the calls to first() below valid.
        QCOMPARE(files.size(), 1);
        clsSession document(1, course + QStringLiteral("/SessionData/") + files.first(), course,
                            files.first());
        QVERIFY(document.isValid());
        const QHash<QString, QString> lent = document.getLoanedClickers();
        QCOMPARE(lent.size(), 1);
        // Only the last eight characters of the key are compared, the length of a remote's key
        // such as 0A0B0100; whatever may stand before them is left open.
        QCOMPARE(lent.constBegin().key().right(8), remoteKey(borrowed));
        QCOMPARE(lent.constBegin().value(), QStringLiteral("ADoe"));

        // The next class forgets the loan.
        assembly->mainWindow->getAction(0)->trigger();
        // The first meeting already left one entry in the spy, so more than one means that the
        // second meeting has opened.
        QTRY_VERIFY_WITH_TIMEOUT(toolbarShown.count() > 1, waitMs);
        QString student;
        QVERIFY(!loans->getLoanedStudent(remoteKey(borrowed), student));

        // Ends the assembly while the program parts, the station and the course still exist. The
        // machine and loans pointers lead into it and must not be used after this.
        assembly.reset();
    }

private:
    QTemporaryDir config;
};

WEBVIEW_TEST_MAIN(TestLoans)
#include "tst_loans.moc"
