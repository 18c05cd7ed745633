// Correct-answer marking in the results window and the "Correct Answer"
// dialog, on the real session stack with real chart pages: the marks kept
// by the session, the change signals with or without the cloud question
// record, and the marks the pages of the main and the comparison window
// colour.

#include "chartcourse.h"
#include "charts/chartcontainer.h"
#include "charts/chartwebkit.h"
#include "charts/correctanswersdialog.h"
#include "engine/qt/nimbquestion.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/voteelement.h"
#include "platform/window_nofocus.h"
#include "sessions/votesessionstack.h"
#include "support/webviewrig.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace WebViewRig;
using Mode = IVoteConstants::VoteMode;

namespace {

// Takes the list by value, so the caller's order stays as it was. QString compares code units
// here, so capitals come before small letters: "Red" sorts before "red", and "Other" before
// "blue".
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// One change signal as text: key, "+" set or "-" unset, and the record's
// content when it came with one ("R" then its correct answers, "*" when
// "Other" is among them).
struct ChangeLog : QObject
{
    // Changes in the order they arrived. The tests compare the whole list, so a missing, extra or
    // reordered signal fails the row.
    QStringList changes;
    QStringList recordFaults;
    // May stay null; the record's question id is then not compared, only its question number.
    IVoteSession *session = nullptr;

    // Connected through a member pointer, which is why the struct needs no Q_OBJECT. The record is
    // read while the signal is being delivered, so the text keeps the content of that moment even
    // if a later change alters the same record.
    void note(const QString &key, VoteSessionID id, NimbQuestion *record, bool set)
    {
        QString text = key + (set ? QStringLiteral("+") : QStringLiteral("-"));
        if (record) {
            // The answers are joined in the record's own order, not sorted here, so the expected
            // texts fix that order too. A record holding "red" with the "Other" flag set gives
            // "Other+R[red]*".
            text += QStringLiteral("R[%1]%2").arg(record->getCorrectAnswers().join(QLatin1Char(',')),
                                                  record->isCorrectAnswerOther() ? QStringLiteral("*")
                                                                                 : QString());
            // The record describes the question the change is on.
            if (record->getQuestionNumber() != int(id) ||
                (session && record->getQuestionId() != session->getUuid()))
                recordFaults << text;
        }
        changes << text;
    }
};

} // namespace

// Qt Test runs the private slots on one object, with init() and cleanup() around every data row.
// Each row therefore gets a new event object and session stack, while remoteCounter runs on
// through the whole program.
class TestCorrectAnswers : public QObject, private ChartCourse
{
    Q_OBJECT

private:
    // Declared before the stack because the stack is built on a raw pointer to it; members are
    // destroyed in reverse order, so the stack goes first even if cleanup() has not run.
    std::unique_ptr<VoteEventsQt> events;
    std::unique_ptr<VoteSessionStack> stack;
    int remoteCounter = 0;

    // Adds a question to the stack and sets it running, so that votes can follow. The tests use
    // the returned pointer but never delete it, and it must not be used after cleanup() has reset
    // the stack.
    IVoteSession *newQuestion(Mode mode, bool anonymous = false)
    {
        const unsigned int id = stack->newVoteSession(mode, anonymous, false, 0);
        IVoteSession *session = stack->getVoteSessionById(id);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    void vote(IVoteSession *session, const QStringList &answers, Mode mode)
    {
        for (const QString &answer : answers) {
            // Every vote comes from a remote of its own, so two answers in one call count as two
            // voters rather than one changing its mind. The id is six hex digits in capitals: the
            // first is 200001, the tenth 20000A.
            const QString remote = QStringLiteral("%1").arg(0x200000 + ++remoteCounter, 6, 16).toUpper();
            session->addVote(new VoteElement(boost::posix_time::microsec_clock::local_time(),
                                             remote.toStdString(), answer.toStdString(), mode, 0, false,
                                             false, -1, 0));
        }
        // Delivers what the votes posted to the event object at once, instead of at the next turn
        // of the event loop; the 0 stands for every event type.
        QCoreApplication::sendPostedEvents(events.get(), 0);
    }

    // Windows made in the same test share the stack and the event object, so they show the same
    // questions. They are locals of the test and so are gone before cleanup() resets what they
    // point to.
    std::unique_ptr<ChartContainer> makeWindow()
    {
        bool onScreen = true;
        QStringList key;
        return std::make_unique<ChartContainer>(stack.get(), events.get(), settings.get(), demographics.get(),
                                                nullptr, onScreen, false, 0, false, 0, 0, &key, nullptr);
    }

    QWebEnginePage *page(ChartContainer *w) { return WebViewRig::pageOf(w->chart()->webView()); }

    // The page has loaded, taken its first drawing and is idle.
    bool settled(ChartContainer *w)
    {
        // The window starts on an empty placeholder page, so a finished load alone is not enough:
        // the address must also have moved on from it.
        auto loaded = [&] {
            const QString url = page(w)->url().toString();
            return !url.contains(QLatin1String("barchartEmpty")) && w->chart()->isPageLoaded();
        };
        if (!WebViewRig::waitFor(loaded, 90000))
            return false;
        // Asked only after the real page is in place, since a script run on the placeholder would
        // say nothing about the chart. Both the callback and the init function must exist before
        // the page can take drawings.
        if (!waitUntil(page(w), QStringLiteral("callback !== null && typeof init === 'function'")))
            return false;
        // Comes last because a loaded page may still have a drawing queued. Marks checked before
        // that drawing is through could be those of an earlier state.
        return WebViewRig::waitFor([&] { return !w->isUpdatePending(); }, 90000);
    }

    // The marks the page colours, in text order.
    bool pageMarks(ChartContainer *w, const QStringList &marks)
    {
        // Builds the JSON text the page's own key list must equal: marks red and blue give
        // ["blue","red"], no marks give []. Both sides sort by code units, so the orders agree.
        // The marks go in unescaped, so they must hold no quotes or backslashes.
        QStringList quoted;
        for (const QString &m : sorted(marks))
            quoted << QLatin1Char('"') + m + QLatin1Char('"');
        // Waits rather than comparing once, because the page takes a new mark some time after the
        // window has been told of it.
        return waitUntil(page(w), QStringLiteral("JSON.stringify(answers.keys().sort()) === '[%1]'")
                                      .arg(quoted.join(QLatin1Char(','))));
    }

    // What the results-chart state does with each change: every window
    // that shows the session marks or unmarks its bar.
    void spread(const QList<ChartContainer *> &windows)
    {
        // The list also holds the sender, so a window colours its own page through this connection
        // as well. The lambda copies the list of raw pointers, so none of these windows may emit
        // once another of them has been deleted.
        for (ChartContainer *from : windows) {
            connect(from, &ChartContainer::correctAnswerSignal, this,
                    [windows](QString key, VoteSessionID id, NimbQuestion *, bool set) {
                        for (ChartContainer *to : windows) {
                            if (set)
                                to->setCorrectBin(key, id);
                            else
                                to->unsetCorrectBin(key, id);
                        }
                    });
        }
    }

    void logChanges(ChartContainer *w, ChangeLog &log)
    {
        // The log is the receiver, so the connection ends with it. The tests declare it after the
        // windows, and it is destroyed before them.
        connect(w, &ChartContainer::correctAnswerSignal, &log, &ChangeLog::note);
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
        // QSignalSpy stores signal arguments as QVariant and needs both types known by name.
        // Without this, recordType() could not read the record back from the spy.
        qRegisterMetaType<VoteSessionID>("VoteSessionID");
        qRegisterMetaType<NimbQuestion *>("NimbQuestion*");
    }

    void init()
    {
        QVERIFY(openCourse(QStringLiteral("Physics")));
        useResultsDefaults(3);
        // The order matters: the course provides the settings, and the stack takes pointers to
        // both the settings and the event object.
        events = std::make_unique<VoteEventsQt>();
        stack = std::make_unique<VoteSessionStack>(events.get(), settings.get());
    }

    void cleanup()
    {
        // Runs in the reverse order of init(), so the stack never outlives the event object or the
        // course settings it was given.
        stack.reset();
        events.reset();
        closeCourse();
    }

    // Steps: "click:X" a bar (or axis label, or menu letter) of the page,
    // "none" the "[None]" entry, "next" the action "Select next answer".
    void marking_data()
    {
        // "changes" is one flat list over all steps of a row, while "marksAfterSteps" must have
        // exactly one entry per step, with marks joined by commas and "" for none.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("marksAfterSteps");

        // Multiple choice keeps a single mark, so clicking B first takes A away. That gives two
        // signals, and only the last carries the record, which then describes the finished state
        // and not the moment without any mark.
        QTest::newRow("multiple choice: B after A")
            << int(IVoteConstants::MC) << false << QStringList{"A", "B"} << QStringList{}
            << QStringList{"click:A", "click:B"} << QStringList{"A+R[A]", "A-", "B+R[B]"}
            << QStringList{"A", "B"};
        QTest::newRow("multiple choice: A again unmarks it")
            << int(IVoteConstants::MC) << false << QStringList{"A"} << QStringList{}
            << QStringList{"click:A", "click:A"} << QStringList{"A+R[A]", "A-R[]"} << QStringList{"A", ""};
        // Short answers can have several marks, and a click toggles just its own. The record lists
        // them sorted, not in the order clicked: blue comes after red on the page but gives
        // R[blue,red].
        QTest::newRow("short answer: red, blue, red")
            << int(IVoteConstants::AN) << false << QStringList{"red", "blue"} << QStringList{}
            << QStringList{"click:red", "click:blue", "click:red"}
            << QStringList{"red+R[red]", "blue+R[blue,red]", "red-R[blue]"}
            << QStringList{"red", "blue,red", "blue"};
        QTest::newRow("short answer: texts compared exactly")
            << int(IVoteConstants::AN) << false << QStringList{"red", "Red"} << QStringList{}
            << QStringList{"click:red", "click:Red"} << QStringList{"red+R[red]", "Red+R[Red,red]"}
            << QStringList{"red", "Red,red"};
        // The session keeps "Other" as a mark like the rest, but the record leaves it out of its
        // answers and sets a flag: marks Other and red become R[red]*.
        QTest::newRow("short answer: Other kept apart in the record")
            << int(IVoteConstants::AN) << false << QStringList{"red"} << QStringList{"red"}
            << QStringList{"click:Other"} << QStringList{"Other+R[red]*"} << QStringList{"Other,red"};
        // Every mark removed gives its own signal, and the record comes only with the last one,
        // when nothing is left.
        QTest::newRow("[None] with A and C")
            << int(IVoteConstants::MC) << false << QStringList{"A", "C"} << QStringList{"A", "C"}
            << QStringList{"none"} << QStringList{"A-", "C-R[]"} << QStringList{""};
        QTest::newRow("[None] without marks")
            << int(IVoteConstants::MC) << false << QStringList{"A"} << QStringList{} << QStringList{"none"}
            << QStringList{} << QStringList{""};
        // The cycle has an unmarked state between E and A, so seven steps are needed to see it
        // wrap. They give eleven changes: one for the first A, two for each of the four moves to
        // E, one to clear E and one for A again.
        QTest::newRow("select next answer on A to E")
            << int(IVoteConstants::MC) << false << QStringList{"A"} << QStringList{}
            << QStringList{"next", "next", "next", "next", "next", "next", "next"}
            << QStringList{"A+R[A]", "A-", "B+R[B]", "B-",    "C+R[C]", "C-",
                           "D+R[D]", "D-", "E+R[E]", "E-R[]", "A+R[A]"}
            << QStringList{"A", "B", "C", "D", "E", "", "A"};
        // With more than one mark there is no single place to go on from, so this step only
        // clears; another would be needed to mark an answer.
        QTest::newRow("select next answer with several marks clears them")
            << int(IVoteConstants::AN) << false << QStringList{"blue", "red"} << QStringList{"blue", "red"}
            << QStringList{"next"} << QStringList{"blue-", "red-R[]"} << QStringList{""};
        // Nobody voted "green", so it has no position among the answers. The step removes it and
        // marks nothing in its place.
        QTest::newRow("select next answer past a mark that is not an answer")
            << int(IVoteConstants::AN) << false << QStringList{"blue", "red"} << QStringList{"green"}
            << QStringList{"next"} << QStringList{"green-R[]"} << QStringList{""};
        // B is set on the session directly, before the windows exist, and has to outlast all three
        // steps without a single signal.
        QTest::newRow("anonymous: clicks, [None] and next change nothing")
            << int(IVoteConstants::MC) << true << QStringList{"A"} << QStringList{"B"}
            << QStringList{"click:A", "none", "next"} << QStringList{} << QStringList{"B", "B", "B"};
    }

    void marking()
    {
        QFETCH(int, mode);
        QFETCH(bool, anonymous);
        QFETCH(QStringList, votes);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, marksAfterSteps);

        IVoteSession *session = newQuestion(Mode(mode), anonymous);
        vote(session, votes, Mode(mode));
        // Votes and marks are in place before the windows are built, so the first drawing already
        // has them. The log is connected later and so never records these marks.
        for (const QString &m : marked)
            session->setCorrectAnswer(m);
        auto main = makeWindow();
        auto comparison = makeWindow();
        comparison->move(main->pos() + QPoint(50, 50));
        QVERIFY(settled(main.get()));
        QVERIFY(settled(comparison.get()));
        spread({main.get(), comparison.get()});
        ChangeLog log;
        log.session = session;
        logChanges(main.get(), log);

        for (int i = 0; i < steps.size(); ++i) {
            const QString step = steps.at(i);
            // Emits the signal the chart page would raise, so no mouse position is needed. The
            // prefix "click:" is six characters long, so "click:red" passes on "red".
            if (step.startsWith(QLatin1String("click:")))
                emit main->chart()->correctAnswerSignal(step.mid(6));
            else if (step == QLatin1String("none"))
                emit main->chart()->clearAnswersSignal();
            else
                main->selectNextAnswer();
            // Skipping empty parts turns "" into an empty list; otherwise it would become a list
            // with one empty mark and never match an unmarked session.
            const QStringList expected = marksAfterSteps.at(i).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // Checked straight after the emit with no waiting, so the session has to be changed
            // before the signal returns.
            QCOMPARE(sorted(session->getCorrectAnswers()), sorted(expected));
        }
        QCOMPARE(log.changes, changes);
        QCOMPARE(log.recordFaults, QStringList());
        const QStringList final = sorted(session->getCorrectAnswers());
        // Anonymous pages were never told of a change.
        const QStringList shown = anonymous ? QStringList() : final;
        // On an anonymous question the pages still colour the marks they were opened with, here B.
        // On the others they must have followed the session to its final marks, in the comparison
        // window too, though the steps were made in the main one.
        QVERIFY(pageMarks(main.get(), anonymous ? marked : shown));
        QVERIFY(pageMarks(comparison.get(), anonymous ? marked : shown));
        // The tag is a plain C string, so it is compared through QByteArray to match the text and
        // not the address.
        if (QTest::currentDataTag() == QByteArray("multiple choice: B after A")) {
            QVERIFY(waitUntilDrawn(main->chart()->webView(), page(main.get()), "rect.bin"));
            saveScreenshot(main.get(), "correct-answer-B");
        }
    }

    // The record's question type follows the vote mode.
    void recordType_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("type");
        QTest::newRow("multiple choice") << int(IVoteConstants::MC) << "B" << 1;
        QTest::newRow("numeric") << int(IVoteConstants::NU) << "12" << 2;
        QTest::newRow("short answer") << int(IVoteConstants::AN) << "red" << 3;
        // Long answer has no type of its own and shares 1 with multiple choice.
        QTest::newRow("long answer") << int(IVoteConstants::LA) << "an essay" << 1;
    }

    void recordType()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(int, type);
        // A finished question comes first so that the one under test is number 2. A record that
        // always said 1 would otherwise pass.
        newQuestion(IVoteConstants::MC)->setVoteStatus(IVoteSessionMutators::Finished);
        IVoteSession *session = newQuestion(Mode(mode));
        vote(session, {answer}, Mode(mode));
        auto window = makeWindow();
        QCOMPARE(window->currentSessionID(), session->getVoteSessionID());
        QSignalSpy changes(window.get(), &ChartContainer::correctAnswerSignal);
        // Calls the window's slot directly, so this test does not wait for the page to load.
        window->correctAnswerSlot(answer);
        QCOMPARE(changes.size(), 1);
        NimbQuestion *record = changes.at(0).at(2).value<NimbQuestion *>();
        // The signal passes the very object the window holds, not a copy.
        QCOMPARE(record, window->nimbQuestion());
        QCOMPARE(record->getQuestionType(), type);
        QCOMPARE(record->getQuestionNumber(), int(session->getVoteSessionID()));
        QCOMPARE(record->getQuestionNumber(), 2);
        QCOMPARE(record->getQuestionId(), session->getUuid());
        QCOMPARE(record->getCorrectAnswers(), QStringList{answer});
        QVERIFY(!record->isCorrectAnswerOther());
    }

    // A mark made in the comparison window on a question the main window
    // does not show changes only the comparison window's page.
    void comparisonOnAnotherQuestion()
    {
        IVoteSession *first = newQuestion(IVoteConstants::MC);
        vote(first, {"A", "C"}, IVoteConstants::MC);
        // The first question is finished before the second is started, and both stay on the stack.
        // New windows open on the second, which is why the comparison window then has to go back
        // one.
        first->setVoteStatus(IVoteSessionMutators::Finished);
        IVoteSession *second = newQuestion(IVoteConstants::MC);
        vote(second, {"B"}, IVoteConstants::MC);
        second->setCorrectAnswer(QStringLiteral("B"));
        auto main = makeWindow();
        auto comparison = makeWindow();
        QVERIFY(settled(main.get()));
        QVERIFY(settled(comparison.get()));
        comparison->form().prevButton->click();
        QCOMPARE(comparison->currentSessionID(), first->getVoteSessionID());
        QCOMPARE(main->currentSessionID(), second->getVoteSessionID());
        // Going back draws another question, so the page must settle again before marks on it mean
        // anything.
        QVERIFY(settled(comparison.get()));
        spread({main.get(), comparison.get()});
        ChangeLog log;
        log.session = first;
        logChanges(comparison.get(), log);

        // spread() hands this change to both windows with the first question's id. The main window
        // shows the second question, so it must ignore the C and keep its B.
        emit comparison->chart()->correctAnswerSignal(QStringLiteral("C"));
        QCOMPARE(log.changes, QStringList{"C+R[C]"});
        QCOMPARE(log.recordFaults, QStringList());
        QCOMPARE(first->getCorrectAnswers(), QStringList{"C"});
        QCOMPARE(second->getCorrectAnswers(), QStringList{"B"});
        QVERIFY(pageMarks(comparison.get(), {"C"}));
        QVERIFY(pageMarks(main.get(), {"B"}));
    }

    // Dialog rows: what the list offers and ticks, then ticks changed and a
    // button pressed ("Apply", "Clear" or "Cancel").
    void dialog_data()
    {
        // "ticked" and "toggle" hold row numbers in the list as shown, counted from 0; "toggle"
        // flips a row, so the same column serves to tick and untick.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("histogram");
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QList<int>>("toggle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("marksAfter");

        // A bin is marked by its lower bound, not by the text on show: ticking row 1, "[10 ; 20[",
        // marks "10". Only the last interval is closed on the right, so the vote 30 falls in it.
        QTest::newRow("histogram: three intervals and Other, second bin applied")
            << int(IVoteConstants::NU) << true << QStringList{"0", "12", "30"} << QStringList{}
            << QStringList{"[0 ; 10[", "[10 ; 20[", "[20 ; 30]", "Other"} << QList<int>{} << QList<int>{1}
            << "Apply" << QStringList{"10+R[10]"} << QStringList{"10"};
        // The marks "20" and "Other" tick rows 2 and 3. Unticking row 2 leaves the record without
        // answers but with its flag, hence R[]*.
        QTest::newRow("histogram: a marked bin is ticked by its key")
            << int(IVoteConstants::NU) << true << QStringList{"0", "12", "30"} << QStringList{"20", "Other"}
            << QStringList{"[0 ; 10[", "[10 ; 20[", "[20 ; 30]", "Other"} << QList<int>{2, 3} << QList<int>{2}
            << "Apply" << QStringList{"20-R[]*"} << QStringList{"Other"};
        // The entry in brackets is marked by its full text and is not the same as "Other": the
        // record lists it as an answer and its flag stays off.
        QTest::newRow("long answer: [ Other Response ], no Other")
            << int(IVoteConstants::LA) << false << QStringList{"an essay"} << QStringList{}
            << QStringList{"[ Other Response ]", "an essay"} << QList<int>{} << QList<int>{0} << "Apply"
            << QStringList{"[ Other Response ]+R[[ Other Response ]]"} << QStringList{"[ Other Response ]"};
        // Four votes give three values, as 10 and 10.0 are equal and appear once as "10". The list
        // is in number order, 2 before 10, but the record is in text order, so it reads R[10,2].
        QTest::newRow("numeric list: by value, equal values once, Other last")
            << int(IVoteConstants::NU) << false << QStringList{"10", "2", "10.0", "-1"} << QStringList{"2"}
            << QStringList{"-1", "2", "10", "Other"} << QList<int>{1} << QList<int>{2} << "Apply"
            << QStringList{"10+R[10,2]"} << QStringList{"10", "2"};
        // Blue stands above red in the list, yet red is unmarked first: removals come before
        // additions. Unlike a click that moves a multiple choice mark, both changes here carry a
        // record.
        QTest::newRow("short answer: Other where it sorts; untick and tick")
            << int(IVoteConstants::AN) << false << QStringList{"red", "blue"} << QStringList{"red"}
            << QStringList{"Other", "blue", "red"} << QList<int>{2} << QList<int>{1, 2} << "Apply"
            << QStringList{"red-R[]", "blue+R[blue]"} << QStringList{"blue"};
        QTest::newRow("exact texts: Red is not ticked for red")
            << int(IVoteConstants::AN) << false << QStringList{"red"} << QStringList{"Red"}
            << QStringList{"Other", "red"} << QList<int>{} << QList<int>{} << "Cancel" << QStringList{}
            << QStringList{"Red"};
        // Clear only touches the ticks in the open dialog. The session keeps B, and no signal is
        // sent, because nothing has been applied.
        QTest::newRow("multiple choice: Clear unticks only")
            << int(IVoteConstants::MC) << false << QStringList{"A"} << QStringList{"B"}
            << QStringList{"A", "B", "C", "D", "E", "Other"} << QList<int>{1} << QList<int>{} << "Clear"
            << QStringList{} << QStringList{"B"};
        QTest::newRow("multiple choice: Cancel changes nothing")
            << int(IVoteConstants::MC) << false << QStringList{"A"} << QStringList{"B"}
            << QStringList{"A", "B", "C", "D", "E", "Other"} << QList<int>{1} << QList<int>{0, 1} << "Cancel"
            << QStringList{} << QStringList{"B"};
    }

    void dialog()
    {
        QFETCH(int, mode);
        QFETCH(bool, histogram);
        QFETCH(QStringList, votes);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, items);
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, toggle);
        QFETCH(QString, button);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, marksAfter);

        IVoteSession *session = newQuestion(Mode(mode));
        // Turns the numeric question from a list of values into a histogram, and has to happen
        // before the window makes its first drawing.
        if (histogram)
            session->setResultsNum(false, session->getQuestionNumber());
        vote(session, votes, Mode(mode));
        for (const QString &m : marked)
            session->setCorrectAnswer(m);
        auto window = makeWindow();
        // The window's drawing computes the histogram's bins.
        QVERIFY(settled(window.get()));
        ChangeLog log;
        log.session = session;
        logChanges(window.get(), log);

        // The list is filled by the constructor, so its texts and ticks can be checked before the
        // dialog is shown. The changes it makes are logged through the window's signal.
        CorrectAnswersDialog dialog(session, window.get());
        QListWidget *list = dialog.form().answersList;
        QStringList texts;
        QList<int> ticks;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
            QVERIFY(list->item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
            if (list->item(i)->checkState() == Qt::Checked)
                ticks << i;
        }
        // A wrong list ends the row here, so the row numbers used below always point at existing
        // items.
        QCOMPARE(texts, items);
        QCOMPARE(ticks, ticked);

        dialog.show();
        for (int row : toggle) {
            QListWidgetItem *item = list->item(row);
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        QPushButton *pressed = button == QLatin1String("Apply")   ? dialog.applyButton()
                               : button == QLatin1String("Clear") ? dialog.clearButton()
                                                                  : dialog.cancelButton();
        // Makes sure the row's button name is the label the user reads, not just the accessor
        // picked above.
        QCOMPARE(pressed->text(), button);
        pressed->click();

        QCOMPARE(log.changes, changes);
        QCOMPARE(log.recordFaults, QStringList());
        QCOMPARE(sorted(session->getCorrectAnswers()), sorted(marksAfter));
        // Apply and Cancel close the dialog, but Clear has to leave it open with no row ticked.
        if (button == QLatin1String("Clear")) {
            QVERIFY(dialog.isVisible());
            for (int i = 0; i < list->count(); ++i)
                QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(),
                     button == QLatin1String("Apply") ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }

    // Without a session the list is empty and Apply changes nothing.
    void dialogWithoutSession()
    {
        // The window does have a question with a mark, so the test shows that a dialog without a
        // session does not fall back on the window's.
        IVoteSession *session = newQuestion(IVoteConstants::MC);
        session->setCorrectAnswer(QStringLiteral("A"));
        auto window = makeWindow();
        QSignalSpy changes(window.get(), &ChartContainer::correctAnswerSignal);
        CorrectAnswersDialog dialog(nullptr, window.get());
        QCOMPARE(dialog.form().answersList->count(), 0);
        dialog.show();
        dialog.applyButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(session->getCorrectAnswers(), QStringList{"A"});
    }

    // The page's "Answer" menu opens the dialog window-modal over the
    // window, on top and without the focus; opening it again replaces it.
    void dialogFromThePage()
    {
        IVoteSession *session = newQuestion(IVoteConstants::AN);
        vote(session, {"red", "blue", "green"}, IVoteConstants::AN);
        session->setCorrectAnswer(QStringLiteral("blue"));
        auto window = makeWindow();
        QVERIFY(settled(window.get()));

        // QPointer turns null when its object is deleted, which lets the test tell a dialog that
        // is only hidden from one that is gone.
        QPointer<CorrectAnswersDialog> first;
        QPointer<CorrectAnswersDialog> second;
        int opened = 0;
        QStringList seen;
        bool onTop = false;
        // Runs inside the dialog's own event loop.
        std::function<void()> act = [&] {
            // The timer may fire before the dialog is on screen, or find none yet; it then queues
            // itself again instead of using up one of the two openings.
            CorrectAnswersDialog *open = window->correctAnswersDialog();
            if (!open || !open->isVisible()) {
                QTimer::singleShot(0, this, act);
                return;
            }
            if (++opened == 1) {
                first = open;
                seen << open->windowTitle() << open->form().label->text();
                onTop = PlatformWindow::isOnTopNoActivate(open) &&
                        open->windowModality() == Qt::WindowModal &&
                        open->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) &&
                        open->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
                QListWidgetItem *green =
                    open->form().answersList->findItems("green", Qt::MatchExactly).value(0);
                // If "green" is missing, Apply is still pressed, so the dialog's loop ends and the
                // test fails on the marks below instead of hanging.
                if (green)
                    green->setCheckState(Qt::Checked);
                saveScreenshot(open, "correct-answers-dialog");
                open->applyButton()->click();
                return;
            }
            second = open;
            open->cancelButton()->click();
        };
        // Must be queued before the emit, which returns only once the dialog has closed; nothing
        // after it could press a button.
        QTimer::singleShot(0, this, act);
        // Without a key the same signal asks for the dialog instead of toggling a mark.
        emit window->chart()->correctAnswerSignal();
        QCOMPARE(seen, QStringList({"Correct Answer", "Select all the student responses that are correct."}));
        QVERIFY(onTop);
        QCOMPARE(sorted(session->getCorrectAnswers()), QStringList({"blue", "green"}));

        QTimer::singleShot(0, this, act);
        emit window->chart()->correctAnswerSignal();
        // The second opening deleted the first dialog, while the second still exists after Cancel:
        // closing only hides it, and the window keeps it until it is replaced or the window itself
        // goes.
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QCOMPARE(window->correctAnswersDialog(), second.data());
        QCOMPARE(second->parentWidget(), window.get());
        QCOMPARE(sorted(session->getCorrectAnswers()), QStringList({"blue", "green"}));
        // The dialog goes with its window.
        window.reset();
        QVERIFY(second.isNull());
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
WEBVIEW_TEST_MAIN(TestCorrectAnswers)
#include "tst_correctanswers.moc"
