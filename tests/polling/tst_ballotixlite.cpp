/*
 * Drives a BallotixLite toolbar through its layouts, style sheets, positions, vote counts and
 * demographic questions, and compares what it shows with expected values. The tests build a
 * ToolbarRig, change its settings or doubles, and then call the toolbar or trigger an action; the
 * screen placement test instead passes invented screen rectangles to static functions.
 * setWidgetLayout() is the main control: 0 is idle, 4 polling and 5 stopped, and a finished
 * question passes through 4, 5 and 0 in that order. Where the window system or queued signals may
 * lag behind a call, the check is retried while events run.
 */
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "polling/toolbar/leftbar.h"
#include "polling/toolbar/pollingvotestatewidget.h"
#include "polling/toolbar/screenplacement.h"
#include "polling/toolbar/statuswidget.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "toolbarfixture.h"

#include <QActionGroup>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <thread>

namespace {

QRect primaryGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The colour of the toolbar's own background at a point, as drawn.
QColor backgroundAt(BallotixLite &toolbar, const QPoint &point)
{
    // grab() renders the widget itself into a pixmap, so the colour comes from the toolbar's own
    // painting and not from what stands on the desktop behind it.
    return toolbar.grab().toImage().pixelColor(point);
}

} // namespace

class TestBallotixLite : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row of the _data slot of the same name, and once when
    // there is none. A renamed slot has to take its _data partner along, or QFETCH finds no data.
    void layoutModes_data();
    void layoutModes();
    void foldingAndUnfolding_data();
    void foldingAndUnfolding();
    void queuedVotesShowTheTallysCount_data();
    void queuedVotesShowTheTallysCount();
    void screenPlacement_data();
    void screenPlacement();
    void restoringThePosition_data();
    void restoringThePosition();
    void pollingNearTheRightEdgeShiftsAndReturns();
    void aChangeInScreensGoesToTheDefaultPosition();
    void demographicsAutoAdvance_data();
    void demographicsAutoAdvance();
    void oneDemographicQuestionFromTheMenu();
    void runOfAllDemographicQuestions();
    void propertiesRepolishTheBackground_data();
    void propertiesRepolishTheBackground();
    void styleFollowsTheSizeSetting();
    void escapeDoesNotClose();
    void aDragDuringPollingIsWhereItReturns();
    void aSheetSwitchedWhileHiddenShows_data();
    void aSheetSwitchedWhileHiddenShows();
};

void TestBallotixLite::aSheetSwitchedWhileHiddenShows_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("small") << "small";
    QTest::newRow("self-paced") << "self-paced";
}

// Switches one toolbar before it is first shown and another while it is visible, then compares the
// drawn chart buttons. Equal pictures mean that a sheet set on a hidden toolbar has taken effect
// by the time it is shown.
void TestBallotixLite::aSheetSwitchedWhileHiddenShows()
{
    QFETCH(QString, sheet);
    auto apply = [&sheet](BallotixLite &toolbar) {
        if (sheet == QLatin1String("small"))
            toolbar.switchSmallStyle();
        else
            toolbar.switchSppNormalStyle();
    };
    auto display = [](BallotixLite &toolbar) {
        toolbar.setWidgetLayout(0);
        toolbar.show();
        return QTest::qWaitForWindowExposed(&toolbar);
    };

    // As the settings dialog or the Controller switch it while the start
    // window is shown and the toolbar hidden.
    ToolbarRig hidden;
    apply(*hidden.toolbar);
    QVERIFY(display(*hidden.toolbar));
    const QImage got = hidden.toolbar->voteControl()->chartButton()->grab().toImage();
    hidden.toolbar->hide();

    ToolbarRig shown;
    QVERIFY(display(*shown.toolbar));
    const QImage before = shown.toolbar->voteControl()->chartButton()->grab().toImage();
    apply(*shown.toolbar);
    const QImage expected = shown.toolbar->voteControl()->chartButton()->grab().toImage();
    shown.toolbar->hide();
    // Guards against an empty success: if the sheet did not alter the button at all, got and
    // expected would be equal even with the switch lost.
    QVERIFY(expected != before);
    QCOMPARE(got, expected);
}

void TestBallotixLite::layoutModes_data()
{
    QTest::addColumn<QList<int>>("modes"); // the last is checked
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("polling");
    // Visible: status line, vote control, control page, polling stack.
    QTest::addColumn<QString>("visible");
    // Enabled: trigger, options, chart, close, minimize.
    QTest::addColumn<QString>("enabled");

    // Page 0 holds the status line and page 1 the controls, as the visible column shows: "s----"
    // goes with 0, and the strings starting with "-ccp" go with 1. In the rows for page 1 the
    // status text is still Initializing, since their modes leave it alone.
    QTest::newRow("0 idle") << QList<int>{0} << 1 << "Initializing" << false << "-ccp-"
                            << "TOCXM";
    QTest::newRow("1 scanning") << QList<int>{0, 1} << 0 << "Scanning frequency ..." << false << "s----"
                                << "TOCXM";
    QTest::newRow("2 searching") << QList<int>{2} << 0 << "Searching for a base..." << false << "s----"
                                 << "TOCXM";
    QTest::newRow("3 connecting") << QList<int>{2, 3} << 0 << "Base found. Connecting..." << false << "s----"
                                  << "TOCXM";
    QTest::newRow("4 polling") << QList<int>{0, 4} << 1 << "Initializing" << true << "-ccpP"
                               << "T-C--";
    QTest::newRow("5 stopped") << QList<int>{0, 4, 5} << 1 << "Initializing" << false << "-ccp-"
                               << "--C--";
    QTest::newRow("6 roll call") << QList<int>{0, 6} << 0 << "Roll call" << false << "s----"
                                 << "TOC--";
    QTest::newRow("7 frequency alert") << QList<int>{0, 7} << 1 << "Initializing" << false << "-ccp-"
                                       << "-----";
    QTest::newRow("8 closing") << QList<int>{0, 8} << 0 << "Closing ..." << false << "s----"
                               << "TOCXM";
    QTest::newRow("9 self-paced set-up") << QList<int>{0, 9} << 1 << "Initializing" << false << "-ccp-"
                                         << "-OCXM";
    // Mode 5 has left just the chart button enabled, so this row shows that going back to 0
    // enables the other four again.
    QTest::newRow("0 after a question") << QList<int>{0, 4, 5, 0} << 1 << "Initializing" << false << "-ccp-"
                                        << "TOCXM";
    // An unknown mode lays out the toolbar like 0, but layoutMode() still returns the 42 that was
    // set.
    QTest::newRow("other values as 0") << QList<int>{0, 4, 5, 42} << 1 << "Initializing" << false << "-ccp-"
                                       << "TOCXM";
}

void TestBallotixLite::layoutModes()
{
    QFETCH(QList<int>, modes);
    QFETCH(int, page);
    QFETCH(QString, status);
    QFETCH(bool, polling);
    QFETCH(QString, visible);
    QFETCH(QString, enabled);

    ToolbarRig rig;
    BallotixLite &toolbar = *rig.toolbar;
    rig.timer.start();
    for (int mode : modes)
        toolbar.setWidgetLayout(mode);

    QCOMPARE(toolbar.layoutMode(), modes.last());
    QCOMPARE(toolbar.currentPage(), page);
    QCOMPARE(toolbar.statusWidget()->statusText(), status);
    QCOMPARE(toolbar.property("polling").toBool(), polling);

    // Each letter is the part's state; a dash means hidden or disabled.
    QWidget *shown[] = {toolbar.statusWidget(), toolbar.voteControl(), toolbar.controlPage(),
                        toolbar.controlPage(), toolbar.pollingStack()};
    QString actualVisible;
    const QString letters = QStringLiteral("sccpP");
    // The control page fills two places, 2 and 3, with c and p. With the vote control in place 1,
    // an idle toolbar gives "-ccp-", and polling adds the P of the polling stack.
    for (int i = 0; i < 5; ++i)
        actualVisible += shown[i]->isVisibleTo(&toolbar) ? letters[i] : QLatin1Char('-');
    // The control page is listed once; its vote control only counts inside it.
    actualVisible[1] = toolbar.voteControl()->isVisibleTo(&toolbar) ? QLatin1Char('c') : QLatin1Char('-');
    QCOMPARE(actualVisible, visible);

    VoteControlWidget *control = toolbar.voteControl();
    QWidget *buttons[] = {control->triggerButton(), control->optionButton(), control->chartButton(),
                          toolbar.getLeftBar()->closeButton(), toolbar.getLeftBar()->minimizeButton()};
    QString actualEnabled;
    const QString marks = QStringLiteral("TOCXM");
    for (int i = 0; i < 5; ++i)
        actualEnabled += buttons[i]->isEnabled() ? marks[i] : QLatin1Char('-');
    QCOMPARE(actualEnabled, enabled);
    if (polling || modes.last() == 0)
        QCOMPARE(control->triggerButton()->isChecked(), polling);
    if (polling)
        QCOMPARE(toolbar.pollingStack()->currentIndex(), 0);
    if (modes.last() == 8)
        QCOMPARE(toolbar.rememberedPosition(), QPoint(0, 0));
}

void TestBallotixLite::foldingAndUnfolding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("controlsShown");
    QTest::addColumn<bool>("counterShown");
    QTest::newRow("idle folds to the strip") << 0 << false << false;
    QTest::newRow("polling unfolds the controls") << 4 << true << true;
    QTest::newRow("back to idle folds again") << 0 << false << false;
}

// Starts from a folded idle toolbar, applies the mode and then unfolds. Polling has to bring the
// controls out although the toolbar is folded, and idle has to put them away again.
void TestBallotixLite::foldingAndUnfolding()
{
    QFETCH(int, mode);
    QFETCH(bool, controlsShown);
    QFETCH(bool, counterShown);

    ToolbarRig rig;
    BallotixLite &toolbar = *rig.toolbar;
    rig.timer.start();
    toolbar.setWidgetLayout(0);
    toolbar.setProperty("minimized", true);
    QVERIFY(toolbar.getLeftBar()->minimizeButton()->isChecked());
    // The third row has the same mode as the first and is told apart by its name: it passes
    // through polling first. If the row is renamed, this step is skipped and the row merely
    // repeats the first.
    if (mode == 0 && QTest::currentDataTag() == QLatin1String("back to idle folds again"))
        toolbar.setWidgetLayout(4);
    toolbar.setWidgetLayout(mode);
    QCOMPARE(toolbar.voteControl()->isVisibleTo(&toolbar), controlsShown);
    QCOMPARE(toolbar.controlPage()->isVisibleTo(&toolbar), controlsShown);
    QCOMPARE(toolbar.pollingStack()->isVisibleTo(&toolbar), counterShown);
    QVERIFY(!toolbar.statusWidget()->isVisibleTo(&toolbar));

    // Unfolding shows the controls of the mode again.
    toolbar.setProperty("minimized", false);
    QVERIFY(!toolbar.getLeftBar()->minimizeButton()->isChecked());
    QVERIFY(toolbar.voteControl()->isVisibleTo(&toolbar));
    QVERIFY(toolbar.controlPage()->isVisibleTo(&toolbar));
    // Unfolding must not bring in the vote counter on its own: it still depends on the mode, shown
    // for 4 and hidden for 0.
    QCOMPARE(toolbar.pollingStack()->isVisibleTo(&toolbar), counterShown);
}

void TestBallotixLite::queuedVotesShowTheTallysCount_data()
{
    QTest::addColumn<int>("remotes");
    QTest::addColumn<int>("votesEach");
    QTest::addColumn<bool>("session");
    QTest::addColumn<QString>("shown");
    // The label text is padded to four characters: 7 has three spaces before it, 12 has two.
    // Repeated votes of one remote count once, so three votes from one remote show 1.
    QTest::newRow("seven remotes") << 7 << 1 << true << "   7";
    QTest::newRow("one remote three times") << 1 << 3 << true << "   1";
    QTest::newRow("twelve remotes twice") << 12 << 2 << true << "  12";
    // The count comes with the vote: the stack is not asked again.
    QTest::newRow("session gone before delivery") << 3 << 1 << false << "   3";
}

void TestBallotixLite::queuedVotesShowTheTallysCount()
{
    QFETCH(int, remotes);
    QFETCH(int, votesEach);
    QFETCH(bool, session);
    QFETCH(QString, shown);

    ToolbarRig rig;
    rig.timer.start();
    rig.toolbar->setWidgetLayout(4);
    VoteSession voteSession(1, IVoteConstants::MC, false, false, 1, &rig.voteEvents,
                            rig.folder.settings.get(), &rig.stack);
    voteSession.setVoteStatus(IVoteSessionMutators::Running);
    rig.stack.current = &voteSession;
    QSignalSpy received(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal);

    // Votes arrive on an engine thread, as from the base station.
    std::thread engine([&] {
        // Remote 7 gets the ID 00000007, and the answer changes with the round: A, B, C. With
        // three rounds the one remote has changed its answer twice but still stands for one vote.
        for (int round = 0; round < votesEach; ++round)
            for (int remote = 1; remote <= remotes; ++remote)
                voteSession.addVote(makeVote(QStringLiteral("%1").arg(remote, 8, 10, QLatin1Char('0')),
                                             QString(QLatin1Char('A' + round % 5)), IVoteConstants::MC,
                                             true));
    });
    // The join makes sure that all votes were added before the session may be taken from the
    // stack, so the last row tests late delivery and not a session lost during voting.
    engine.join();
    // Nothing is delivered before the GUI thread runs its events.
    if (!session)
        rig.stack.current = nullptr;
    // Each vote gives one signal, repeats included: 12 remotes with 2 votes each are 24 signals,
    // although the label ends at 12. The label is awaited separately, as its update may come after
    // the signal was counted.
    QTRY_COMPARE(received.count(), remotes * votesEach);
    QLabel *counter = rig.toolbar->pollingVoteState()->voteCountLabel();
    QTRY_COMPARE(counter->text(), shown);
    if (session)
        QCOMPARE(counter->text().trimmed().toInt(), voteSession.getTotalAnswers()->getTotalVotes());
    // voteSession is declared after the rig and therefore destroyed before it. The stack holds a
    // plain pointer to it, which must not outlive the session while the toolbar is still there.
    rig.stack.current = nullptr;
}

// Two rules are tabled side by side. A position is judged by the window's top-left corner alone,
// while a geometry is kept when part of the window lies on a screen. What is rejected goes to a
// default point, 200 right of the desktop's left edge and 100 down.
void TestBallotixLite::screenPlacement_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("position"); // validatePosition of the top-left
    QTest::addColumn<QPoint>("geometry"); // validateGeometry of the window

    const QRect one(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const QRect left(-1280, 200, 1280, 1024);
    const QList<QRect> single{one};
    const QList<QRect> pair{one, right};

    QTest::newRow("on the screen") << single << QRect(500, 300, 214, 48) << QPoint(500, 300)
                                   << QPoint(500, 300);
    QTest::newRow("(0, 5) is used") << single << QRect(0, 5, 214, 48) << QPoint(0, 5) << QPoint(0, 5);
    // A screen 1920 wide has its last column at 1919, so x = 1920 is already off it.
    QTest::newRow("just past the right edge")
        << single << QRect(1920, 300, 214, 48) << QPoint(200, 100) << QPoint(200, 100);
    // The corner at -100 is off the screen, but the window reaches to x = 113 (-100 + 214 - 1), so
    // the geometry rule leaves it in place.
    QTest::newRow("left edge off, right edge on")
        << single << QRect(-100, 300, 214, 48) << QPoint(200, 100) << QPoint(-100, 300);
    QTest::newRow("top off, bottom on")
        << single << QRect(300, -20, 214, 48) << QPoint(200, 100) << QPoint(300, -20);
    QTest::newRow("off every screen")
        << single << QRect(5000, 5000, 214, 48) << QPoint(200, 100) << QPoint(200, 100);
    QTest::newRow("on the second screen")
        << pair << QRect(2500, 900, 214, 48) << QPoint(2500, 900) << QPoint(2500, 900);
    // Inside the two screens' bounding box, but below the shorter one.
    QTest::newRow("in the gap below a smaller screen")
        << pair << QRect(2500, 1040, 214, 30) << QPoint(200, 100) << QPoint(200, 100);
    QTest::newRow("second screen removed")
        << single << QRect(2500, 900, 214, 48) << QPoint(200, 100) << QPoint(200, 100);
    QTest::newRow("partly onto the second screen")
        << pair << QRect(1800, 500, 214, 48) << QPoint(1800, 500) << QPoint(1800, 500);
    // A screen left of the primary one moves the desktop's left edge, and
    // (left + 200, 100) lies above that screen: the primary's corner then.
    QTest::newRow("screen on the left, offset down")
        << QList<QRect>{one, left} << QRect(9000, 0, 214, 48) << QPoint(200, 100) << QPoint(200, 100);
    // The desktop's left edge is -1280, so the default is -1280 + 200 = -1080, and y = 100 lies on
    // that screen.
    QTest::newRow("screen on the left, level")
        << QList<QRect>{one, QRect(-1280, 0, 1280, 1024)} << QRect(9000, 0, 214, 48) << QPoint(-1080, 100)
        << QPoint(-1080, 100);
}

void TestBallotixLite::screenPlacement()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, window);
    QFETCH(QPoint, position);
    QFETCH(QPoint, geometry);

    int x = window.x(), y = window.y();
    const bool changed = ScreenPlacement::validatePosition(x, y, screens);
    QCOMPARE(QPoint(x, y), position);
    QCOMPARE(changed, position != window.topLeft());
    x = window.x();
    y = window.y();
    ScreenPlacement::validateGeometry(x, y, window.width(), window.height(), screens);
    QCOMPARE(QPoint(x, y), geometry);
}

// The points outside are computed from the real primary screen, so those rows fit whatever its
// size is. The pair (0, 0) counts as never saved, yet (0, 5) is a real position: a single zero
// coordinate is not enough.
void TestBallotixLite::restoringThePosition_data()
{
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QPoint>("restored"); // relative to the primary screen; (-1, -1) = the default
    const QRect screen = primaryGeometry();
    QTest::newRow("never saved") << QPoint(0, 0) << QPoint(-1, -1);
    QTest::newRow("(0, 5)") << QPoint(0, 5) << QPoint(0, 5);
    QTest::newRow("inside") << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("just outside the right edge")
        << QPoint(screen.x() + screen.width(), 200) << QPoint(-1, -1);
    QTest::newRow("below the bottom") << QPoint(100, screen.y() + screen.height() + 10) << QPoint(-1, -1);
}

void TestBallotixLite::restoringThePosition()
{
    QFETCH(QPoint, saved);
    QFETCH(QPoint, restored);

    ToolbarRig rig;
    rig.folder.settings->setCommandBarLeft(saved.x());
    rig.folder.settings->setCommandBarTop(saved.y());
    rig.toolbar->restorePosition();
    const QPoint expected = restored == QPoint(-1, -1) ? BallotixLite::defaultPosition() : restored;
    QCOMPARE(rig.toolbar->pos(), expected);
    QCOMPARE(rig.toolbar->rememberedPosition(), expected);

    // Saved as it stands, and found there again.
    rig.toolbar->move(expected + QPoint(15, 25));
    rig.toolbar->savePosition();
    QCOMPARE(rig.folder.settings->getCommandBarLeft(), expected.x() + 15);
    QCOMPARE(rig.folder.settings->getCommandBarTop(), expected.y() + 25);
    // Moved away first, so that the comparison holds only if restorePosition() puts the toolbar
    // back itself.
    rig.toolbar->move(0, 0);
    rig.toolbar->restorePosition();
    QCOMPARE(rig.toolbar->pos(), expected + QPoint(15, 25));

    rig.toolbar->resetLocationSlot();
    QCOMPARE(rig.toolbar->pos(), BallotixLite::defaultPosition());
    QCOMPARE(rig.folder.settings->getCommandBarLeft(), BallotixLite::defaultPosition().x());
}

// A shift the toolbar makes itself is temporary: rememberedPosition() keeps the earlier place
// while pos() moves, and going back to idle restores it.
void TestBallotixLite::pollingNearTheRightEdgeShiftsAndReturns()
{
    ToolbarRig rig;
    BallotixLite &toolbar = *rig.toolbar;
    rig.timer.start();
    toolbar.setWidgetLayout(0);
    toolbar.show();
    const QRect screen = primaryGeometry();
    // Leaves 10 pixels to the right of the idle toolbar: with a screen 1920 wide at the origin and
    // a toolbar of 214, x is 1696.
    const QPoint nearEdge(screen.x() + screen.width() - toolbar.width() - 10, 300);
    toolbar.move(nearEdge);
    QTRY_COMPARE(toolbar.pos(), nearEdge);

    toolbar.setWidgetLayout(4);
    // The polling page makes the window wider; the queued shift follows.
    QTRY_COMPARE(toolbar.frameGeometry().right(), screen.x() + screen.width() - 1);
    QVERIFY(toolbar.pos().x() < nearEdge.x());
    QCOMPARE(toolbar.rememberedPosition(), nearEdge);

    toolbar.setWidgetLayout(5);
    toolbar.setWidgetLayout(0);
    QTRY_COMPARE(toolbar.pos(), nearEdge);
    toolbar.hide();
}

void TestBallotixLite::aChangeInScreensGoesToTheDefaultPosition()
{
    ToolbarRig rig;
    rig.toolbar->move(primaryGeometry().topLeft() + QPoint(640, 480));
    rig.toolbar->desktopDisplayScreenCountChanged(QGuiApplication::screens().size());
    QCOMPARE(rig.toolbar->pos(), BallotixLite::defaultPosition());
    QCOMPARE(rig.toolbar->rememberedPosition(), BallotixLite::defaultPosition());
    // The relative name is looked up in the rig's working folder. The text sought names another
    // method than the one called above, so a change to that wording breaks this test.
    QFile errorLog(QStringLiteral("errorlog.txt"));
    QVERIFY(errorLog.open(QIODevice::ReadOnly));
    QVERIFY(errorLog.readAll().contains("BallotixLite::desktopDisplayResolutionChanged(): x="));
}

void TestBallotixLite::demographicsAutoAdvance_data()
{
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("seconds");
    // The time is minutes and seconds: 1 * 60 + 15 = 75.
    QTest::newRow("on, 01:15") << "TRUE"
                               << "01:15" << 75;
    QTest::newRow("on in lower case") << "true"
                                      << "01:15" << 75;
    // The padding is taken off by StoredDemographics, which trims each value it returns, so the
    // toolbar receives "True" and "00:30"; what this row asks of the toolbar is the mixed case.
    QTest::newRow("on in mixed case, padded") << " True "
                                              << " 00:30 " << 30;
    QTest::newRow("off") << "FALSE"
                         << "01:15" << 0;
    // Null strings keep the keys out of the store, so the toolbar gets empty values and the
    // seconds are 0.
    QTest::newRow("nothing stored") << QString() << QString() << 0;
    QTest::newRow("bare seconds") << "TRUE"
                                  << "90" << 90;
    // A time that cannot be read or is negative gives 0, the same as switched off.
    QTest::newRow("unreadable") << "TRUE"
                                << "ab:cd" << 0;
    QTest::newRow("negative") << "TRUE"
                              << "-1:00" << 0;
}

void TestBallotixLite::demographicsAutoAdvance()
{
    QFETCH(QString, enable);
    QFETCH(QString, timer);
    QFETCH(int, seconds);

    ToolbarRig rig;
    rig.demographics.select(3);
    if (!enable.isNull())
        rig.demographics.stored.insert(QStringLiteral("EnableAutoAdvance"), enable);
    if (!timer.isNull())
        rig.demographics.stored.insert(QStringLiteral("AutoAdvanceTimer"), timer);
    QSignalSpy loaded(rig.toolbar.get(), &BallotixLite::demographicsQuestionsLoaded);
    rig.toolbar->loadDemographicsQuestions();
    QCOMPARE(rig.toolbar->autoAdvanceSeconds(), seconds);
    QCOMPARE(rig.toolbar->getDemographicsQuestions().size(), 3);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().first().value<QList<DemographicsQuestion>>().size(), 3);
}

void TestBallotixLite::oneDemographicQuestionFromTheMenu()
{
    ToolbarRig rig;
    rig.demographics.select(3);
    rig.toolbar->loadDemographicsQuestions();
    QSignalSpy startStop(rig.actions.actions[0], &QAction::triggered);
    QAction *second = rig.actions.demographicsQuestionGroup->actions().at(1);
    second->trigger();
    QCOMPARE(startStop.count(), 1);

    DemographicsQuestion question;
    bool runAll = true;
    int count = 0;
    QCOMPARE(rig.toolbar->getCurrentDemographicsQuestion(question, runAll, count), 2);
    QCOMPARE(question.title, QStringLiteral("Question 2"));
    QVERIFY(!runAll);
    QCOMPARE(count, 3);
    // A single question polls with the course's Timer setting.
    QCOMPARE(rig.timer.getInitialDuration(), 60);

    rig.toolbar->setDemographicsParameters(true, 2);
    QVERIFY(rig.parameters.isDemographics());
    QCOMPARE(rig.parameters.getDemographicsIndex(), 2);

    // Reloaded shorter: the index stays, nothing is copied.
    rig.demographics.select(1);
    // Index 2 lies beyond the single question now loaded: the method still returns 2 and sets
    // count to 1, but leaves the question as it was passed in.
    rig.toolbar->loadDemographicsQuestions();
    DemographicsQuestion untouched;
    QCOMPARE(rig.toolbar->getCurrentDemographicsQuestion(untouched, runAll, count), 2);
    QVERIFY(untouched.title.isEmpty());
    QCOMPARE(count, 1);
}

// Plays the part of the stopped state after each question, so the run can be followed without a
// Controller or a state machine. Two questions move on with nextDemographicsQuestion(), and after
// the third the test ends the run itself.
void TestBallotixLite::runOfAllDemographicQuestions()
{
    ToolbarRig rig;
    rig.demographics.select(3);
    rig.demographics.stored.insert(QStringLiteral("EnableAutoAdvance"), QStringLiteral("tRuE"));
    rig.demographics.stored.insert(QStringLiteral("AutoAdvanceTimer"), QStringLiteral("01:15"));
    rig.toolbar->loadDemographicsQuestions();
    QSignalSpy startStop(rig.actions.actions[0], &QAction::triggered);
    // trigger() does nothing on a disabled action, and a new ActionList has 22 disabled.
    rig.actions.actions[22]->setEnabled(true);
    rig.actions.actions[22]->trigger();
    QCOMPARE(startStop.count(), 1);

    // Each question runs 75 s, then the stopped state moves the run on, as
    // it does after every question; after the last, the Timer setting is back.
    QStringList polled;
    // Ends at the third pass, where index 3 is no longer below count 3. The bound of 10 keeps a
    // run that never advances from looping for ever; the list of titles then fails its comparison.
    for (int guard = 0; guard < 10; ++guard) {
        DemographicsQuestion question;
        bool runAll = false;
        int count = 0;
        const int index = rig.toolbar->getCurrentDemographicsQuestion(question, runAll, count);
        QVERIFY(runAll);
        QCOMPARE(rig.timer.getInitialDuration(), 75);
        rig.timer.start();
        QCOMPARE(rig.timer.getMode(), int(VoteTimer::Countdown));
        rig.timer.stop();
        polled << question.title;
        if (index < count) {
            rig.toolbar->nextDemographicsQuestion();
            continue;
        }
        rig.toolbar->demographicsRun()->setIndex(0);
        rig.toolbar->demographicsRun()->setDone(true);
        rig.toolbar->restoreTimer();
        break;
    }
    QCOMPARE(polled, (QStringList{"Question 1", "Question 2", "Question 3"}));
    QCOMPARE(rig.timer.getInitialDuration(), 60);
    DemographicsQuestion none;
    bool runAll = false;
    int count = 0;
    QCOMPARE(rig.toolbar->getCurrentDemographicsQuestion(none, runAll, count), 0);

    // Without automatic advance the run counts up and is stopped by hand.
    rig.demographics.stored.insert(QStringLiteral("EnableAutoAdvance"), QStringLiteral("FALSE"));
    rig.toolbar->loadDemographicsQuestions();
    rig.toolbar->startAllDemographicsPolling();
    // The stored 01:15 is still there, so the 0 seconds come from the switch alone.
    QCOMPARE(rig.timer.getInitialDuration(), 0);
    QCOMPARE(rig.timer.getMode(), int(VoteTimer::CountUp));
}

void TestBallotixLite::propertiesRepolishTheBackground_data()
{
    QTest::addColumn<bool>("normal");
    QTest::newRow("normal") << true;
    QTest::newRow("small") << false;
}

// Compares drawn colours, since a changed property alone does not restyle a widget: Qt evaluates
// the property selectors of a style sheet again when the widget is repolished.
void TestBallotixLite::propertiesRepolishTheBackground()
{
    QFETCH(bool, normal);
    ToolbarRig rig(normal);
    BallotixLite &toolbar = *rig.toolbar;
    rig.timer.start();
    toolbar.setWidgetLayout(0);
    toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    // A point of the left strip, where the backgrounds differ in colour.
    const QPoint strip(4, toolbar.height() / 2);
    const QColor idle = backgroundAt(toolbar, strip);
    QVERIFY(idle.alpha() > 0);

    toolbar.setWidgetLayout(4);
    QVERIFY(toolbar.property("polling").toBool());
    const QColor polling = backgroundAt(toolbar, strip);
    // Polling is told by colour: it must differ from idle and be more green than red, which leaves
    // the exact shade to the style sheet.
    QVERIFY2(polling != idle, qPrintable(polling.name()));
    QVERIFY(polling.green() > polling.red());

    toolbar.setWidgetLayout(5);
    toolbar.setWidgetLayout(0);
    QCOMPARE(backgroundAt(toolbar, strip), idle);

    // Folded: only the strip is drawn, transparent beyond it.
    toolbar.setProperty("minimized", true);
    // The window may shrink to the strip only after events have run, so its width is awaited; the
    // strip is 40 wide in the normal size and 30 in the small one.
    QTRY_COMPARE(toolbar.width(), toolbar.getLeftBar()->width());
    const QImage folded = toolbar.grab().toImage();
    QVERIFY(folded.pixelColor(strip).alpha() > 0);

    // The start/stop button shows the stop face while polling.
    toolbar.setProperty("minimized", false);
    QToolButton *trigger = toolbar.voteControl()->triggerButton();
    const QImage start = trigger->grab().toImage();
    toolbar.setWidgetLayout(4);
    QVERIFY(trigger->grab().toImage() != start);
    toolbar.setWidgetLayout(5);
    toolbar.setWidgetLayout(0);
    QCOMPARE(trigger->grab().toImage(), start);
    toolbar.setProperty("minimized", true);

    // The minimize button shows the maximize face while checked.
    QToolButton *button = toolbar.getLeftBar()->minimizeButton();
    const QImage maximize = button->grab().toImage();
    toolbar.setProperty("minimized", false);
    QVERIFY(button->grab().toImage() != maximize);
    toolbar.hide();
}

void TestBallotixLite::styleFollowsTheSizeSetting()
{
    ToolbarRig rig(false);
    BallotixLite &toolbar = *rig.toolbar;
    QCOMPARE(toolbar.styleSheetText(), rig.style.getMiniToolbarStyleSheet());
    QCOMPARE(toolbar.getLeftBar()->size(), QSize(30, 36));
    rig.folder.settings->setCommandBarSize(true);
    // The setting is written before the signal is emitted, since the toolbar takes on the new size
    // in response to the signal.
    emit rig.folder.settings->settingsUpdatedSignal(false, true);
    QCOMPARE(toolbar.styleSheetText(), rig.style.getToolbarStyleSheet());
    QCOMPARE(toolbar.getLeftBar()->size(), QSize(40, 48));
    QCOMPARE(toolbar.voteControl()->size(), QSize(174, 48));

    QToolButton *chart = toolbar.voteControl()->chartButton();
    const QImage resultsChart = chart->grab().toImage();
    toolbar.switchSppNormalStyle();
    QCOMPARE(toolbar.styleSheetText(), rig.style.getSppToolbarStyleSheet());
    // Self-paced polling shows the progress table on the chart button.
    QVERIFY(chart->grab().toImage() != resultsChart);
    toolbar.switchNoneSppNormalStyle();
    QCOMPARE(toolbar.styleSheetText(), rig.style.getToolbarStyleSheet());
    // Size and self-paced mode are two separate choices: the small sheet is set first, and then
    // the self-paced variant and the way back are checked within that size.
    toolbar.switchSmallStyle();
    toolbar.switchSppSmallStyle();
    QCOMPARE(toolbar.styleSheetText(), rig.style.getSppMiniToolbarStyleSheet());
    toolbar.switchNoneSppSmallStyle();
    QCOMPARE(toolbar.styleSheetText(), rig.style.getMiniToolbarStyleSheet());
    QCOMPARE(toolbar.pollingVoteState()->size(), QSize(140, 36));
}

void TestBallotixLite::escapeDoesNotClose()
{
    ToolbarRig rig;
    rig.toolbar->setWidgetLayout(0);
    rig.toolbar->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.toolbar.get()));
    // QDialog rejects and hides itself on Escape by default, so both the signal and the visibility
    // are checked.
    QSignalSpy rejected(rig.toolbar.get(), &QDialog::rejected);
    QTest::keyClick(rig.toolbar.get(), Qt::Key_Escape);
    QVERIFY(rig.toolbar->isVisible());
    QCOMPARE(rejected.count(), 0);
    rig.toolbar->hide();
}

// Unlike the shift made at the screen edge, a drag by the user changes the remembered position, so
// idle does not bring back the place from before polling.
void TestBallotixLite::aDragDuringPollingIsWhereItReturns()
{
    ToolbarRig rig;
    BallotixLite &toolbar = *rig.toolbar;
    rig.timer.start();
    toolbar.setWidgetLayout(0);
    const QPoint start = primaryGeometry().topLeft() + QPoint(300, 300);
    toolbar.move(start);
    toolbar.setWidgetLayout(4);

    // Press, move with the button held, release: the toolbar follows.
    const QPoint grip(10, 10);
    // The local point stays at the grip while the global one changes, as when the window follows
    // the mouse. sendEvent() delivers at once, so the position can be checked right after.
    auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, grip, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&toolbar, &event);
    };
    send(QEvent::MouseButtonPress, start + grip, Qt::LeftButton);
    // With a primary screen at the origin the toolbar starts at (300, 300): the press is at (310,
    // 310), the move at (430, 390), and minus the grip the toolbar stands at (420, 380).
    send(QEvent::MouseMove, start + grip + QPoint(120, 80), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + grip + QPoint(120, 80), Qt::NoButton);
    const QPoint dragged = start + QPoint(120, 80);
    QCOMPARE(toolbar.pos(), dragged);
    QCOMPARE(toolbar.rememberedPosition(), dragged);
    // A move without a button held does not drag.
    send(QEvent::MouseMove, start, Qt::NoButton);
    QCOMPARE(toolbar.pos(), dragged);

    toolbar.setWidgetLayout(5);
    toolbar.setWidgetLayout(0);
    QCOMPARE(toolbar.pos(), dragged);
}

QTEST_MAIN(TestBallotixLite)
#include "tst_ballotixlite.moc"
