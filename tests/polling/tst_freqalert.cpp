/*
 * Tests the base frequency alert by itself and within the run of a question. The countdown, the
 * Close button, the title bar and Escape all end in the signal messageReceived, and the alert
 * stays visible then, because hiding it is left to the state that shows it. The tests of the
 * window alone drive FreqAlertMessage with settings from a temporary folder. The others take a
 * QuestionRunRig through start(), openClassSession() and the first toolbar action, in that order,
 * and follow the states with signal spies.
 */
#include "polling/questionrunrig.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

class TestFreqAlert : public QObject
{
    Q_OBJECT
private slots:
    void countdownTicksDownAndCloses();
    void noCountdownStaysUntilClosed();
    void titleBarCloseIsLikeClose();
    void escapeIsLikeClose_data();
    void escapeIsLikeClose();
    void showsTheCurrentFrequencies();
    void languageChangeShowsThePlaceholders();
    void alertStateBySetting_data();
    void alertStateBySetting();
    void alertBeforeLaterQuestionsOnlyWhenTicked();
    void noAlertWithoutStationOrForSelfPaced();
    void closingMovesOnAfterTheScreenSettles();
    void formAsDesigned();
    void screenshots();
};

// Calls the timer's slot by hand instead of waiting, so five seconds of countdown pass at once.
// The timer is only checked for being active at an interval of 1000 ms.
void TestFreqAlert::countdownTicksDownAndCloses()
{
    PollingTestFolder folder;
    FreqAlertMessage alert(folder.settings.get());
    QSignalSpy received(&alert, &FreqAlertMessage::messageReceived);
    alert.startCountdown(5);
    QVERIFY(alert.countdownTimer()->isActive());
    QCOMPARE(alert.countdownTimer()->interval(), 1000);
    QVERIFY(!alert.timeLabel()->isHidden());
    QStringList labels{alert.timeLabel()->text()};
    for (int tick = 0; tick < 5; ++tick) {
        alert.cb();
        // The label is collected only while the alert is still open. The start gives 5 and the
        // first four ticks give 4 to 1; the fifth tick sends the message and adds no label, which
        // makes five texts in all.
        if (received.isEmpty())
            labels << alert.timeLabel()->text();
    }
    QCOMPARE(labels, (QStringList{"Auto-closes in 5.", "Auto-closes in 4.", "Auto-closes in 3.",
                                  "Auto-closes in 2.", "Auto-closes in 1."}));
    QCOMPARE(received.count(), 1);
    QVERIFY(!alert.countdownTimer()->isActive());
}

// A countdown of 0 means none: the label is hidden and the timer stays off, so the alert waits for
// its Close button.
void TestFreqAlert::noCountdownStaysUntilClosed()
{
    PollingTestFolder folder;
    FreqAlertMessage alert(folder.settings.get());
    QSignalSpy received(&alert, &FreqAlertMessage::messageReceived);
    alert.startCountdown(0);
    alert.showWindow();
    QVERIFY(alert.getShownBeforeTakingScreenshot());
    QVERIFY(alert.timeLabel()->isHidden());
    QVERIFY(!alert.countdownTimer()->isActive());
    alert.closeButton()->click();
    QCOMPARE(received.count(), 1);
    // The state hides it, not the alert itself.
    QVERIFY(alert.isVisible());
}

void TestFreqAlert::titleBarCloseIsLikeClose()
{
    PollingTestFolder folder;
    FreqAlertMessage alert(folder.settings.get());
    alert.startCountdown(15);
    alert.showWindow();
    QSignalSpy received(&alert, &FreqAlertMessage::messageReceived);
    // close() returns false when the widget refuses the close event. The alert turns the event
    // into its message and stops the countdown, so a later tick cannot report the end a second
    // time.
    QVERIFY(!alert.close());
    QCOMPARE(received.count(), 1);
    QVERIFY(alert.isVisible());
    QVERIFY(!alert.countdownTimer()->isActive());
}

void TestFreqAlert::escapeIsLikeClose_data()
{
    // The column holds object names, by which the test finds the child widget that gets the keys.
    QTest::addColumn<QString>("focus");
    QTest::newRow("Close button") << QStringLiteral("close");
    QTest::newRow("check box") << QStringLiteral("nextQ");
}

// Escape where the keyboard is in the alert closes it as Close does; a
// letter leaves it.
void TestFreqAlert::escapeIsLikeClose()
{
    QFETCH(QString, focus);
    PollingTestFolder folder;
    FreqAlertMessage alert(folder.settings.get());
    alert.startCountdown(15);
    alert.showWindow();
    QSignalSpy received(&alert, &FreqAlertMessage::messageReceived);
    QWidget *target = alert.findChild<QWidget *>(focus);
    QVERIFY(target);
    // The letter comes first to show that not just any key ends the alert; only after it has left
    // the count at 0 is Escape sent to the same widget.
    QTest::keyClick(target, Qt::Key_A);
    QCOMPARE(received.count(), 0);
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(received.count(), 1);
    QVERIFY(!alert.countdownTimer()->isActive());
}

// The text is made anew at each showWindow(), so frequencies changed while the alert is hidden
// appear at the next show. They may be stored in either case and are shown in capitals: 'a' and
// 'd' give "AD", 'C' and 'b' give "CB".
void TestFreqAlert::showsTheCurrentFrequencies()
{
    PollingTestFolder folder;
    folder.settings->setFrequency1('a');
    folder.settings->setFrequency2('d');
    FreqAlertMessage alert(folder.settings.get());
    alert.showWindow();
    QString text = alert.mainText()->toPlainText();
    QVERIFY2(text.contains("AD"), qPrintable(text));
    QVERIFY2(text.contains("2. Press A, then D."), qPrintable(text));
    alert.hideWindow();
    folder.settings->setFrequency1('C');
    folder.settings->setFrequency2('b');
    alert.showWindow();
    text = alert.mainText()->toPlainText();
    QVERIFY2(text.contains("CB") && text.contains("2. Press C, then B."), qPrintable(text));
    QCOMPARE(alert.windowTitle(), QString("Base Frequency"));
    QCOMPARE(alert.nextBox()->text(), QString("Warn again on next question"));
}

// A language change puts the form's raw texts back, so the placeholders and the label's "timer"
// are what stands in the window right after it, even though showWindow() had filled them in.
void TestFreqAlert::languageChangeShowsThePlaceholders()
{
    PollingTestFolder folder;
    FreqAlertMessage alert(folder.settings.get());
    alert.showWindow();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&alert, &change);
    const QString text = alert.mainText()->toPlainText();
    QVERIFY2(text.contains("%1") && text.contains("%2") && text.contains("%3"), qPrintable(text));
    QCOMPARE(alert.timeLabel()->text(), QString("timer"));
}

// The setting is a choice and not a number of seconds: 0 stays until closed, 1 to 3 count down
// from 30, 15 and 5, and 4 shows no alert. An empty countdown text stands for no running timer.
void TestFreqAlert::alertStateBySetting_data()
{
    QTest::addColumn<unsigned>("setting");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("countdown");
    QTest::newRow("until closed") << 0u << true << QString();
    QTest::newRow("30 s") << 1u << true << QString("Auto-closes in 30.");
    QTest::newRow("15 s") << 2u << true << QString("Auto-closes in 15.");
    QTest::newRow("5 s") << 3u << true << QString("Auto-closes in 5.");
    QTest::newRow("never") << 4u << false << QString();
}

// The first question of a class session, with the station connected.
void TestFreqAlert::alertStateBySetting()
{
    QFETCH(unsigned, setting);
    QFETCH(bool, shown);
    QFETCH(QString, countdown);
    QuestionRunRig rig;
    rig.settings->setFreqAlert(setting);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    // Ticked on purpose before the question starts, so that the check further down proves the
    // alert clears the box for a session's first question.
    rig.alert->nextBox()->setChecked(true);
    // The spy has to exist before the action is triggered, or an entry into polling during the
    // trigger would be missed.
    QSignalSpy polling(rig.polling, &QState::entered);
    rig.actions.actions[0]->trigger();
    if (!shown) {
        // wait() reacts only to a signal that comes after it is called, so an entry already
        // counted has to be accepted first. The same pair of conditions is used wherever polling
        // may start at once.
        QVERIFY(polling.count() > 0 || polling.wait(5000));
        QVERIFY(!rig.alert->isVisible());
        return;
    }
    QTRY_VERIFY(rig.frequencyAlert->active());
    QVERIFY(rig.alert->isVisible());
    QCOMPARE(rig.toolbar->layoutMode(), 7);
    // Unticked before the first question of the session.
    QVERIFY(!rig.alert->getShowOnNext());
    QCOMPARE(rig.alert->countdownTimer()->isActive(), !countdown.isEmpty());
    if (!countdown.isEmpty())
        QCOMPARE(rig.alert->timeLabel()->text(), countdown);
    // Gives queued events and transitions their chance to run; polling must still not have begun,
    // as the question waits for the alert to be closed.
    QCoreApplication::processEvents();
    QVERIFY(polling.isEmpty());
    rig.alert->closeButton()->click();
    QVERIFY(!rig.alert->isVisible());
    QVERIFY(polling.wait(5000));
    // The start-of-question picture would show the alert: none is taken at
    // once, the stored screen follows later.
    QVERIFY(!QFileInfo::exists(rig.imagesPath("L2403141005_Q1.jpg")));
    // Closing has to clear this flag as well, or the question would still count as one whose
    // picture shows the alert.
    QVERIFY(!rig.alert->getShownBeforeTakingScreenshot());
}

// Runs three questions in one session. The first shows the alert by itself, the second does not
// since the box is unticked, and the third does because it was ticked in between.
void TestFreqAlert::alertBeforeLaterQuestionsOnlyWhenTicked()
{
    QuestionRunRig rig;
    rig.settings->setFreqAlert(0);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    // A failed check inside the lambda returns from the lambda only. The failure is recorded, but
    // the test goes on with its next question.
    auto runQuestion = [&rig](bool expectAlert) {
        QSignalSpy polling(rig.polling, &QState::entered);
        rig.actions.actions[0]->trigger();
        if (expectAlert) {
            QTRY_VERIFY(rig.alert->isVisible());
            rig.alert->closeButton()->click();
        }
        QVERIFY(polling.count() > 0 || polling.wait(5000));
        // The same action starts and stops a question and is disabled for a while after the start,
        // so the stop waits until it is enabled again.
        QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
        // Made only now, so that it counts the return to idle after the stop and nothing earlier.
        QSignalSpy idle(rig.idle, &QState::entered);
        rig.actions.actions[0]->trigger();
        QVERIFY(idle.wait(10000));
    };
    runQuestion(true);
    runQuestion(false);
    rig.alert->nextBox()->setChecked(true);
    runQuestion(true);
    // Closing the alert leaves the tick in place: only the first question of a session clears it.
    QVERIFY(rig.alert->getShowOnNext());
}

void TestFreqAlert::noAlertWithoutStationOrForSelfPaced()
{
    QuestionRunRig rig;
    rig.settings->setFreqAlert(0);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    // With setting 0 the first question of a session would bring up the alert, so this question
    // type is what keeps it away and lets polling begin directly.
    rig.parameters->questionType = IVoteConstants::AN_QUIZ;
    QSignalSpy polling(rig.polling, &QState::entered);
    rig.actions.actions[0]->trigger();
    QVERIFY(polling.count() > 0 || polling.wait(5000));
    QVERIFY(!rig.alert->isVisible());
}

// Setting 3 counts down from 5, so five calls of cb() reach the end. Hiding the alert and leaving
// the state are separate steps: the alert is gone at once, while the transition needs the event
// loop and comes later.
void TestFreqAlert::closingMovesOnAfterTheScreenSettles()
{
    QuestionRunRig rig;
    rig.settings->setFreqAlert(3);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    rig.actions.actions[0]->trigger();
    QTRY_VERIFY(rig.alert->isVisible());
    QSignalSpy transition(rig.frequencyAlert, &StateFrequencyAlert::transition);
    // The countdown's end, as its last tick gives it.
    for (int tick = 0; tick < 5; ++tick)
        rig.alert->cb();
    QVERIFY(!rig.alert->isVisible());
    // The event loop runs while the screen settles; the move follows.
    QVERIFY(transition.isEmpty());
    QVERIFY(transition.wait(5000));
    // The state machine handles the transition signal in its own time, so polling is awaited and
    // not expected at once.
    QTRY_VERIFY(rig.polling->active());
}

// Shown, the alert has its designed form with the frequencies saved last.
void TestFreqAlert::formAsDesigned()
{
    PollingTestFolder folder;
    folder.settings->setFrequency1('a');
    folder.settings->setFrequency2('b');
    FreqAlertMessage alert(folder.settings.get());
    QCOMPARE(alert.windowTitle(), QString("Base Frequency"));
    // Settings saved before the first show are those it shows.
    folder.settings->setFrequency1('c');
    folder.settings->setFrequency2('d');
    // Announces the new frequencies while the window has not been shown yet; the first show must
    // then use C and D, not the A and B it was constructed with.
    folder.settings->emitSettingsUpdated(false, true);

    // Direct children only, so that inner widgets such as the text view's viewport do not add to
    // the four.
    QCOMPARE(alert.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 4);
    alert.showWindow();
    // The frame and final position are reliable only once the window is on the screen, and the
    // geometry checks below depend on them.
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    const QString text = alert.mainText()->toPlainText();
    QVERIFY2(text.contains("CD") && text.contains("2. Press C, then D."), qPrintable(text));
    QCOMPARE(alert.nextBox()->text(), QString("Warn again on next question"));
    QCOMPARE(alert.closeButton()->text(), QString("Close"));
    QVERIFY(alert.closeButton()->isDefault());
    QVERIFY(!alert.nextBox()->isChecked());
    QVERIFY(alert.timeLabel()->isHidden());
    QCOMPARE(alert.mainText()->font().pointSize(), 15);
    QCOMPARE(alert.closeButton()->font().pointSize(), 8);
    QCOMPARE(alert.timeLabel()->font().pointSize(), 8);
    // Fixed at its measured size, centred on the screen with that size.
    QCOMPARE(alert.minimumSize(), alert.maximumSize());
    QCOMPARE(alert.size(), alert.minimumSize());
    // Centred on the screen, room kept for the frame a window manager adds.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.contains(alert.frameGeometry()));
    const QPoint offCentre = alert.frameGeometry().center() - area.center();
    // The tolerance is 16 pixels across and 32 down, since the frame may be thicker at the top
    // than at the sides. On failure the measured offset is printed.
    QVERIFY2(qAbs(offCentre.x()) <= 16 && qAbs(offCentre.y()) <= 32,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    // The box still reaches the alert.
    alert.nextBox()->setChecked(true);
    QVERIFY(alert.getShowOnNext());
}

// Saves pictures of both forms for people to look at; the test itself checks only that they could
// be written.
void TestFreqAlert::screenshots()
{
    PollingTestFolder folder;
    folder.settings->setFrequency1('A');
    folder.settings->setFrequency2('D');
    FreqAlertMessage alert(folder.settings.get());
    alert.startCountdown(15);
    alert.showWindow();
    // Beside the test program unless the suite names another folder.
    const QString out =
        qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath()) +
        "/freqalert-screenshots";
    QDir().mkpath(out);
    QVERIFY(alert.grab().save(out + "/alert-countdown.png"));
    // The same open window is used again with its countdown taken away, which gives the second
    // form without showing the alert anew.
    alert.startCountdown(0);
    QVERIFY(alert.grab().save(out + "/alert-no-countdown.png"));
}

QTEST_MAIN(TestFreqAlert)
#include "tst_freqalert.moc"
