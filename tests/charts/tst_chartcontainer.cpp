// The results window on the real session stack, with votes counted on
// worker threads: the counter and the throttled redraw, self-paced windows,
// navigation, the polling state, the five-row window over the answers,
// scrolling, the chart type kept by the session, and the rendering of a
// window kept off the screen.

#include "chartcourse.h"
#include "charts/chartcontainer.h"
#include "charts/chartwebkit.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/voteelement.h"
#include "sessions/votesessionstack.h"
#include "support/demographicsfixture.h"
#include "support/webviewrig.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <thread>

using namespace WebViewRig;
using Mode = IVoteConstants::VoteMode;

namespace {

// Makes a vote stamped with the current local time. The caller passes the raw pointer on to
// addVote() and does not delete it. The defaults, quiz -1 and question 0, are for questions
// outside a quiz.
VoteElement *makeVote(const QString &clickerID, const QString &answer, Mode mode, int quizId = -1,
                      int question = 0)
{
    return new VoteElement(boost::posix_time::microsec_clock::local_time(), clickerID.toStdString(),
                           answer.toStdString(), mode, 0, false, false, quizId, question);
}

// The keys of the last "updateData([...])" script, in the order sent.
QStringList sentKeys(const QStringList &scripts)
{
    // Searches from the back, since only the newest update tells what the page shows now.
    for (int i = scripts.size() - 1; i >= 0; --i) {
        if (!scripts.at(i).startsWith(QLatin1String("updateData(")))
            continue;
        QStringList keys;
        // Takes the text between the quotes after each "key":, so a script with the entries
        // "key":"A" and "key":"B" gives A, B.
        const QRegularExpression key(QStringLiteral("\"key\":\"([^\"]*)\""));
        auto it = key.globalMatch(scripts.at(i));
        while (it.hasNext())
            keys << it.next().captured(1);
        return keys;
    }
    // A marker instead of an empty list, so that "nothing was sent" cannot pass for an update
    // without rows.
    return {QStringLiteral("<no update>")};
}

// Matches by prefix: "updateTotalVotes(" counts the calls with any number, "updateTotalVotes(50)"
// just those with 50.
int countOf(const QStringList &scripts, const QString &prefix)
{
    return int(std::count_if(scripts.begin(), scripts.end(),
                             [&](const QString &s) { return s.startsWith(prefix); }));
}

// The drawing has stopped moving: no bar or text is in a transition.
const char *const settledScript = "Array.prototype.every.call(document.querySelectorAll('rect, text, g'),"
                                  " function (node) { return !node.__transition__; })";

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each starts
// with its own course folder, settings and empty session stack.
class TestChartContainer : public QObject, private ChartCourse
{
    Q_OBJECT

private:
    std::unique_ptr<VoteEventsQt> events;
    // Holds plain pointers to the bridge and the settings, so it must be destroyed before them.
    std::unique_ptr<VoteSessionStack> stack;
    // Not reset between tests; it only grows, so each ballot made by ballots() comes from a remote
    // not used before.
    int remoteCounter = 0;

    // Adds a question to the stack and sets it to Running; tests that need a closed one set
    // Finished on the returned session. The stack is asked for the session by id, and the caller
    // does not delete it.
    IVoteSession *newQuestion(Mode mode, bool demographicsPoll = false, unsigned int demographicQuestion = 0)
    {
        const unsigned int id = stack->newVoteSession(mode, false, demographicsPoll, demographicQuestion);
        IVoteSession *session = stack->getVoteSessionById(id);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    // Votes added on a worker thread, as the vote sources do; the GUI thread
    // waits for it without running its event loop, so the signals queue up.
    void voteOnWorker(IVoteSession *session, const QList<QPair<QString, QString>> &votes, Mode mode,
                      int quizId = -1, int question = 0)
    {
        // The thread captures its arguments by reference, which is sound because join() returns
        // before they go out of scope.
        std::thread worker([&] {
            for (const auto &v : votes)
                session->addVote(makeVote(v.first, v.second, mode, quizId, question));
        });
        worker.join();
    }

    // Delivers the vote signals queued so far, and nothing else: no timer
    // fires meanwhile.
    void deliverVotes() { QCoreApplication::sendPostedEvents(events.get(), 0); }

    // Answers with counts, one remote per vote.
    QList<QPair<QString, QString>> ballots(const QList<QPair<QString, int>> &counts)
    {
        // Counts of A 2 and B 1 give three pairs: two different remotes with A and a third with B.
        // The ids are six hexadecimal digits in upper case: the first is 100001, the eleventh
        // 10000B.
        QList<QPair<QString, QString>> out;
        for (const auto &c : counts) {
            for (int i = 0; i < c.second; ++i)
                out << qMakePair(QStringLiteral("%1").arg(0x100000 + ++remoteCounter, 6, 16).toUpper(),
                                 c.first);
        }
        return out;
    }

    // The test owns the window. It holds pointers to the stack, bridge and settings, and as a
    // local of the test function it is gone before cleanup() removes them. With `onScreen` false
    // it is kept off the screen; the `spp` arguments make it the window of one question, counted
    // from 1, of a self-paced quiz.
    std::unique_ptr<ChartContainer> makeWindow(bool onScreen = false, bool spp = false, int sppIndex = 0,
                                               int sppCount = 0)
    {
        QStringList key;
        return std::make_unique<ChartContainer>(stack.get(), events.get(), settings.get(), demographics.get(),
                                                nullptr, onScreen, false, 0, spp, sppIndex, sppCount, &key,
                                                nullptr);
    }

    QWebEnginePage *page(ChartContainer *w) { return WebViewRig::pageOf(w->chart()->webView()); }

    // The page at url (a multiple-choice page, shown from memory, when url
    // is empty) has loaded, the window initialised it and its first drawing
    // has been sent.
    bool settled(ChartContainer *w, const QUrl &url = QUrl())
    {
        // The address is checked as well as the load state, because after a change of chart type
        // the old page is still loaded and would pass at once. Without a url, the empty start page
        // and every address ending in ".html" are refused, which leaves the multiple-choice page.
        auto atPage = [&] {
            const QUrl now = page(w)->url();
            if (url.isEmpty())
                return !now.toString().contains(QLatin1String("barchartEmpty")) &&
                       !now.toString().endsWith(QLatin1String(".html"));
            return now == url;
        };
        // Loading is slow on a loaded machine, several views loading at once
        // share one renderer.
        if (!WebViewRig::waitFor([&] { return atPage() && w->chart()->isPageLoaded(); }, 90000))
            return false;
        // A loaded page is not enough: `callback` is set and init() defined by the page's own
        // scripts, and the window can draw only after that.
        if (!waitUntil(page(w), QStringLiteral("callback !== null && typeof init === 'function'")))
            return false;
        // Last, because the first drawing is sent only to a page that has been initialised.
        return WebViewRig::waitFor([&] { return !w->isUpdatePending(); }, 90000);
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    // The order follows the pointers: the course supplies settings and demographics, the stack
    // needs the bridge and the settings. Four bins are set here, which chartType() later counts as
    // four histogram bars. The poll title "Year of study" is the one navigation() expects in the
    // question list.
    void init()
    {
        QVERIFY(openCourse(QStringLiteral("Physics")));
        useResultsDefaults(4);
        DemographicsFixture::select(
            *demographics,
            {DemographicsFixture::question("seed-1", "Year of study", {"First", "Second", "", "", ""})});
        events = std::make_unique<VoteEventsQt>();
        stack = std::make_unique<VoteSessionStack>(events.get(), settings.get());
    }

    // Takes things down in the reverse order of init(): the stack first, then the bridge it points
    // to, then the settings and the folder.
    void cleanup()
    {
        stack.reset();
        events.reset();
        closeCourse();
    }

    // The window keeps its designed place where the screen has room for it
    // and is moved (and shrunk) onto the screen where not, at the scale the
    // suite runs it with (once at 1, once at 2).
    void opensWholeOnItsScreen()
    {
        auto w = makeWindow(true);
        // The frame, with what the window system adds around it, is known only once the window has
        // really been shown.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect frame = w->frameGeometry();
        const QRect available = w->screen()->availableGeometry();
        // Window and screen geometry in words, so that a failure on an unfamiliar screen can be
        // understood from the log.
        const QString where = QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(available.width())
                                  .arg(available.height());
        QVERIFY2(available.contains(frame), qPrintable(where));
        // A frame of 800 by 600 fits at (600, 360) on a free area of 1920 by 1080, reaching to
        // 1399 and 959, and must stay there. On 1024 by 768 it does not fit and must end up
        // against the right or the bottom edge. One edge is enough, since the screen may be too
        // small in one direction only.
        if (available.contains(QRect(QPoint(600, 360), frame.size())))
            QCOMPARE(frame.topLeft(), QPoint(600, 360));
        else
            // Moved no further than the screen needs (and a frame the window
            // system may add).
            QVERIFY2(available.right() - frame.right() <= 8 || available.bottom() - frame.bottom() <= 32,
                     qPrintable(where));
        // The scale factor is part of the name, so the picture from the run at 2 does not replace
        // the one from the run at 1.
        saveScreenshot(w.get(), QStringLiteral("chart_window_on_screen_x") +
                                    qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));
    }

    // Fifty votes in a burst: fifty counter updates, one redraw with all.
    void throttledRedraw()
    {
        IVoteSession *session = newQuestion(IVoteConstants::MC);
        auto window = makeWindow(true);
        ScriptRecorder recorder(window->chart());
        // The window's opening drawing must be over before the recorder is cleared; otherwise its
        // scripts would be counted with those of the burst.
        WEBVIEW_TRY_VERIFY(countOf(recorder.scripts, "updateTotalVotes(") > 0, 30000);
        WEBVIEW_TRY_VERIFY(!window->isUpdatePending(), 30000);
        recorder.clear();

        const auto votes = ballots({{"A", 20}, {"B", 25}, {"C", 5}});
        QStringList counter;
        for (int i = 0; i < votes.size(); ++i) {
            // One vote at a time, so the label can be read after each. Only the bridge's posted
            // events are delivered, so the redraw timer cannot fire within the loop.
            voteOnWorker(session, {votes.at(i)}, IVoteConstants::MC);
            deliverVotes();
            counter << window->form().votesLabel->text();
        }
        QCOMPARE(counter.size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(counter.at(i), QStringLiteral("Votes: %1").arg(i + 1));
        // After fifty votes the page has not been given any data; the redraw is merely pending.
        QCOMPARE(countOf(recorder.scripts, "updateData("), 0);
        QVERIFY(window->isUpdatePending());

        WEBVIEW_TRY_VERIFY(!window->isUpdatePending(), 30000);
        // One redraw covers the whole burst, with the total of 20 + 25 + 5 = 50.
        QCOMPARE(countOf(recorder.scripts, "updateData("), 1);
        QCOMPARE(countOf(recorder.scripts, "updateTotalVotes(50)"), 1);
        // D and E got no votes but are sent too: a multiple-choice question shows all five
        // choices.
        QCOMPARE(sentKeys(recorder.scripts), QStringList({"A", "B", "C", "D", "E"}));
        QVERIFY(waitUntil(page(window.get()), "totalVotes === 50"));
        QVERIFY(waitUntil(page(window.get()), settledScript));
        QVERIFY(waitUntilDrawn(window->chart()->webView(), page(window.get()), "rect.bin"));
        saveScreenshot(window.get(), "window-votes-50");
    }

    // A self-paced vote reaches only the window of its question.
    void selfPacedWindows()
    {
        // An ordinary question for the first window, finished before the quiz begins; its count
        // has to stay at 0.
        newQuestion(IVoteConstants::MC)->setVoteStatus(IVoteSessionMutators::Finished);
        auto normal = makeWindow(true);
        // A quiz of three questions with the id 7. The vote below carries the same id and names
        // question 3.
        const unsigned int id = stack->newSppVoteSession(IVoteConstants::AN_QUIZ, false, 3, 7, nullptr);
        IVoteSession *spp = stack->getVoteSessionById(id);
        spp->setVoteStatus(IVoteSessionMutators::Running);
        // One after another, each once the previous page has loaded, as the
        // results-chart state builds them.
        auto second = makeWindow(false, true, 2, 3);
        QVERIFY(settled(second.get(), QUrl("qrc:/html/barchartAN2.html")));
        auto third = makeWindow(false, true, 3, 3);
        QVERIFY(settled(third.get(), QUrl("qrc:/html/barchartAN3.html")));
        QVERIFY(third->testAttribute(Qt::WA_DontShowOnScreen));
        // The list counts from 0, so question 3 is entry 2.
        QCOMPARE(third->form().questionList->currentIndex(), 2);
        // The drawing from its opening must be done, or the later check that no update is pending
        // could fail without any vote having reached this window.
        WEBVIEW_TRY_VERIFY(!normal->isUpdatePending(), 5000);

        voteOnWorker(spp, {{"AA0001", "Paris"}}, IVoteConstants::AN_QUIZ, 7, 3);
        deliverVotes();
        QCOMPARE(third->form().votesLabel->text(), QStringLiteral("Votes: 1"));
        QVERIFY(third->isUpdatePending());
        // All three windows listen to the same bridge, so each has to sort out by itself the votes
        // that are not for its question.
        QCOMPARE(second->form().votesLabel->text(), QStringLiteral("Votes: 0"));
        QVERIFY(!second->isUpdatePending());
        QCOMPARE(normal->form().votesLabel->text(), QStringLiteral("Votes: 0"));
        QVERIFY(!normal->isUpdatePending());
        QVERIFY(waitUntil(page(third.get()), "document.querySelectorAll('rect.bin').length === 1"));
        // The page of question 2 is asked as well, since a wrongly drawn bar would not show in the
        // label.
        QVERIFY(waitUntil(page(second.get()), "document.querySelectorAll('rect.bin').length === 0"));
        QVERIFY(waitUntil(page(third.get()), settledScript));
        QVERIFY(waitUntilDrawn(third->chart()->webView(), page(third.get()), "rect.bin"));
        saveScreenshot(third.get(), "window-selfpaced-3");
    }

    // Question list and buttons after the stack's newest question is shown,
    // then after Previous and Next.
    void navigation_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("poll");
        QTest::addColumn<QStringList>("entries");
        // `prev` and `next` are the button states right after opening, when the newest ordinary
        // question is shown and not the poll.
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("next");
        QTest::newRow("one question") << 1 << false << QStringList{"Question 1"} << false << false;
        QTest::newRow("two questions")
            << 2 << false << QStringList{"Question 1", "Question 2"} << true << false;
        QTest::newRow("three questions")
            << 3 << false << QStringList{"Question 1", "Question 2", "Question 3"} << true << false;
        // The poll stands last in the list, so "next" is already possible with a single question,
        // while "previous" is not.
        QTest::newRow("one question and a poll")
            << 1 << true << QStringList{"Question 1", "Year of study"} << false << true;
        QTest::newRow("two questions and a poll")
            << 2 << true << QStringList{"Question 1", "Question 2", "Year of study"} << true << true;
        QTest::newRow("three questions and a poll")
            << 3 << true << QStringList{"Question 1", "Question 2", "Question 3", "Year of study"} << true
            << true;
    }

    void navigation()
    {
        QFETCH(int, questions);
        QFETCH(bool, poll);
        QFETCH(QStringList, entries);
        QFETCH(bool, prev);
        QFETCH(bool, next);
        for (int i = 0; i < questions; ++i)
            newQuestion(IVoteConstants::MC)->setVoteStatus(IVoteSessionMutators::Finished);
        // Made after the questions, so it is the newest session on the stack; the window must
        // still open on the last ordinary question.
        if (poll)
            newQuestion(IVoteConstants::MC, true, 1)->setVoteStatus(IVoteSessionMutators::Finished);
        auto window = makeWindow(true);
        Ui_ChartContainer &ui = window->form();
        QStringList shown;
        for (int i = 0; i < ui.questionList->count(); ++i)
            shown << ui.questionList->itemText(i);
        QCOMPARE(shown, entries);
        // With three questions and a poll this is entry 2 of 0 to 3; the poll is entry 3.
        QCOMPARE(ui.questionList->currentIndex(), questions - 1);
        QCOMPARE(ui.prevButton->isEnabled(), prev);
        QCOMPARE(ui.nextButton->isEnabled(), next);
        // Looks the session up afresh at each call, because every step of the navigation changes
        // the current id.
        auto shownSession = [&] { return stack->getVoteSessionById(window->currentSessionID()); };
        QCOMPARE(shownSession()->getQuestionNumber(), unsigned(questions));

        if (poll) {
            // The user picks the poll's title: the poll, next off, previous on.
            ui.questionList->setCurrentIndex(entries.size() - 1);
            // QComboBox sends activated() only for a choice by the user, not for
            // setCurrentIndex(), so the test sends it itself.
            emit ui.questionList->activated(entries.size() - 1);
            QVERIFY(shownSession()->isDemographics());
            QVERIFY(!ui.nextButton->isEnabled());
            QVERIFY(ui.prevButton->isEnabled());
            // From the poll, "previous" leads to the newest ordinary question, and "next" leads
            // back.
            ui.prevButton->click();
            QVERIFY(!shownSession()->isDemographics());
            QCOMPARE(shownSession()->getQuestionNumber(), unsigned(questions));
            QCOMPARE(ui.questionList->currentIndex(), questions - 1);
            QVERIFY(ui.nextButton->isEnabled());
            QCOMPARE(ui.prevButton->isEnabled(), questions > 1);
            ui.nextButton->click();
            QVERIFY(shownSession()->isDemographics());
            QCOMPARE(ui.questionList->currentIndex(), entries.size() - 1);
            QVERIFY(!ui.nextButton->isEnabled());
        } else if (questions > 1) {
            ui.prevButton->click();
            QCOMPARE(shownSession()->getQuestionNumber(), unsigned(questions - 1));
            QCOMPARE(ui.questionList->currentIndex(), questions - 2);
            QVERIFY(ui.nextButton->isEnabled());
            // After one step back from question 3 there is still question 1 before it; from
            // question 2 of 2 there is nothing left.
            QCOMPARE(ui.prevButton->isEnabled(), questions > 2);
            ui.nextButton->click();
            QCOMPARE(shownSession()->getQuestionNumber(), unsigned(questions));
            QCOMPARE(ui.questionList->currentIndex(), questions - 1);
            QVERIFY(!ui.nextButton->isEnabled());
        }
        // Jumps over several entries at once, from wherever the steps above ended to the first
        // question. One data row is enough for this and for the picture.
        if (questions == 3 && poll) {
            ui.questionList->setCurrentIndex(0);
            emit ui.questionList->activated(0);
            QCOMPARE(shownSession()->getQuestionNumber(), 1u);
            QVERIFY(!ui.prevButton->isEnabled());
            QVERIFY(ui.nextButton->isEnabled());
            QVERIFY(settled(window.get()));
            QVERIFY(waitUntil(page(window.get()), settledScript));
            QVERIFY(waitUntilDrawn(window->chart()->webView(), page(window.get()), "rect.bin"));
            saveScreenshot(window.get(), "window-navigation-poll");
        }
    }

    // Polling locks the navigation; its end on question 2 of 2 opens
    // previous again.
    void pollingState()
    {
        newQuestion(IVoteConstants::MC)->setVoteStatus(IVoteSessionMutators::Finished);
        auto window = makeWindow(true);
        // The second question starts after the window was built, so the window has to be told by
        // resetForNewVoteSession() before it lists and shows it.
        newQuestion(IVoteConstants::MC);
        Ui_ChartContainer &ui = window->form();
        window->resetForNewVoteSession();
        bool polling = true;
        window->setPollingState(polling);
        QCOMPARE(ui.questionList->count(), 2);
        QCOMPARE(ui.questionList->currentIndex(), 1);
        QCOMPARE(stack->getVoteSessionById(window->currentSessionID())->getQuestionNumber(), 2u);
        QVERIFY(!ui.questionList->isEnabled());
        QVERIFY(!ui.prevButton->isEnabled());
        QVERIFY(!ui.nextButton->isEnabled());
        polling = false;
        window->setPollingState(polling);
        QVERIFY(ui.questionList->isEnabled());
        QVERIFY(ui.prevButton->isEnabled());
        // "Next" stays off although polling is over: question 2 is the last one, so the end of
        // polling restores the buttons by position and does not simply enable both.
        QVERIFY(!ui.nextButton->isEnabled());
    }

    // The five rows drawn: the first row asked for, kept inside the list.
    void rows_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("popular");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QList<int>>("counts");
        // `firstRow` is the row asked for and `stored` the one the window keeps, both counted from
        // 0; `keys` are the answers then sent to the page.
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("keys");
        QStringList twelve;
        QList<int> ones;
        for (int i = 1; i <= 12; ++i) {
            twelve << QString::number(i);
            ones << 1;
        }
        const QString nu = QStringLiteral("qrc:/html/barchartNU.html");
        // Twelve rows with five shown: the last possible first row is 12 - 5 = 7, so 9 becomes 7
        // and the answers 8 to 12 are drawn.
        QTest::newRow("12 numbers from row 9") << int(IVoteConstants::NU) << false << twelve << ones << 9 << 7
                                               << QStringList{"8", "9", "10", "11", "12"};
        // Row 3 is within the limit of 7 and is kept. Rows count from 0, so it holds the answer 4.
        QTest::newRow("12 numbers from row 3") << int(IVoteConstants::NU) << false << twelve << ones << 3 << 3
                                               << QStringList{"4", "5", "6", "7", "8"};
        // With five rows the limit is 5 - 5 = 0, so any other first row falls back to 0.
        QTest::newRow("5 texts from row 3")
            << int(IVoteConstants::AN) << false << QStringList{"a", "b", "c", "d", "e"}
            << QList<int>{1, 1, 1, 1, 1} << 3 << 0 << QStringList{"a", "b", "c", "d", "e"};
        // 10 leads with three votes; 2 and 9 have one each, and the tie is settled by value.
        QTest::newRow("by popularity") << int(IVoteConstants::NU) << true << QStringList{"2", "10", "9"}
                                       << QList<int>{1, 3, 1} << 0 << 0 << QStringList{"10", "2", "9"};
        // Ordered as numbers: as texts, 10 would come before 2.
        QTest::newRow("by value") << int(IVoteConstants::NU) << false << QStringList{"2", "10", "9"}
                                  << QList<int>{1, 3, 1} << 0 << 0 << QStringList{"2", "9", "10"};
        // 5 and 5.0 are the same number and share one row, labelled 5.
        QTest::newRow("equal values by value")
            << int(IVoteConstants::NU) << false << QStringList{"5", "5.0", "7"} << QList<int>{1, 2, 2} << 0
            << 0 << QStringList{"5", "7"};
        // The joined row has 2 + 1 = 3 votes and so passes 7 with its 2. It is labelled 5 although
        // 5.0 was sent first and more often.
        QTest::newRow("equal values by popularity")
            << int(IVoteConstants::NU) << true << QStringList{"7", "5.0", "5"} << QList<int>{2, 2, 1} << 0
            << 0 << QStringList{"5", "7"};
    }

    void rows()
    {
        QFETCH(int, mode);
        QFETCH(bool, popular);
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, counts);
        QFETCH(int, firstRow);
        QFETCH(int, stored);
        QFETCH(QStringList, keys);
        // 0 orders by popularity and 1 by value. init() sets 1 again for the next data row.
        settings->setResultsNumSort(popular ? 0 : 1);
        IVoteSession *session = newQuestion(Mode(mode));
        QList<QPair<QString, int>> votes;
        for (int i = 0; i < answers.size(); ++i)
            votes << qMakePair(answers.at(i), counts.at(i));
        voteOnWorker(session, ballots(votes), Mode(mode));
        auto window = makeWindow(true);
        ScriptRecorder recorder(window->chart());
        // Numbers and texts have pages of their own; settled() needs the exact address.
        const QString url = mode == IVoteConstants::NU ? QStringLiteral("qrc:/html/barchartNU.html")
                                                       : QStringLiteral("qrc:/html/barchartAN.html");
        QVERIFY(settled(window.get(), QUrl(url)));
        // Asks for the row directly, without waiting for the throttled redraw.
        window->updateChart(unsigned(firstRow));
        QCOMPARE(int(window->firstShownRow()), stored);
        // An update equal to the last one is not sent again: the last sent
        // holds the rows either way.
        QCOMPARE(sentKeys(recorder.scripts), keys);
        // Three or two bars are right where there are fewer than five different answers.
        QVERIFY(waitUntil(
            page(window.get()),
            QStringLiteral("document.querySelectorAll('rect.bin').length === %1").arg(keys.size())));
        // The picture shows the rows where the page put them.
        QVERIFY(waitUntil(page(window.get()), settledScript));
        QVERIFY(waitUntilDrawn(window->chart()->webView(), page(window.get()), "rect.bin"));
        QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Pictures are kept for two rows only; the spaces of the tag become hyphens in the file
        // name.
        if (tag == "12 numbers from row 9" || tag == "5 texts from row 3") {
            saveScreenshot(window.get(), "window-rows-" + tag.replace(' ', '-'));
        }
    }

    // Scrolling and dragging move the first row by one, kept inside the list.
    void scrolling()
    {
        IVoteSession *session = newQuestion(IVoteConstants::AN);
        QList<QPair<QString, int>> votes;
        // Seven answers with one vote each make seven rows, so the first row can be 0, 1 or 2.
        for (const char *a : {"a", "b", "c", "d", "e", "f", "g"})
            votes << qMakePair(QString(a), 1);
        voteOnWorker(session, ballots(votes), IVoteConstants::AN);
        auto window = makeWindow(true);
        ScriptRecorder recorder(window->chart());
        QVERIFY(settled(window.get(), QUrl("qrc:/html/barchartAN.html")));

        recorder.clear();
        // Already at the top: the row stays 0, but the page is still told the direction.
        window->scrollUpRequest();
        QCOMPARE(window->firstShownRow(), 0u);
        QVERIFY(recorder.scripts.contains("setScrollDirection(\"B\")"));
        // Three requests from row 0 give 1, 2 and again 2.
        window->scrollDownRequest();
        window->scrollDownRequest();
        window->scrollDownRequest();
        QCOMPARE(window->firstShownRow(), 2u); // 7 rows: the last five start at 2
        QCOMPARE(sentKeys(recorder.scripts), QStringList({"c", "d", "e", "f", "g"}));

        window->scrollUpRequest();
        window->scrollUpRequest();
        QCOMPARE(window->firstShownRow(), 0u);
        window->dragScrollDownRequest(1);
        QCOMPARE(window->firstShownRow(), 1u);
        // Cleared so that the empty list below proves that the repeated request sent nothing at
        // all.
        recorder.clear();
        window->dragScrollDownRequest(1);
        QCOMPARE(window->firstShownRow(), 1u);
        QVERIFY(recorder.scripts.isEmpty());
        // While the same drag goes on, a request with a different number does move the window,
        // here back to row 0.
        window->dragScrollDownRequest(0);
        QCOMPARE(window->firstShownRow(), 0u);
        // Ends the drag, and with it the memory of the last number: the next request with 0 is no
        // repeat and moves to row 1.
        window->dragStopScrollRequest();
        window->dragScrollDownRequest(0);
        QCOMPARE(window->firstShownRow(), 1u);
        window->dragScrollUpRequest(1);
        QCOMPARE(window->firstShownRow(), 0u);
        QCOMPARE(sentKeys(recorder.scripts), QStringList({"a", "b", "c", "d", "e"}));
        // A redraw after new votes starts again at row 0.
        window->scrollDownRequest();
        // The window must be away from row 0 first, or the return to it after the new vote would
        // prove nothing.
        QCOMPARE(window->firstShownRow(), 1u);
        voteOnWorker(session, ballots({{"h", 1}}), IVoteConstants::AN);
        deliverVotes();
        WEBVIEW_TRY_VERIFY(!window->isUpdatePending(), 30000);
        QCOMPARE(window->firstShownRow(), 0u);
    }

    // Histogram and bar list swap pages through the page's own menus; the
    // choice stays with the question.
    void chartType()
    {
        IVoteSession *first = newQuestion(IVoteConstants::NU);
        voteOnWorker(first, ballots({{"1", 2}, {"2", 3}, {"4", 1}}), IVoteConstants::NU);
        first->setVoteStatus(IVoteSessionMutators::Finished);
        // A second question of another type, so that there is a different page to go away to. The
        // window opens on it, hence the step back before the numeric page is expected.
        newQuestion(IVoteConstants::MC)->setVoteStatus(IVoteSessionMutators::Finished);
        auto window = makeWindow(true);
        window->form().prevButton->click();
        QVERIFY(settled(window.get(), QUrl("qrc:/html/barchartNU.html")));

        // Calls the function in the page itself, so the way from the page back into the program is
        // tested too.
        evaluate(page(window.get()), "histogramClicked()");
        QVERIFY(settled(window.get(), QUrl("qrc:/html/histogram.html")));
        // The choice is stored in the session and not in the window: false stands for the
        // histogram, true for the list of single values.
        QVERIFY(!first->getResultsNum());
        // Four bars for the four bins set in init(), whatever the number of different answers; the
        // votes are 2 + 3 + 1 = 6.
        QVERIFY(waitUntil(page(window.get()), "d3.selectAll('rect.bin').size() === 4 && totalVotes === 6"));
        QVERIFY(waitUntil(page(window.get()), settledScript));
        QVERIFY(waitUntilDrawn(window->chart()->webView(), page(window.get()), "rect.bin"));
        saveScreenshot(window.get(), "window-histogram");

        // Away and back: still the histogram.
        window->form().nextButton->click();
        // Without a url, settled() refuses the histogram's address, so this also proves that the
        // window has left it.
        QVERIFY(settled(window.get()));
        window->form().prevButton->click();
        QVERIFY(settled(window.get(), QUrl("qrc:/html/histogram.html")));

        evaluate(page(window.get()), "horizontalClicked()");
        QVERIFY(settled(window.get(), QUrl("qrc:/html/barchartNU.html")));
        QVERIFY(first->getResultsNum());
        // One bar for each different answer, 1, 2 and 4, with the same six votes.
        QVERIFY(waitUntil(page(window.get()), "d3.selectAll('rect.bin').size() === 3 && totalVotes === 6"));
    }

    // The window kept off the screen renders what a window on the screen
    // shows for the same data, and follows new votes.
    void offScreenRendering()
    {
        IVoteSession *session = newQuestion(IVoteConstants::MC);
        auto hidden = makeWindow(false);
        auto shown = makeWindow(true);
        QVERIFY(hidden->testAttribute(Qt::WA_DontShowOnScreen));
        // Qt still counts a widget with this attribute as visible, which is different from a
        // hidden one.
        QVERIFY(hidden->isVisible());
        QVERIFY(settled(hidden.get()));
        QVERIFY(settled(shown.get()));
        for (int round = 1; round <= 2; ++round) {
            // Round 1 adds 3 + 9 + 4 = 16 votes and round 2 adds 3 + 18 + 4 = 25, which makes 41.
            // B then stands at 9 and at 27.
            voteOnWorker(session, ballots({{"A", 3}, {"B", 9 * round}, {"D", 4}}), IVoteConstants::MC);
            const QString done =
                QStringLiteral("totalVotes === %1").arg(round == 1 ? 16 : 16 + 25) + " && " + settledScript;
            // Both pages need the full total and a finished animation, since the bar positions are
            // measured next.
            QVERIFY(waitUntil(page(hidden.get()), done));
            QVERIFY(waitUntil(page(shown.get()), done));
            // Just inside the end of bar B, which moves with every round: a
            // stale picture shows the background there.
            const QVariantList probe =
                evaluate(page(shown.get()),
                         "(function () { var n = d3.selectAll('rect.bin').filter(function (d) {"
                         " return d.key === 'B'; }).node(); var r = n.getBoundingClientRect();"
                         " var c = getComputedStyle(n).fill.match(/\\d+/g);"
                         " return [r.left + r.width / 2, r.top + 3, +c[0], +c[1], +c[2]]; })()")
                    .toList();
            // Middle of the bar, a point three pixels below its top edge, and the three parts of
            // its colour. A failed script gives an empty list, and this check stops the test
            // before the entries are read.
            QCOMPARE(probe.size(), 5);
            const QPointF inside(probe.at(0).toDouble(), probe.at(1).toDouble());
            const QColor fill(probe.at(2).toInt(), probe.at(3).toInt(), probe.at(4).toInt());
            // The window on the screen goes first and confirms point and colour; the same point is
            // then looked for in the one off the screen.
            QVERIFY(waitForPixel(shown->chart()->webView(), inside, fill));
            QVERIFY2(waitForPixel(hidden->chart()->webView(), inside, fill),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            // The point was measured in one window and used in the other, which makes sense only
            // if both pictures have the same size.
            QCOMPARE(grab(hidden->chart()->webView()).size(), grab(shown->chart()->webView()).size());
        }
        QVERIFY(waitUntilDrawn(hidden->chart()->webView(), page(hidden.get()), "rect.bin"));
        saveScreenshot(hidden.get(), "window-offscreen");
        QVERIFY(waitUntilDrawn(shown->chart()->webView(), page(shown.get()), "rect.bin"));
        saveScreenshot(shown.get(), "window-onscreen");
    }
};

WEBVIEW_TEST_MAIN(TestChartContainer)

#include "tst_chartcontainer.moc"
