/*
 * Drives the toolbar's three parts, the vote control, the vote state display and the left strip,
 * without a window test's need for a real screen. Each test builds a fresh ToolbarRig, calls the
 * widgets or the rig's event sources, and then checks both what the widgets show and what reached
 * the rig's parameters, actions or timer. Some commands travel through queued connections, so
 * those tests must let events run before they compare. Most other checks follow directly on the
 * call.
 */
#include "polling/toolbar/leftbar.h"
#include "polling/toolbar/pollingvotestatewidget.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "toolbarfixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Keeps the menu's order, so comparing the result checks the sequence of the entries as well as
// their presence.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

class TestToolbarWidgets : public QObject
{
    Q_OBJECT
private slots:
    void questionTypeMenu_data();
    void questionTypeMenu();
    void arrowsWalkTheTypes_data();
    void arrowsWalkTheTypes();
    void nothingChangesTheTypeWhilePolling();
    void anonymousPollingShowsTheMarker();
    void selfPacedNameOnTheTrigger();
    void languageChangeGoesBackToMultipleChoice();
    void buttonsTriggerTheirActionsOnce();
    void voteCount_data();
    void voteCount();
    void timeButtonsFollowTheTimerMode_data();
    void timeButtonsFollowTheTimerMode();
    void leftBarFoldsAndLocks();
};

void TestToolbarWidgets::questionTypeMenu_data()
{
    QTest::addColumn<bool>("mcOnly");
    QTest::addColumn<bool>("longAnswer");
    QTest::addColumn<QStringList>("menu");
    // Modes pair with the menu entries by position: 102 is Multiple Choice, 103 Numeric, 104 Short
    // Answer and 107 Long Answer. The numbers have a gap, so a mode cannot be worked out by adding
    // the menu index to 102.
    QTest::addColumn<QList<int>>("modes");

    const QStringList three{"Multiple Choice", "Numeric", "Short Answer"};
    // The long answer entry carries a line break in its own text, unlike "Short Answer", which has
    // a space in the menu and a line break on the trigger button.
    QTest::newRow("long answer on") << false << true << (QStringList(three) << "Long\nAnswer")
                                    << QList<int>{102, 103, 104, 107};
    QTest::newRow("long answer off") << false << false << three << QList<int>{102, 103, 104};
    // The restriction does not shorten the menu or the list of modes; it shows in the trigger
    // button having no menu attached.
    QTest::newRow("multiple choice only")
        << true << true << (QStringList(three) << "Long\nAnswer") << QList<int>{102, 103, 104, 107};
}

void TestToolbarWidgets::questionTypeMenu()
{
    QFETCH(bool, mcOnly);
    QFETCH(bool, longAnswer);
    QFETCH(QStringList, menu);
    QFETCH(QList<int>, modes);

    ToolbarRig rig(true, mcOnly);
    VoteControlWidget *control = rig.toolbar->voteControl();
    // Until the toolbar is first shown, long answer is selectable but not listed.
    QCOMPARE(menuTexts(control->typeMenu()), (QStringList{"Multiple Choice", "Numeric", "Short Answer"}));
    control->setLongAnswerPolling(longAnswer);
    control->setLongAnswerPolling(longAnswer); // twice: still listed once
    QCOMPARE(menuTexts(control->typeMenu()), menu);
    QCOMPARE(control->selectableModes(), modes);
    QCOMPARE(control->triggerButton()->menu(), mcOnly ? nullptr : control->typeMenu());
    QCOMPARE(control->triggerButton()->text(), QStringLiteral("Multiple\nChoice"));
    QCOMPARE(int(control->getMode()), 102);
    QCOMPARE(rig.parameters.getQuestionType(), 102);

    // Entry 2 is Short Answer, so the mode becomes 104. This holds for the multiple choice only
    // row too, as modeSelected() is called directly and not through the button's menu.
    control->modeSelected(control->typeMenu()->actions().at(2));
    QCOMPARE(int(control->getMode()), 104);
    QCOMPARE(rig.parameters.getQuestionType(), 104);
    QCOMPARE(control->triggerButton()->text(), QStringLiteral("Short\nAnswer"));

    // The options button opens the action list's toolbar menu.
    QCOMPARE(control->optionButton()->menu(), rig.actions.toolbarMenu);
}

// Each walk starts at 102. With long answer off, RRR goes 103, 104 and back to 102; with it on,
// the third step reaches 107 instead. RRL goes 103, 104, 103.
void TestToolbarWidgets::arrowsWalkTheTypes_data()
{
    QTest::addColumn<bool>("longAnswer");
    QTest::addColumn<QString>("keys"); // L and R in order
    QTest::addColumn<int>("mode");

    QTest::newRow("left from the first wraps to the last") << false << "L" << 104;
    QTest::newRow("left wraps to long answer when on") << true << "L" << 107;
    QTest::newRow("right from the last wraps to the first") << false << "RRR" << 102;
    QTest::newRow("right through long answer") << true << "RRR" << 107;
    QTest::newRow("right then left") << false << "RRL" << 103;
}

void TestToolbarWidgets::arrowsWalkTheTypes()
{
    QFETCH(bool, longAnswer);
    QFETCH(QString, keys);
    QFETCH(int, mode);

    ToolbarRig rig;
    VoteControlWidget *control = rig.toolbar->voteControl();
    control->setLongAnswerPolling(longAnswer);
    // The instructor remote's arrows come queued through the base bridge.
    for (QChar key : keys) {
        if (key == QLatin1Char('L'))
            rig.baseEvents.instructorRemoteCommandLeft();
        else
            rig.baseEvents.instructorRemoteCommandRight();
    }
    // Every queued key is handled before the check: a walk that ends where
    // it began must not pass before it was made.
    QCoreApplication::sendPostedEvents();
    // Retries while events run, so that the mode may still settle after the posted events were
    // sent.
    QTRY_COMPARE(int(control->getMode()), mode);
    QCOMPARE(rig.parameters.getQuestionType(), mode);
    // The check mark in the menu must move with the mode even though the arrows, not the menu,
    // changed it.
    QAction *checked = nullptr;
    for (QAction *action : control->typeMenu()->actions())
        if (action->isChecked())
            checked = action;
    // With long answer off, mode 107 would have no listed entry to find. The trigger text is the
    // entry's text with spaces turned into line breaks, so "Short Answer" becomes "Short\nAnswer"
    // and "Long\nAnswer" stays as it is.
    if (mode != 107 || longAnswer)
        QVERIFY(checked && control->triggerButton()->text() == QString(checked->text()).replace(' ', '\n'));
}

void TestToolbarWidgets::nothingChangesTheTypeWhilePolling()
{
    {
        ToolbarRig rig;
        VoteControlWidget *control = rig.toolbar->voteControl();
        // Starting a vote takes the menu off the trigger, and until setPolling(false) both the
        // arrow and a direct selection must leave the mode at 102.
        control->refreshUiOnStartVotes(false);
        QCOMPARE(control->triggerButton()->menu(), nullptr);
        control->rightArrowClicked();
        control->modeSelected(control->typeMenu()->actions().at(1));
        QCOMPARE(int(control->getMode()), 102);
        control->setPolling(false);
        // One step from 102 gives 103, which also shows that the arrow press and the selection
        // made during polling were dropped and not kept for later.
        control->rightArrowClicked();
        QCOMPARE(int(control->getMode()), 103);
    }
    {
        ToolbarRig rig(true, true);
        VoteControlWidget *control = rig.toolbar->voteControl();
        control->rightArrowClicked();
        control->leftArrowClicked();
        QCOMPARE(int(control->getMode()), 102);
        // Preparing the window for a vote must not give the trigger its menu back when only
        // multiple choice is allowed.
        control->refreshWindowForVote();
        QCOMPARE(control->triggerButton()->menu(), nullptr);
    }
}

void TestToolbarWidgets::anonymousPollingShowsTheMarker()
{
    ToolbarRig rig;
    VoteControlWidget *control = rig.toolbar->voteControl();
    QAction *anonymous = rig.actions.actions[3];
    // isVisibleTo() tells whether the label would show if the control did, so the toolbar need not
    // be on the screen; isVisible() would be false for a hidden parent.
    QVERIFY(!control->anonymousLabel()->isVisibleTo(control));
    // No events run between this call and the checks, so the label and the parameters must both
    // change before setChecked() returns.
    anonymous->setChecked(true);
    QVERIFY(control->anonymousLabel()->isVisibleTo(control));
    QCOMPARE(control->anonymousLabel()->text(), QStringLiteral("AP mode"));
    QVERIFY(rig.parameters.isAnonymous());
    anonymous->setChecked(false);
    QVERIFY(!control->anonymousLabel()->isVisibleTo(control));
    QVERIFY(!rig.parameters.isAnonymous());
}

void TestToolbarWidgets::selfPacedNameOnTheTrigger()
{
    ToolbarRig rig;
    VoteControlWidget *control = rig.toolbar->voteControl();
    // While the setup is awaited the trigger already bears the self-paced name but is disabled.
    // Once the vote starts with true as the argument, it is enabled and checked under the same
    // name.
    control->refreshUiOnWaitingSppSetup();
    QCOMPARE(control->triggerButton()->text(), QStringLiteral("Self-Paced\nPolling"));
    QVERIFY(!control->triggerButton()->isEnabled());
    control->setPolling(false);
    control->refreshUiOnStartVotes(true);
    QCOMPARE(control->triggerButton()->text(), QStringLiteral("Self-Paced\nPolling"));
    QVERIFY(control->triggerButton()->isEnabled());
    QVERIFY(control->triggerButton()->isChecked());
}

void TestToolbarWidgets::languageChangeGoesBackToMultipleChoice()
{
    ToolbarRig rig;
    VoteControlWidget *control = rig.toolbar->voteControl();
    // Numeric and anonymous are set first so that both differ from their defaults; otherwise the
    // resets checked below could not be seen.
    control->modeSelected(control->typeMenu()->actions().at(1));
    rig.actions.actions[3]->setChecked(true);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once and to this widget alone, so the result can be checked without
    // running the event loop.
    QApplication::sendEvent(control, &change);
    QCOMPARE(int(control->getMode()), 102);
    QCOMPARE(rig.parameters.getQuestionType(), 102);
    QVERIFY(!rig.parameters.isAnonymous());
    QCOMPARE(control->triggerButton()->text(), QStringLiteral("Multiple\nChoice"));
}

void TestToolbarWidgets::buttonsTriggerTheirActionsOnce()
{
    ToolbarRig rig;
    VoteControlWidget *control = rig.toolbar->voteControl();
    PollingVoteStateWidget *counter = rig.toolbar->pollingVoteState();
    // The time buttons are enabled only for a running vote, and click() on a disabled button does
    // nothing, so the vote state must be started before the clicks.
    rig.timer.start();
    counter->refreshUiOnStartVotes(false);

    struct Case
    {
        QToolButton *button;
        // Index into the rig's action list. The loop also uses it to tell the two groups apart: 12
        // and above belong to the left strip.
        int action;
    };
    const QList<Case> cases = {{control->triggerButton(), 0},
                               {control->chartButton(), 2},
                               {counter->addButton(), 7},
                               {counter->subtractButton(), 8},
                               {rig.toolbar->getLeftBar()->minimizeButton(), 12},
                               {rig.toolbar->getLeftBar()->closeButton(), 17}};
    for (const Case &c : cases) {
        // The spy must exist before the click, since a directly connected action fires inside
        // click() and would be missed.
        QSignalSpy triggered(rig.actions.actions[c.action], &QAction::triggered);
        c.button->click();
        // The polling controls reach their actions queued, the strip directly.
        if (c.action >= 12)
            QCOMPARE(triggered.count(), 1);
        else
            QVERIFY2(triggered.count() == 1 || triggered.wait(5000), qPrintable(QString::number(c.action)));
        // A second pass over the events gives a doubled queued connection the chance to fire, so
        // that the count below would become 2.
        QCoreApplication::processEvents();
        QCOMPARE(triggered.count(), 1);
    }
}

// Counts are padded with spaces on the left to four characters, so 123 gets one space and 9999
// none. A longer number such as 10000 is shown in full and not cut to the width.
void TestToolbarWidgets::voteCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << 0 << "   0";
    QTest::newRow("5") << 5 << "   5";
    QTest::newRow("7") << 7 << "   7";
    QTest::newRow("123") << 123 << " 123";
    QTest::newRow("9999") << 9999 << "9999";
    QTest::newRow("10000 whole") << 10000 << "10000";
}

void TestToolbarWidgets::voteCount()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    ToolbarRig rig;
    rig.toolbar->pollingVoteState()->setVoteCount(count);
    QCOMPARE(rig.toolbar->pollingVoteState()->voteCountLabel()->text(), shown);
}

void TestToolbarWidgets::timeButtonsFollowTheTimerMode_data()
{
    // Seconds for the countdown: 90 shows as 01:30. Zero selects counting up, which starts at
    // 00:00 and hides the buttons that add or take away time.
    QTest::addColumn<int>("timerSetting");
    QTest::addColumn<bool>("buttonsShown");
    QTest::addColumn<QString>("text");
    QTest::newRow("countdown") << 90 << true << "01:30";
    QTest::newRow("count up") << 0 << false << "00:00";
}

void TestToolbarWidgets::timeButtonsFollowTheTimerMode()
{
    QFETCH(int, timerSetting);
    QFETCH(bool, buttonsShown);
    QFETCH(QString, text);

    ToolbarRig rig;
    // The setting is stored before retrieveSettings() and start(), so that the run begins with
    // this row's value.
    rig.folder.settings->setTimer(unsigned(timerSetting));
    // A frozen clock: the texts must not depend on how fast a loaded machine runs.
    rig.timer.setClock([] { return qint64(1000); });
    rig.timer.retrieveSettings();
    rig.timer.start();
    PollingVoteStateWidget *counter = rig.toolbar->pollingVoteState();
    counter->refreshUiOnStartVotes(false);
    QCOMPARE(counter->addButton()->isVisibleTo(counter), buttonsShown);
    QCOMPARE(counter->subtractButton()->isVisibleTo(counter), buttonsShown);
    // Checked in both modes: counting up hides the button but does not disable it. Visibility
    // follows the timer mode, while being enabled follows the running vote.
    QVERIFY(counter->addButton()->isEnabled());
    QCOMPARE(counter->timeLabel()->text(), text);
    QVERIFY(counter->isRefreshing());
    // The display follows the timer while it runs.
    if (buttonsShown) {
        // With the clock frozen at 90 seconds left, adding 40 gives 130, shown as 02:10.
        // refreshLcd() is called by hand so that the test need not wait for the next periodic
        // refresh.
        rig.timer.add(40);
        counter->refreshLcd();
        QCOMPARE(counter->timeLabel()->text(), QStringLiteral("02:10"));
    }
    // Stopping must lock both time buttons and end the periodic refresh, whichever mode the timer
    // was in.
    counter->refreshUiOnStopVotes();
    QVERIFY(!counter->addButton()->isEnabled());
    QVERIFY(!counter->subtractButton()->isEnabled());
    QVERIFY(!counter->isRefreshing());
}

void TestToolbarWidgets::leftBarFoldsAndLocks()
{
    ToolbarRig rig;
    LeftBar *bar = rig.toolbar->getLeftBar();
    // The tooltip names what the next click would do, not the present state: a folded bar offers
    // to maximize.
    bar->setMinimized(true);
    QVERIFY(bar->minimizeButton()->isChecked());
    QCOMPARE(bar->minimizeButton()->toolTip(), QStringLiteral("Maximize toolbar"));
    bar->setMinimized(false);
    QVERIFY(!bar->minimizeButton()->isChecked());
    QCOMPARE(bar->minimizeButton()->toolTip(), QStringLiteral("Minimize toolbar"));
    QCOMPARE(bar->closeButton()->toolTip(), QStringLiteral("Close toolbar"));
    // During polling the toolbar can be neither folded nor closed from the strip; both buttons
    // must come back when polling ends.
    bar->setPolling(true);
    QVERIFY(!bar->minimizeButton()->isEnabled());
    QVERIFY(!bar->closeButton()->isEnabled());
    bar->setPolling(false);
    QVERIFY(bar->minimizeButton()->isEnabled());
    QVERIFY(bar->closeButton()->isEnabled());
}

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestToolbarWidgets)
#include "tst_toolbarwidgets.moc"
