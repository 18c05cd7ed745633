// The results-chart state in a real state machine over real chart windows:
// the comparison window toggled, kept and rebuilt; the main window kept
// following votes off the screen; centring on the toolbar's screen (run a
// second time on a two-screen X server); the hidden self-paced windows built
// one after another, also past a page that never loads; and the last
// correct-answer change sent to the cloud source again after the question.

#include "charts/statechartshown.h"
#include "charts/webview/charturlinterceptor.h"
#include "chartwindowsfixture.h"
#include "demographics/spp/sppprogress.h"
#include "demographics/spp/sppprogresswindow.h"
#include "engine/qt/nimbquestion.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/stylewhite.h"
#include "polling/votetimer/votetimer.h"
#include "sessions/demographicsrun.h"
#include "support/demographicsfixture.h"
#include "support/logcapture.h"
#include "support/testvotesource.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSignalTransition>
#include <QStateMachine>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWindow>

using namespace WebViewRig;

namespace {

// The cloud source as the Controller reaches it: every correct-answer
// change it is given, with the record's answers as they were then.
class RecordingCloud : public TestVoteSource
{
public:
    explicit RecordingCloud(QStringList *log) : TestVoteSource(Controller::CloudBase, log) {}
    struct Sent
    {
        QString key;
        unsigned int session;
        bool set;
        bool record;
        QStringList recordAnswers;
    };
    QList<Sent> sent;
    QString sendCorrectAnswer(const QString &key, const unsigned int &session, QUuid, NimbQuestion *question,
                              bool set) override
    {
        sent.append({key, session, set, question != nullptr,
                     question ? question->getCorrectAnswers() : QStringList()});
        return QString();
    }
};

// Blocks the page of one self-paced question, as a page that fails to load
// every time; everything else goes through the charts' own rule.
class BlockOnePage : public QWebEngineUrlRequestInterceptor
{
public:
    explicit BlockOnePage(const QString &page) : page(page) {}
    QString page;
    ChartUrlInterceptor charts;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        charts.interceptRequest(info);
        if (info.requestUrl().path().endsWith(page))
            info.block(true);
    }
};

} // namespace

// The state machine's chart region: chart hidden (initial) and shown,
// toggled by action 2, over the parts start-up gives the state.
struct ChartRegionRig : ChartWindowsFixture
{
    ChartRegionRig()
    {
        toolbar =
            std::make_unique<BallotixLite>(qApp, stack.get(), parameters, settings.get(), demographics.get(),
                                           &demographicsRun, &actions, &timer, cloud.bridge, &style);
        controller =
            std::make_unique<Controller>(settings.get(), stack.get(), parameters, nullptr, nullptr, &actions);
        controller->addBaseInterface(&cloud);
        // The student-data warning before the results window is not under test here.
        settings->setSelfPacedProgressAlertShow(false);
        progressWindow = std::make_unique<SppProgressWindow>(&progress, controller.get(), stack.get(),
                                                             nullptr, settings.get(), toolbar.get());

        auto *region = new QState(&machine);
        hidden = new QState(region);
        state =
            new StateChartShown(stack.get(), &events, settings.get(), demographics.get(), screenshot.get(),
                                &actions, controller.get(), toolbar.get(), progressWindow.get(), region);
        region->setInitialState(hidden);
        hidden->addTransition(actions.actions[2], &QAction::triggered, state);
        state->addTransition(actions.actions[2], &QAction::triggered, hidden);
        machine.setInitialState(region);
        QSignalSpy started(&machine, &QStateMachine::started);
        machine.start();
        started.wait(10000);
    }

    ~ChartRegionRig()
    {
        machine.stop();
        // The state and its windows go with the machine, before the parts
        // they were built from.
        delete machine.initialState();
        progressWindow.reset();
        controller.reset();
        toolbar.reset();
    }

    bool toggleChart()
    {
        const bool wasShown = machine.configuration().contains(state);
        actions.actions[2]->trigger();
        return WebViewRig::waitFor([&] { return machine.configuration().contains(state) != wasShown; },
                                   10000);
    }

    IVoteSession *questionWithVotes(const QStringList &answers)
    {
        IVoteSession *session = newQuestion();
        for (int i = 0; i < answers.size(); ++i)
            vote(session, QStringLiteral("BBBB%1").arg(i + 1, 4, 10, QLatin1Char('0')), answers.at(i));
        session->setVoteStatus(IVoteSessionMutators::Finished);
        return session;
    }

    QStringList log;
    RecordingCloud cloud{&log};
    ActionList actions{variables.get()};
    StyleWhite style;
    SessionsParameters *parameters = new SessionsParameters; // owned by the Controller
    VoteTimer timer{0, 20};
    DemographicsRun demographicsRun;
    std::unique_ptr<BallotixLite> toolbar;
    std::unique_ptr<Controller> controller;
    SppProgress progress;
    std::unique_ptr<SppProgressWindow> progressWindow;
    QStateMachine machine;
    QState *hidden = nullptr;
    StateChartShown *state = nullptr;
};

class TestStateChartShown : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ChartRegionRig> rig;

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
        qRegisterMetaType<VoteSessionID>("VoteSessionID");
    }

    void init()
    {
        rig = std::make_unique<ChartRegionRig>();
        QVERIFY(rig->machine.isRunning());
    }

    void cleanup()
    {
        rig.reset();
        WebViewRig::chartProfile()->setUrlRequestInterceptor(
            new ChartUrlInterceptor(WebViewRig::chartProfile()));
    }

    // Nothing is built until the chart is first needed; entering shows it,
    // leaving keeps it shown off the screen, still following votes.
    void mainWindowFollowsVotesAfterLeaving()
    {
        QVERIFY(!rig->state->mainWindow());
        IVoteSession *session = rig->newQuestion();
        QVERIFY(rig->toggleChart());
        QPointer<ChartContainer> main = rig->state->mainWindow();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(!main->testAttribute(Qt::WA_DontShowOnScreen));
        QVERIFY(ChartWindowsFixture::settled(main));
        QVERIFY(waitUntilDrawn(main->chart()->webView(), ChartWindowsFixture::page(main), "rect.bin", 30000));
        saveScreenshot(main, QStringLiteral("statechartshown_main"));

        QVERIFY(rig->toggleChart());
        QCOMPARE(rig->state->mainWindow(), main.data());
        QVERIFY(main->isVisible());
        QVERIFY(main->testAttribute(Qt::WA_DontShowOnScreen));
        ChartWindowsFixture::vote(session, QStringLiteral("CCCC0001"), QStringLiteral("A"));
        ChartWindowsFixture::vote(session, QStringLiteral("CCCC0002"), QStringLiteral("D"));
        WEBVIEW_TRY_COMPARE(main->form().votesLabel->text(), QStringLiteral("Votes: 2"), 5000);
        WEBVIEW_TRY_VERIFY(!main->isUpdatePending(), 5000); // and the chart was redrawn
    }

    // "Compare" three times on question 2: opens at +50/+50 on question 2,
    // closes, opens a new one; on the comparison page it does nothing.
    void compareToggles()
    {
        rig->questionWithVotes({"A", "B"});
        rig->questionWithVotes({"C", "C", "E"});
        QVERIFY(rig->toggleChart());
        ChartContainer *main = rig->state->mainWindow();
        QCOMPARE(main->currentQuestionIndex(), 1);

        main->chart()->callbackCompare();
        QPointer<ChartContainer> first = rig->state->comparisonWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->pos(), main->pos() + QPoint(50, 50));
        QCOMPARE(first->currentQuestionIndex(), 1);
        QCOMPARE(first->currentSessionID(), main->currentSessionID());
        QVERIFY(ChartWindowsFixture::settled(first));

        // The comparison window's own "Compare" reaches nothing.
        first->chart()->callbackCompare();
        QCOMPARE(rig->state->comparisonWindow(), first.data());
        QVERIFY(first->isVisible());
        QVERIFY(
            waitUntilDrawn(first->chart()->webView(), ChartWindowsFixture::page(first), "rect.bin", 30000));
        saveScreenshot(first, QStringLiteral("statechartshown_comparison"));

        main->chart()->callbackCompare();
        QVERIFY(!first);
        QVERIFY(!rig->state->comparisonWindow());

        main->chart()->callbackCompare();
        QVERIFY(rig->state->comparisonWindow());
        QVERIFY(rig->state->comparisonWindow()->isVisible());
        QCOMPARE(rig->state->comparisonWindow()->currentQuestionIndex(), 1);

        // Leaving the state takes it away.
        QVERIFY(rig->toggleChart());
        QVERIFY(!rig->state->comparisonWindow());
    }

    // Closed by its close button: back on the same question, rebuilt after
    // the main window moved to another one.
    void closedComparisonComesBack()
    {
        rig->questionWithVotes({"A"});
        rig->questionWithVotes({"B"});
        QVERIFY(rig->toggleChart());
        ChartContainer *main = rig->state->mainWindow();
        main->chart()->callbackCompare();
        QPointer<ChartContainer> compare = rig->state->comparisonWindow();
        QVERIFY(compare);
        compare->close();
        QVERIFY(!compare->isVisible());

        main->chart()->callbackCompare();
        QCOMPARE(rig->state->comparisonWindow(), compare.data());
        QVERIFY(compare->isVisible());
        QVERIFY(!compare->testAttribute(Qt::WA_DontShowOnScreen));
        QCOMPARE(compare->currentQuestionIndex(), 1);

        compare->close();
        main->prevClicked();
        QCOMPARE(main->currentQuestionIndex(), 0);
        main->chart()->callbackCompare();
        QVERIFY(!compare);
        ChartContainer *rebuilt = rig->state->comparisonWindow();
        QVERIFY(rebuilt && rebuilt->isVisible());
        QCOMPARE(rebuilt->currentQuestionIndex(), 0);
        QCOMPARE(rebuilt->currentSessionID(), main->currentSessionID());
    }

    // The cloud source gets each change that carries the record, and the
    // last of them once more after the question has ended.
    void lastCorrectAnswerResent()
    {
        IVoteSession *session = rig->questionWithVotes({"A", "B", "B"});
        QVERIFY(rig->toggleChart());
        ChartContainer *main = rig->state->mainWindow();
        main->correctAnswerSlot(QStringLiteral("A"));
        main->correctAnswerSlot(QStringLiteral("B")); // A unset without the record, B set with it
        QCOMPARE(session->getCorrectAnswers(), QStringList({"B"}));
        QVERIFY(rig->state->isCorrectAnswerReceived());
        QCOMPARE(rig->cloud.sent.size(), 2);
        QCOMPARE(rig->cloud.sent.at(1).key, QStringLiteral("B"));
        QVERIFY(rig->cloud.sent.at(1).record);

        // The record the window reuses changes with the next mark; the state
        // resends its own copy.
        rig->state->applyCorrectAnswer();
        QCOMPARE(rig->cloud.sent.size(), 2); // queued: after the caller's step
        WEBVIEW_TRY_COMPARE(rig->cloud.sent.size(), 3, 5000);
        const RecordingCloud::Sent resent = rig->cloud.sent.at(2);
        QCOMPARE(resent.key, QStringLiteral("B"));
        QCOMPARE(resent.session, session->getVoteSessionID());
        QVERIFY(resent.set);
        QVERIFY(resent.record);
        QCOMPARE(resent.recordAnswers, QStringList({"B"}));

        // A new question clears the flag: nothing to resend.
        rig->state->setCorrectAnswerReceived(false);
        rig->state->applyCorrectAnswer();
        QCoreApplication::sendPostedEvents(rig->state, QEvent::MetaCall);
        QCOMPARE(rig->cloud.sent.size(), 3);
    }

    void selfPacedWindowsInTurn_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("blockedPage");
        QTest::newRow("every page loads") << 4 << QString();
        QTest::newRow("question 2's page never loads") << 4 << QStringLiteral("barchartAN2.html");
        // The only window is built at once: the signal must still come
        // after the polling state starts listening.
        QTest::newRow("one question") << 1 << QString();
    }

    void selfPacedWindowsInTurn()
    {
        QFETCH(int, questions);
        QFETCH(QString, blockedPage);
        if (!blockedPage.isEmpty())
            WebViewRig::chartProfile()->setUrlRequestInterceptor(new BlockOnePage(blockedPage));
        // Short where a page is known to fail; long enough otherwise that
        // even a loaded machine loads every page first.
        rig->state->setSppLoadCheckInterval(blockedPage.isEmpty() ? 60000 : 300);
        LogCapture log;
        rig->parameters->setQuestionType(IVoteConstants::AN_QUIZ);
        rig->controller->setSppParameters(questions, 1, QString(), 600);
        rig->progress.setAnswerKey({{1, {"A"}}, {3, {"C", "D"}}});
        const unsigned int id =
            rig->stack->newSppVoteSession(IVoteConstants::AN_QUIZ, false, questions, 1, &rig->progress);
        rig->stack->getVoteSessionById(id)->setVoteStatus(IVoteSessionMutators::Running);

        rig->state->setPolling(true);
        // As the polling state does: it listens once polling is set.
        QSignalSpy done(rig->state, &StateChartShown::on_allSppChartsCreated);
        // One window now, the next only once its page is there.
        QCOMPARE(rig->state->sppWindows().keys(), QList<int>({1}));
        QVERIFY(done.wait(120000));
        QCOMPARE(done.count(), 1);
        const QMap<int, ChartContainer *> windows = rig->state->sppWindows();
        QList<int> expected;
        for (int q = 1; q <= questions; ++q)
            expected << q;
        QCOMPARE(windows.keys(), expected);
        QCOMPARE(rig->state->getSppChartContainers().size(), questions);
        for (auto it = windows.constBegin(); it != windows.constEnd(); ++it) {
            QVERIFY(it.value()->testAttribute(Qt::WA_DontShowOnScreen));
            QCOMPARE(ChartWindowsFixture::page(it.value())->requestedUrl().fileName(),
                     QStringLiteral("barchartAN%1.html").arg(it.key()));
            QCOMPARE(it.value()->pollingState(), true);
        }
        if (!blockedPage.isEmpty()) {
            // Asked for twice, then given up on: the run went on without it.
            QVERIFY(log.count({"Web Frame load(QUrl(2)) again"}) >= 1);
            QVERIFY(log.has(QStringLiteral("Page load skipped")));
        }

        // The results of a self-paced run show in the self-paced window;
        // closing it during polling hides the chart through the machine.
        QVERIFY(rig->toggleChart());
        rig->controller->setPolling(true);
        QVERIFY(rig->progressWindow->isVisible());
        rig->progressWindow->close();
        WEBVIEW_TRY_VERIFY(!rig->machine.configuration().contains(rig->state), 5000);
        QVERIFY(!rig->progressWindow->isVisible());
    }

    // The main window goes to the centre of the toolbar's screen when it
    // lies on another one, and keeps its place on the same one.
    void centredOnToolbarScreen()
    {
        if (qEnvironmentVariableIsEmpty("BALLOTIX_TWO_SCREENS"))
            QSKIP("runs on the two-screen X server (charts_statechartshownscreens)");
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QScreen *small = screens.at(0)->geometry().width() < screens.at(1)->geometry().width()
                             ? screens.at(0)
                             : screens.at(1);
        QScreen *large = small == screens.at(0) ? screens.at(1) : screens.at(0);
        QVERIFY(small->geometry() != large->geometry());

        rig->questionWithVotes({"A"});
        rig->toolbar->winId();
        rig->toolbar->windowHandle()->setScreen(small);
        QCOMPARE(rig->toolbar->screen(), small);
        ChartContainer *main = qobject_cast<ChartContainer *>(rig->state->getChartContainer());
        // Only on the large screen.
        const QPoint outside(small->geometry().right() + 20, small->geometry().bottom() + 20);
        main->move(outside);
        QCOMPARE(QGuiApplication::screenAt(main->geometry().center()), large);

        QVERIFY(rig->toggleChart());
        QCOMPARE(main->pos(), StateChartShown::centredOn(small->geometry(), main->size()));
        QVERIFY(QTest::qWaitForWindowExposed(main));
        saveScreenshot(main, QStringLiteral("statechartshown_centred"));
        QVERIFY(rig->toggleChart());

        rig->toolbar->windowHandle()->setScreen(large);
        main->move(outside);
        QVERIFY(rig->toggleChart());
        // Its place kept, moved onto the screen only as far as the screen
        // (and a frame the window system may add) needs.
        QVERIFY(large->availableGeometry().contains(main->geometry()));
        QVERIFY2((main->pos() - outside).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("at %1,%2").arg(main->pos().x()).arg(main->pos().y())));
    }

    void centre_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("even sizes") << QRect(0, 0, 1280, 1024) << QSize(466, 370) << QPoint(406, 326);
        QTest::newRow("odd halves toward zero")
            << QRect(0, 0, 1280, 1024) << QSize(465, 371) << QPoint(407, 326);
        QTest::newRow("second screen") << QRect(1280, 0, 800, 600) << QSize(465, 370) << QPoint(1447, 114);
    }

    void centre()
    {
        QFETCH(QRect, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, topLeft);
        QCOMPARE(StateChartShown::centredOn(screen, window), topLeft);
    }
};

WEBVIEW_TEST_MAIN(TestStateChartShown)
#include "tst_statechartshown.moc"
