// The demographic filter of the results chart on real pages: the grouped
// drawing, the menu mark kept in step in the main and the comparison window
// by their state, the no-data message and the screenshot after a filter,
// written by the real screenshot taker.

#include "charts/ontopmessage.h"
#include "charts/statechartshown.h"
#include "chartwindowsfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTimer>

using namespace WebViewRig;

namespace {

// Matches on the start of the text, since the arguments after the opening parenthesis differ from
// call to call.
int countOf(const QStringList &scripts, const QString &prefix)
{
    return int(std::count_if(scripts.begin(), scripts.end(),
                             [&](const QString &s) { return s.startsWith(prefix); }));
}

// Searches from the newest script backwards and returns a null string when none matches, which the
// tests read as not sent.
QString lastOf(const QStringList &scripts, const QString &prefix)
{
    for (int i = scripts.size() - 1; i >= 0; --i) {
        if (scripts.at(i).startsWith(prefix))
            return scripts.at(i);
    }
    return QString();
}

// Counts the window's hide and show events.
class VisibilityLog : public QObject
{
public:
    explicit VisibilityLog(QWidget *w) { w->installEventFilter(this); }
    QStringList events;
    // Returns false for both kinds of event, so the window still handles them and the log only
    // watches.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            events << QStringLiteral("hide");
        else if (e->type() == QEvent::Show)
            events << QStringLiteral("show");
        return false;
    }
};

// Both prefixes end in the opening parenthesis, so a function whose name is merely longer does not
// match.
const QString groupedDraw = QStringLiteral("updateDataAfterApplyDemographics(");
const QString menuMark = QStringLiteral("loadDemographicsQuestion(");

} // namespace

class TestDemographicFilter : public QObject
{
    Q_OBJECT

private:
    // The state works on raw pointers taken from the fixture, so it must go first: cleanup()
    // resets it before the fixture, and the declaration order gives the same when the test object
    // is destroyed.
    std::unique_ptr<ChartWindowsFixture> f;
    std::unique_ptr<StateChartShown> state;

    // Two demographic questions; only the second has answers. Question 1
    // of the class: a multiple-choice question with four votes, or a numeric
    // one shown as a histogram.
    ChartContainer *mainWindowOn(bool histogram)
    {
        DemographicsFixture::select(*f->demographics,
                                    DemographicsFixture::questions({"Year of study", "Major"}));
        const QList<DemographicsQuestion> questions = f->demographics->getAllQuestions();
        // The first question gets a response with a blank vote rather than no response at all, so
        // the message row also relies on blank votes counting as no data.
        DemographicsFixture::answer(*f->demographics, questions.at(0), {{"AAAA0001", ""}});
        DemographicsFixture::answer(*f->demographics, questions.at(1),
                                    {{"AAAA0001", "A"}, {"AAAA0002", "A"}, {"AAAA0003", "B"}});
        f->settings->setResultsNum(!histogram);
        const auto mode = histogram ? IVoteConstants::NU : IVoteConstants::MC;
        IVoteSession *session = f->newQuestion(mode);
        const QStringList answers =
            histogram ? QStringList{"1", "2", "2", "7"} : QStringList{"A", "B", "B", "C"};
        // The voters are AAAA0001 to AAAA0004, the same IDs as in the demographic answers, which
        // lets votes be matched to groups. AAAA0004 votes but has no answer for the second
        // question. The pattern adds a single digit, so it holds for up to nine votes.
        for (int i = 0; i < answers.size(); ++i)
            ChartWindowsFixture::vote(session, QStringLiteral("AAAA000%1").arg(i + 1), answers.at(i), mode);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        // Built last, when the votes are in and the session is finished, so the chart starts from
        // the complete results.
        state = std::make_unique<StateChartShown>(f->stack.get(), &f->events, f->settings.get(),
                                                  f->demographics.get(), f->screenshot.get(), nullptr,
                                                  nullptr, nullptr, nullptr);
        return qobject_cast<ChartContainer *>(state->getChartContainer());
    }

    // Runs the event loop until a timer started now, later than the
    // window's screenshot delay, has fired; the pictures started until then
    // are written.
    void passScreenshotDelay()
    {
        // A picture that should not be taken can only be ruled out by waiting past the moment it
        // would have started. The writes are waited for afterwards, because firing the timer does
        // not mean that a started picture has reached the disk.
        bool fired = false;
        QTimer::singleShot(450, [&] { fired = true; });
        WEBVIEW_TRY_VERIFY(fired, 30000);
        f->screenshot->waitForWrites();
    }

private slots:
    // The signal spy can only keep arguments whose type is known to the meta-object system, hence
    // the registration before a spy is made.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
        qRegisterMetaType<VoteSessionID>("VoteSessionID");
    }

    // Runs before each data row too, so no filter, message or vote carries over from one row to
    // the next.
    void init() { f = std::make_unique<ChartWindowsFixture>(); }

    void cleanup()
    {
        state.reset();
        f.reset();
    }

    // The question column is the number passed to the request: 0 is None, 1 the question with only
    // a blank answer, 2 the one with answers, and 3 lies past the last of the two.
    void applyFilter_data()
    {
        QTest::addColumn<bool>("histogram");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("groups"); // what the grouped drawing was sent with; empty: none
        QTest::addColumn<QString>("menuId"); // sent to both windows; empty: none
        QTest::addColumn<bool>("message");
        QTest::addColumn<QString>("picture"); // the one picture written; empty: none

        QTest::newRow("None redraws without groups") << false << false << 0 << ",[],0)"
                                                     << "demographicsNone" << false << "";
        QTest::newRow("no answers: the message") << false << false << 1 << ""
                                                 << "" << true << "";
        QTest::newRow("answers: groups and a picture")
            << false << false << 2 << "\"groupLabel\":\"First\""
            << "demographics2" << false << "L2612151930_C1_D2_IDseed2.jpg";
        // A number beyond the list falls back to None, mark included, and does not bring up the
        // no-data message.
        QTest::newRow("past the last question: drawn as None") << false << false << 3 << ",[],0)"
                                                               << "demographicsNone" << false << "";
        QTest::newRow("while polling: ignored") << false << true << 2 << ""
                                                << "" << false << "";
        // The page gets no grouped drawing here, yet the mark still goes to both windows, so
        // drawing and marking are checked apart.
        QTest::newRow("histogram with 0: nothing drawn") << true << false << 0 << ""
                                                         << "demographicsNone" << false << "";
    }

    void applyFilter()
    {
        QFETCH(bool, histogram);
        QFETCH(bool, polling);
        QFETCH(int, question);
        QFETCH(QString, groups);
        QFETCH(QString, menuId);
        QFETCH(bool, message);
        QFETCH(QString, picture);

        ChartContainer *main = mainWindowOn(histogram);
        QVERIFY(main);
        state->compareBuild();
        ChartContainer *compare = state->comparisonWindow();
        QVERIFY(compare);
        // Both pages have to be settled before the recorders below are attached, or scripts sent
        // while loading could be counted as results of the request.
        QVERIFY(ChartWindowsFixture::settled(main));
        QVERIFY(ChartWindowsFixture::settled(compare));
        if (polling) {
            // Open before polling starts: the request hides it.
            main->demographicsApplyRequest(1);
            QVERIFY(main->demographicsMessage() && main->demographicsMessage()->isVisible());
            // Polling is turned on only now because a request made while polling is ignored and
            // would not have opened the message.
            state->setPolling(true);
        }
        // Recorders and spies start after the preparing request above, so the counts below belong
        // to the one request under test.
        ScriptRecorder mainScripts(main->chart());
        ScriptRecorder compareScripts(compare->chart());
        QSignalSpy applied(main, &ChartContainer::demographicsQuestionSignal);
        QSignalSpy saved(f->screenshot.get(), &Screenshot::saved);

        main->demographicsApplyRequest(question);
        // Checked before the event loop runs again. The script checks that follow also read what
        // was sent during the call itself.
        QCOMPARE(saved.count(), 0); // the picture waits for the page

        const QString grouped = lastOf(mainScripts.scripts, groupedDraw);
        // The empty case needs its own comparison, because contains() with an empty string is true
        // for any script.
        if (groups.isEmpty())
            QCOMPARE(grouped, QString());
        else
            QVERIFY2(grouped.contains(groups), qPrintable(grouped));
        QCOMPARE(countOf(compareScripts.scripts, groupedDraw), 0); // only the chosen window splits
        // The whole script is compared, not only its start, so a wrong question ID fails even when
        // the number of calls is right.
        const QString mark = QStringLiteral("loadDemographicsQuestion(\"%1\")").arg(menuId);
        QCOMPARE(countOf(mainScripts.scripts, menuMark), menuId.isEmpty() ? 0 : 1);
        QCOMPARE(countOf(compareScripts.scripts, menuMark), menuId.isEmpty() ? 0 : 1);
        if (!menuId.isEmpty()) {
            QCOMPARE(lastOf(mainScripts.scripts, menuMark), mark);
            QCOMPARE(lastOf(compareScripts.scripts, menuMark), mark);
            // One request gives one signal, although two windows are marked, and its second
            // argument is the session of the window where the filter was chosen.
            QCOMPARE(applied.count(), 1);
            QCOMPARE(applied.at(0).at(1).toUInt(), main->currentSessionID());
        } else {
            QCOMPARE(applied.count(), 0);
        }
        OnTopMessage *box = main->demographicsMessage();
        // The box may still be null if no message was ever needed, which counts as not visible.
        QCOMPARE(box && box->isVisible(), message);
        if (message) {
            QCOMPARE(box->windowTitle(), main->windowTitle());
            QCOMPARE(box->form().msgHeading->text(), ChartContainer::noDemographicsHeading());
            QCOMPARE(box->form().msgContent->text(), ChartContainer::noDemographicsText());
            QCOMPARE(main->appliedDemographicsIndex(), 0); // nothing applied
        }

        passScreenshotDelay();
        // The delay has to be over before this line: an expected count of 0 is met at once and
        // would prove nothing if the picture were still to come.
        WEBVIEW_TRY_COMPARE(saved.count(), picture.isEmpty() ? 0 : 1, 5000);
        if (!picture.isEmpty()) {
            // Only the file name is compared, since the folder in front of it belongs to the run.
            QCOMPARE(QFileInfo(saved.at(0).at(0).toString()).fileName(), picture);
            QVERIFY(QFileInfo(saved.at(0).at(0).toString()).size() > 0);
            QCOMPARE(main->appliedDemographicsIndex(), question);
            // Three groups (captions A to C) of five answers each.
            QVERIFY(waitUntil(ChartWindowsFixture::page(main),
                              "document.querySelectorAll('rect.segment').length === 15", 30000));
            saveScreenshot(main, QStringLiteral("demographicfilter_groups"));
        }
        if (message) {
            QVERIFY(QTest::qWaitForWindowExposed(box) || box->isVisible());
            // The picture goes to the folder named by the environment variable, or to the current
            // one when it is not set.
            box->grab().save(QDir(qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR", QDir::currentPath()))
                                 .filePath(QStringLiteral("demographicfilter_nodata.png")));
        }
    }

    // The message chosen again while it is open is hidden and shown once
    // more, with the same texts; the other window hears of nothing.
    void noDataMessageAgain()
    {
        ChartContainer *main = mainWindowOn(false);
        // Made before the first request, so the final count of 0 covers both requests.
        QSignalSpy applied(main, &ChartContainer::demographicsQuestionSignal);
        main->demographicsApplyRequest(1);
        OnTopMessage *box = main->demographicsMessage();
        QVERIFY(box && box->isVisible());
        const QStringList texts{box->windowTitle(), box->form().msgHeading->text(),
                                box->form().msgContent->text()};
        // Attached once the message is already open, so the log holds only the second request's
        // events: first hide, then show.
        VisibilityLog log(box);
        main->demographicsApplyRequest(1);
        QCOMPARE(main->demographicsMessage(), box); // one message, reused
        QCOMPARE(log.events, QStringList({"hide", "show"}));
        QCOMPARE(
            QStringList({box->windowTitle(), box->form().msgHeading->text(), box->form().msgContent->text()}),
            texts);
        QCOMPARE(applied.count(), 0);
        // Closing the window takes the message with it.
        main->close();
        QVERIFY(!box->isVisible());
    }

    void emptyData_data()
    {
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<bool>("empty");
        QTest::newRow("no responses") << QStringList() << true;
        QTest::newRow("only blank votes") << QStringList{"", ""} << true;
        // The blank vote comes first, so a check that looked only at the first response would
        // wrongly report empty data.
        QTest::newRow("one letter") << QStringList{"", "C"} << false;
    }

    void emptyData()
    {
        QFETCH(QStringList, votes);
        QFETCH(bool, empty);
        QList<DemographicsResponse> responses;
        for (const QString &v : votes) {
            // The remote ID is the same throughout, which leaves the vote text as the only thing
            // that differs between responses.
            DemographicsResponse r;
            r.remoteId = QStringLiteral("AAAA0001");
            r.vote = v;
            responses << r;
        }
        QCOMPARE(ChartContainer::isDemographicsDataEmpty(responses), empty);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
WEBVIEW_TEST_MAIN(TestDemographicFilter)
#include "tst_demographicfilter.moc"
