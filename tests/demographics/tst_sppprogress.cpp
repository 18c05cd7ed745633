// The self-paced results window on the real vote session stack, tally and
// vote-events bridge, with votes added on a worker thread; its student-data
// warning, the stop prompt and a language change; screenshots on an X server.

#include "answerkeyfile.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "demographics/spp/sppprogress.h"
#include "demographics/spp/sppprogresswindow.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/voteelement.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/votesessionstack.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <memory>
#include <thread>

namespace {

// Used both for the session in startRun and for each vote in addVotes, so the votes carry the id
// of the run they belong to.
const int quizId = 7;
// Registered and on the roster; registered, not on the roster; unregistered.
const QStringList remotes = {QStringLiteral("11111100"), QStringLiteral("22222200"),
                             QStringLiteral("33333300")};

// Marks every text of the window's context, as a language change would.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded file counts as empty, and installTranslator then returns
    // false and sends no LanguageChange event. Without this override languageChange() would fail
    // at its install step.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "not found here", so Qt goes on to other translators or the source
        // text. Texts of other contexts therefore stay unmarked.
        if (qstrcmp(context, "SppProgressWindow") != 0)
            return QString();
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
};

// Members are built in declaration order and destroyed in reverse. Several take the addresses of
// earlier ones, so moving a declaration can hand out a pointer to an object not yet built. The
// constructor body runs after that, with the window already there.
struct Rig
{
    Rig()
    {
        // The folder and both files are written before setCurrentCoursePath, so that they are in
        // place for whatever is read from the course.
        course = folder.filePath(QStringLiteral("Classes/Chem"));
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        // The first remote maps to jd01, which the roster lists as JD01, so the match has to
        // ignore case. The second maps to zz09, which has no roster line and shows an empty name.
        // The third is left out and appears as "#33333300".
        writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"),
                  "\"#11111100\",\"jd01\"\r\n\"#22222200\",\"zz09\"\r\n");
        writeFile(course + QStringLiteral("/roster.txt"), "Doe, Jane, JD01\n");
        settings.setCurrentCoursePath(course);
        settings.setCms(1);
        // Off by default here, so that displayProgressWindow goes straight to the window; cases
        // about the warning turn it on themselves.
        settings.setSelfPacedProgressAlertShow(false);
    }

    // A new self-paced run of n questions, as the polling state starts one.
    IVoteSession *startRun(int n, const QString &keyPath)
    {
        // resetProgress takes no arguments and the key path is given to the controller alone, so
        // the parameters have to be set before the window is reset.
        controller.setSppParameters(n, quizId, keyPath, 0);
        window.resetProgress();
        // Null on the first run of a Rig. On a later one the old session is finished before the
        // new one is created.
        if (IVoteSession *previous = stack.getCurrentVoteSession())
            previous->setVoteStatus(IVoteSessionMutators::Finished);
        // The session gets the window's own progress object, which links the votes tallied in it
        // to the table under test.
        const unsigned int id =
            stack.newSppVoteSession(IVoteConstants::AN_QUIZ, false, n, quizId, window.progress());
        IVoteSession *session = stack.getVoteSessionById(id);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    // "remote index:question:answer" votes added on a worker thread, while
    // the GUI thread takes them; returns once all were delivered.
    bool addVotes(IVoteSession *session, const QStringList &votes, IVoteConstants::VoteMode mode)
    {
        // The spy exists before the worker starts; connected later, it could miss the first
        // announcements and the wait below would run into its timeout.
        QSignalSpy delivered(&events, &VoteEventsQtSignals::voteAnswerReceivedSignal);
        // The captures are copies, so the thread does not depend on the caller's list or on this
        // function's parameters.
        std::thread worker([session, votes, mode] {
            for (const QString &vote : votes) {
                const QStringList parts = vote.split(QLatin1Char(':'));
                // A vote "0:2:X" becomes remote 11111100, question 2, answer X. The first part is
                // an index into remotes, so it must be 0, 1 or 2.
                session->addVote(new VoteElement(boost::posix_time::microsec_clock::local_time(),
                                                 remotes.at(parts.at(0).toInt()).toStdString(),
                                                 parts.at(2).toStdString(), mode, 0, false, false, quizId,
                                                 parts.at(1).toInt()));
            }
        });
        // qWaitFor keeps the event loop running, so signals queued for this thread are handled
        // meanwhile. Joining first would block that. After ten seconds without the full count it
        // gives false, which callers check with QVERIFY.
        const bool all = QTest::qWaitFor([&] { return delivered.count() >= votes.size(); }, 10000);
        // Joined on a timeout too, since destroying a std::thread that is still joinable ends the
        // program.
        worker.join();
        return all;
    }

    // Reads the model rather than the painted table, so the window need not be shown. A row is
    // "id|name|score|complete", as in "zz09||13%|13%" for a student without a name; an empty table
    // gives an empty list.
    QStringList rows()
    {
        QStringList texts;
        QAbstractItemModel *model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << model->index(r, c).data().toString();
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    }
    // Widgets are looked up by object name, so renaming one in the window breaks these helpers and
    // the cases using them.
    QTableView *table() { return window.findChild<QTableView *>(QStringLiteral("table")); }
    QString label(const char *name) { return window.findChild<QLabel *>(QLatin1String(name))->text(); }

    // First member, hence built before anything that reads files and destroyed after everything
    // that might still use them.
    WorkingFolder folder;
    // Before the settings read the global files.
    bool resources = QDir().mkpath(QStringLiteral("Resources"));
    QString course;
    BallotixVariables variables;
    BallotixSettings settings{&variables};
    ActionList actions{&variables};
    VoteEventsQt events;
    VoteSessionStack stack{&events, &settings};
    Controller controller{&settings, &stack, new SessionsParameters, nullptr, nullptr, &actions, nullptr};
    SppProgress progress;
    // Built from the addresses of five members above. Being last it is also destroyed first, while
    // those are still alive.
    SppProgressWindow window{&progress, &controller, &stack, &events, &settings};
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, so each row of a data-driven case
// starts with its own Rig, and no votes or settings carry over.
class TestSppProgress : public QObject
{
    Q_OBJECT
    std::unique_ptr<Rig> rig;

private slots:
    // Runs once, before the first Rig exists, and fixes the picture folder in the environment for
    // the cases that follow. A value already set from outside is kept.
    void initTestCase()
    {
        // The working folder of each case goes with it; the pictures stay.
        if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
            qputenv("BALLOTIX_SCREENSHOT_DIR", screenshotFolder().toUtf8());
    }
    void init() { rig = std::make_unique<Rig>(); }
    // Without this reset, the assignment in init() would build the next Rig while the previous one
    // was still alive, and two working folders would overlap.
    void cleanup() { rig.reset(); }

    // Checks the window as its constructor leaves it: no run is started and the window is not
    // shown.
    void layout()
    {
        Rig &r = *rig;
        QCOMPARE(r.window.windowTitle(), QStringLiteral("Self-Paced Polling Results"));
        QCOMPARE(r.window.size(), QSize(550, 476));
        QVERIFY(!(r.window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(r.label("classAverageName"), QStringLiteral("Class Average:"));
        QCOMPARE(r.label("averageCompleteName"), QStringLiteral("Average Complete:"));
        QStringList headers;
        for (int c = 0; c < 4; ++c)
            headers << r.table()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Student ID", "Student Name", "Score", "Complete"}));
        QCOMPARE(r.table()->columnWidth(0), 160);
        QCOMPARE(r.table()->columnWidth(1), 220);
        QCOMPARE(r.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!r.table()->verticalHeader()->isVisible());
    }

    // Votes are written as for Rig::addVotes, "remote index:question:answer", and the expected
    // rows as Rig::rows() returns them.
    void runs_data()
    {
        QTest::addColumn<int>("questions");
        // Accepted answers per key row, "|" between rows; "" no key, "?"
        // a key file that is no database.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("selfPaced");
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("classAverage");
        // Averages in the first row below: one and two right of three give 33% and 67%, so the
        // class average is 50%; three and two answered of three give 5 of 6, or 83%.
        QTest::addColumn<QString>("averageComplete");

        // clang-format off
        QTest::newRow("N 3, one and two correct")
            << 3 << "A|B|C" << true << QStringList{"0:1:A", "0:2:X", "0:3:Z", "2:1:A", "2:2:B"}
            << QStringList{"jd01|Doe, Jane|33%|100%", "#33333300||67%|67%"} << "50%" << "83%";
        // One of eight is 12.5%, which has to come out as 13% in the row and in both averages.
        QTest::newRow("N 8, one correct rounds half up")
            << 8 << "A|A|A|A|A|A|A|A" << true << QStringList{"1:1:A"} << QStringList{"zz09||13%|13%"} << "13%"
            << "13%";
        // The BLANK question stays in the divisor but earns nothing, whatever is voted: three
        // right of four is 75%. It still counts as answered, hence 100% complete.
        QTest::newRow("BLANK among 4")
            << 4 << "A|BLANK|C|D" << true << QStringList{"0:1:A", "0:2:B", "0:3:C", "0:4:D"}
            << QStringList{"jd01|Doe, Jane|75%|100%"} << "75%" << "100%";
        // Two votes by one remote on question 2. The later one replaces the earlier, so the
        // question counts once as answered and once as right: 33% each.
        QTest::newRow("wrong, then right")
            << 3 << "A|B|C" << true << QStringList{"0:2:A", "0:2:B"} << QStringList{"jd01|Doe, Jane|33%|33%"}
            << "33%" << "33%";
        // B is among the accepted "A,B" and scores one of two. A lower-case c does not match C, so
        // zz09 gets 0% though its question counts as answered; the class average is 25%.
        QTest::newRow("several accepted, case counts")
            << 2 << "A,B|C" << true << QStringList{"0:1:B", "1:2:c"}
            << QStringList{"jd01|Doe, Jane|50%|50%", "zz09||0%|50%"} << "25%" << "50%";
        // Without a key, scores and class average read NA, while completion is still counted: one
        // of three is 33% for both remotes.
        QTest::newRow("no key")
            << 3 << "" << true << QStringList{"0:1:A", "2:2:B"}
            << QStringList{"jd01|Doe, Jane|NA|33%", "#33333300||NA|33%"} << "NA" << "33%";
        // A key that cannot be read gives the same table as no key at all; the difference is the
        // warning checked in runs().
        QTest::newRow("unreadable key")
            << 3 << "?" << true << QStringList{"0:1:A"} << QStringList{"jd01|Doe, Jane|NA|33%"} << "NA" << "33%";
        // These votes are announced as well, or addVotes would time out, yet they must leave the
        // table and both averages empty.
        QTest::newRow("votes of another kind of session")
            << 3 << "A|B|C" << false << QStringList{"0:1:A", "2:1:B"} << QStringList{} << "" << "";
        // clang-format on
    }

    void runs()
    {
        QFETCH(int, questions);
        QFETCH(QString, key);
        QFETCH(bool, selfPaced);
        QFETCH(QStringList, votes);
        QFETCH(QStringList, rows);
        QFETCH(QString, classAverage);
        QFETCH(QString, averageComplete);
        Rig &r = *rig;
        QString keyPath;
        if (key == QLatin1String("?")) {
            keyPath = r.course + QStringLiteral("/broken.sqlite");
            writeFile(keyPath, "AKCSV,1,A,1\r\n");
        } else if (!key.isEmpty()) {
            keyPath = r.course + QStringLiteral("/answerkey.sqlite");
            QList<KeyRow> keyRows;
            const QStringList answers = key.split(QLatin1Char('|'));
            // Question numbers start at 1 while the list starts at 0. "A,B|C" becomes question 1
            // with "A,B" and question 2 with "C".
            for (int q = 1; q <= answers.size(); ++q)
                keyRows.append({q, answers.at(q - 1), 1});
            QVERIFY(writeKey(keyPath, keyRows));
        }

        IVoteSession *session = r.startRun(questions, keyPath);
        // The warning has to be up as soon as startRun returns, before any vote and without the
        // results window being shown. An empty path means no key and must not warn.
        QCOMPARE(r.window.keyWarning()->isVisible(), key == QLatin1String("?"));
        if (r.window.keyWarning()->isVisible()) {
            QCOMPARE(r.window.keyWarning()->text(),
                     QStringLiteral(
                         "The answer key \"broken.sqlite\" could not be read. Scores are shown as NA."));
            r.window.keyWarning()->close();
        }
        if (!selfPaced) {
            // The self-paced run ends first. From here on session points to the plain one, so the
            // votes and the getTotalAnswers check below concern that session.
            session->setVoteStatus(IVoteSessionMutators::Finished);
            const unsigned int id = r.stack.newVoteSession(IVoteConstants::MC, false, false, 0);
            session = r.stack.getVoteSessionById(id);
            session->setVoteStatus(IVoteSessionMutators::Running);
        }
        QVERIFY(r.addVotes(session, votes, selfPaced ? IVoteConstants::AN_QUIZ : IVoteConstants::MC));

        // There is no further wait: once addVotes has seen the last announcement, the table and
        // averages must already be up to date.
        QCOMPARE(r.rows(), rows);
        QCOMPARE(r.label("classAverageValue"), classAverage);
        QCOMPARE(r.label("averageCompleteValue"), averageComplete);
        // What the base station's display reads.
        QCOMPARE(session->getTotalAnswers()->getSppAverageCompletion(),
                 selfPaced ? averageComplete : QString());
        if (QTest::currentDataTag() == QLatin1String("N 3, one and two correct") ||
            QTest::currentDataTag() == QLatin1String("no key")) {
            // Just two rows show the window, for their pictures; the others read it hidden. Spaces
            // in the tag become dashes, as in "sppprogress-no-key".
            r.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&r.window));
            saveScreenshot(r.window, QStringLiteral("sppprogress-") +
                                         QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        }

        // A new run starts from an empty table.
        r.startRun(questions, QString());
        QCOMPARE(r.rows(), QStringList());
        // Empty, not NA, although the new run has no key: NA is expected only once votes have come
        // in.
        QCOMPARE(r.label("classAverageValue"), QString());
    }

    // Without a current session a vote's announcement changes nothing.
    void noCurrentSession()
    {
        // startRun is avoided because it would create a session. The parameters and the reset are
        // done by hand, then the signal is emitted directly.
        Rig &r = *rig;
        r.controller.setSppParameters(3, quizId, QString(), 0);
        r.window.resetProgress();
        QVERIFY(!r.stack.getCurrentVoteSession());
        emit r.events.voteAnswerReceivedSignal(remotes.at(0), true, 1, 1);
        QCOMPARE(r.rows(), QStringList());
    }

    void warningBeforeWindow_data()
    {
        QTest::addColumn<bool>("dontShowAgain");
        QTest::newRow("shown again next time") << false;
        QTest::newRow("don't show again") << true;
    }
    void warningBeforeWindow()
    {
        QFETCH(bool, dontShowAgain);
        Rig &r = *rig;
        // Rig switches the alert off, so it is turned on here before the window is asked for.
        r.settings.setSelfPacedProgressAlertShow(true);
        r.startRun(3, QString());
        QVERIFY(r.window.isWarningEnabled());
        QSignalSpy warned(&r.window, &SppProgressWindow::on_closePriorToOpeningSppProgressWarning);
        // Returns while the box is still open, since the box is not modal; that lets the test
        // inspect and answer it in straight-line code.
        r.window.displayProgressWindow();
        QMessageBox *box = r.window.studentDataWarning();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(!r.window.isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowTitle(), QStringLiteral("Self-Paced Polling"));
        QCOMPARE(box->text(),
                 QStringLiteral("You are about to display student data. Make sure that your screen "
                                "is not viewable by students before continuing."));
        QCOMPARE(box->checkBox()->text(), QStringLiteral("Don't show this message again."));
        QVERIFY(!box->checkBox()->isChecked());
        // Ticked before OK is clicked, because the choice must be taken over when the box is
        // answered.
        if (dontShowAgain) {
            box->checkBox()->setChecked(true);
            saveScreenshot(*box, QStringLiteral("sppprogress-warning"));
        }
        box->button(QMessageBox::Ok)->click();
        // The window may appear only after the event loop has run, so this polls. By then the
        // signal must have come exactly once.
        QTRY_VERIFY(r.window.isVisible());
        QCOMPARE(warned.count(), 1);
        QCOMPARE(r.window.isWarningEnabled(), !dontShowAgain);

        // The course's config.csv keeps the choice.
        BallotixSettings reread(&r.variables);
        // A second settings object loads the course again, so the check does not merely read back
        // what r.settings holds.
        QVERIFY(reread.setCurrentCoursePath(r.course));
        QCOMPARE(reread.getSelfPacedProgressAlertShow(), !dontShowAgain);
    }

    // The polling state's stop prompt is open: a request to show the
    // window during polling reports it closed instead.
    void stopPromptOpen_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::newRow("polling") << true;
        QTest::newRow("not polling") << false;
    }
    void stopPromptOpen()
    {
        QFETCH(bool, polling);
        Rig &r = *rig;
        r.settings.setSelfPacedProgressAlertShow(true);
        r.startRun(3, QString());
        r.controller.setPolling(polling);
        QSignalSpy closed(&r.window, &SppProgressWindow::windowClosed);
        // No real prompt is opened; this flag alone tells the window that one is.
        r.window.setMessageBoxOpen(true);
        r.window.displayProgressWindow();
        // The report comes within the call, so no wait is needed. Neither the window nor the
        // warning may appear, even though the alert is on.
        QCOMPARE(closed.count(), polling ? 1 : 0);
        QVERIFY(!r.window.isVisible());
        QVERIFY(!r.window.studentDataWarning()->isVisible());

        // Closed by its Close button, it reports so during polling only.
        r.window.setMessageBoxOpen(false);
        // With the alert off, the second request leads straight to the window, whose Close button
        // is needed next.
        r.settings.setSelfPacedProgressAlertShow(false);
        r.window.displayProgressWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&r.window));
        r.window.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Close)
            ->click();
        QVERIFY(!r.window.isVisible());
        // The spy keeps counting from above: one report for the refused request plus one for the
        // Close button makes 2 while polling, and 0 otherwise.
        QCOMPARE(closed.count(), polling ? 2 : 0);
    }

    // Asked to stop, the polling state closes a warning still open; the
    // window then follows, since it was asked for.
    void closeWarningBox()
    {
        Rig &r = *rig;
        r.settings.setSelfPacedProgressAlertShow(true);
        r.startRun(3, QString());
        QSignalSpy warned(&r.window, &SppProgressWindow::on_closePriorToOpeningSppProgressWarning);
        r.window.displayProgressWindow();
        QVERIFY(QTest::qWaitForWindowExposed(r.window.studentDataWarning()));
        r.window.closeWarningBox();
        QVERIFY(!r.window.studentDataWarning()->isVisible());
        // Closing the box without a click still leads on to the window. The checkbox was not
        // ticked, so the warning must stay enabled for next time.
        QTRY_COMPARE(warned.count(), 1);
        QVERIFY(r.window.isVisible());
        QVERIFY(r.window.isWarningEnabled());
    }

    void languageChange()
    {
        Rig &r = *rig;
        IVoteSession *session = r.startRun(3, QString());
        // One of three questions answered gives the 33% that the language change is expected to
        // clear.
        QVERIFY(r.addVotes(session, {"0:1:A"}, IVoteConstants::AN_QUIZ));
        QCOMPARE(r.label("averageCompleteValue"), QStringLiteral("33%"));
        MarkingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QTRY_COMPARE(r.window.windowTitle(), QStringLiteral("~Self-Paced Polling Results"));
        QCOMPARE(r.label("classAverageName"), QStringLiteral("~Class Average:"));
        QCOMPARE(r.label("averageCompleteName"), QStringLiteral("~Average Complete:"));
        QCOMPARE(r.table()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("~Complete"));
        QCOMPARE(r.window.studentDataWarning()->checkBox()->text(),
                 QStringLiteral("~Don't show this message again."));
        // Retranslating empties both averages instead of recalculating them; the names beside them
        // are already translated.
        QCOMPARE(r.label("classAverageValue"), QString());
        QCOMPARE(r.label("averageCompleteValue"), QString());
        // The rows stay; the next vote brings the values back.
        QCOMPARE(r.rows(), QStringList{"jd01|Doe, Jane|NA|33%"});
        // The second answer makes two of three, 67%, which shows that the first vote was still
        // counted after the language change.
        QVERIFY(r.addVotes(session, {"0:2:B"}, IVoteConstants::AN_QUIZ));
        QCOMPARE(r.label("averageCompleteValue"), QStringLiteral("67%"));
        // Removing a translator is a language change too, so the unmarked texts must return.
        QVERIFY(QCoreApplication::removeTranslator(&translator));
        QTRY_COMPARE(r.window.windowTitle(), QStringLiteral("Self-Paced Polling Results"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestSppProgress)
#include "tst_sppprogress.moc"
