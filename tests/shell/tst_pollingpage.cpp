/*
 * Works the polling page of the settings dialog the way a user would and compares the result with
 * the stored settings. A test builds its own SettingsRig, stores a starting value, opens the
 * dialog, finds widgets by object name, then saves or cancels and reads both the settings object
 * and the written configuration text. The starting value must be stored before
 * displaySettingsWindow(), because that call fills the widgets. A timer of 0 seconds means
 * counting up throughout.
 */
#include "settingsfixture.h"
#include "shell/settings/pollingpage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

class TestPollingPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Text is minutes and seconds: 90 s is 1 x 60 + 30, shown as 01:30.
    void storedTimerIsShown_data()
    {
        QTest::addColumn<unsigned>("seconds");
        QTest::addColumn<bool>("countDown");
        QTest::addColumn<QString>("text");
        QTest::newRow("90 s") << 90u << true << "01:30";
        QTest::newRow("5 s") << 5u << true << "00:05";
        // Minutes are not folded into hours, and a stored value may exceed the list's last entry
        // of 04:00.
        QTest::newRow("6000 s") << 6000u << true << "100:00";
        // With no count-down stored, the disabled box shows 00:30 instead of 00:00.
        QTest::newRow("count up") << 0u << false << "00:30";
    }
    void storedTimerIsShown()
    {
        QFETCH(unsigned, seconds);
        QFETCH(bool, countDown);
        QFETCH(QString, text);
        SettingsRig rig;
        rig.settings->setTimer(seconds);
        rig.dialog->displaySettingsWindow();
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("countDown"))->isChecked(), countDown);
        QCOMPARE(rig.find<QRadioButton>(QStringLiteral("countUp"))->isChecked(), !countDown);
        auto *combo = rig.find<QComboBox>(QStringLiteral("timerComboBox"));
        QCOMPARE(combo->isEnabled(), countDown);
        QCOMPARE(combo->currentText(), text);
        // Sixteen steps of 15 seconds: the first is 00:15 and the last 16 x 15 = 240 s, or 04:00.
        QCOMPARE(combo->count(), 16);
        QCOMPARE(combo->itemText(0), QStringLiteral("00:15"));
        QCOMPARE(combo->itemText(15), QStringLiteral("04:00"));
    }

    // The same dialog object is opened twice, so the second opening must read the settings again
    // and not keep the widgets of the first.
    void countDownSetElsewhereIsShown()
    {
        SettingsRig rig;
        rig.settings->setTimer(0);
        rig.dialog->displaySettingsWindow();
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("countUp"))->isChecked());
        rig.dialog->cancelClicked();
        // Roll call restores the count-down it had cleared.
        rig.settings->setTimer(45);
        rig.dialog->displaySettingsWindow();
        QVERIFY(rig.find<QRadioButton>(QStringLiteral("countDown"))->isChecked());
        QVERIFY(rig.find<QComboBox>(QStringLiteral("timerComboBox"))->isEnabled());
        QCOMPARE(rig.find<QComboBox>(QStringLiteral("timerComboBox"))->currentText(),
                 QStringLiteral("00:45"));
    }

    // The second column is what is left in the box when refused keys are dropped. It equals the
    // first where every key was accepted.
    void typedDuration_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("0:45") << "0:45"
                              << "0:45";
        QTest::newRow("00:15") << "00:15"
                               << "00:15";
        QTest::newRow("5:00") << "5:00"
                              << "5:00";
        QTest::newRow("10:30") << "10:30"
                               << "10:30";
        QTest::newRow("1:00") << "1:00"
                              << "1:00";
        QTest::newRow("99:59") << "99:59"
                               << "99:59";
        // The last 0 is refused. In these rows a minute part with a leading zero cannot end in
        // :00, while 1:00 and 5:00 can.
        QTest::newRow("00:00") << "00:00"
                               << "00:0";
        QTest::newRow("01:00") << "01:00"
                               << "01:0";
        QTest::newRow("05:00") << "05:00"
                               << "05:0";
        // Seconds stop at 59, so the 0 after the 6 is dropped.
        QTest::newRow("0:60") << "0:60"
                              << "0:6";
        QTest::newRow("letters") << "1a"
                                 << "1";
    }
    void typedDuration()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SettingsRig rig;
        rig.settings->setTimer(30);
        rig.dialog->displaySettingsWindow();
        QLineEdit *edit = rig.find<QComboBox>(QStringLiteral("timerComboBox"))->lineEdit();
        // The text is typed key by key because setText() would bypass the check on input.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    void savedDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("listItem"); // -1: typed text
        QTest::addColumn<unsigned>("seconds");
        QTest::addColumn<QString>("stored");
        // List positions count from 0, so item 3 is (3 + 1) x 15 = 60 s.
        QTest::newRow("list 01:00") << "" << 3 << 60u << "01:00";
        QTest::newRow("list 04:00") << "" << 15 << 240u << "04:00";
        // Zero would mean counting up, so a count-down of nothing is stored as one second.
        QTest::newRow("0:0") << "0:0" << -1 << 1u << "00:01";
        // A number without a colon is taken as minutes: 5 x 60 = 300 s.
        QTest::newRow("whole minutes") << "5" << -1 << 300u << "05:00";
        QTest::newRow("10:30") << "10:30" << -1 << 630u << "10:30";
        QTest::newRow("0:") << "0:" << -1 << 1u << "00:01";
    }
    void savedDuration()
    {
        QFETCH(QString, text);
        QFETCH(int, listItem);
        QFETCH(unsigned, seconds);
        QFETCH(QString, stored);
        SettingsRig rig;
        rig.settings->setTimer(30);
        rig.dialog->displaySettingsWindow();
        auto *combo = rig.find<QComboBox>(QStringLiteral("timerComboBox"));
        if (listItem >= 0) {
            combo->setCurrentIndex(listItem);
        } else {
            combo->lineEdit()->clear();
            QTest::keyClicks(combo->lineEdit(), text);
            // Makes sure no key was refused; otherwise the saved value would belong to a different
            // text.
            QCOMPARE(combo->currentText(), text);
        }
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getTimer(), seconds);
        QVERIFY(rig.config().contains("\"TimerMode\",\"Down\""));
        QVERIFY(rig.config().contains(QByteArray("\"Timer\",\"") + stored.toLatin1() + '"'));
    }

    // Starts from a count-down of 90 s, so the stored 0 can only come from the click and the save.
    void countUpStoresUp()
    {
        SettingsRig rig;
        rig.settings->setTimer(90);
        rig.dialog->displaySettingsWindow();
        rig.find<QRadioButton>(QStringLiteral("countUp"))->click();
        QVERIFY(!rig.find<QComboBox>(QStringLiteral("timerComboBox"))->isEnabled());
        rig.dialog->saveClicked();
        QCOMPARE(rig.settings->getTimer(), 0u);
        QVERIFY(rig.config().contains("\"TimerMode\",\"Up\""));
    }

    // Item 0 is Small and item 1 is Normal; the flag is the size expected after saving.
    void toolbarSizeRestylesAtOnce_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("normal");
        QTest::newRow("Small") << 0 << false;
        QTest::newRow("Normal") << 1 << true;
    }
    void toolbarSizeRestylesAtOnce()
    {
        QFETCH(int, item);
        QFETCH(bool, normal);
        SettingsRig rig;
        // Starts from the opposite size, in the setting and in the toolbar's style alike, so that
        // saving has a real change to make.
        rig.settings->setCommandBarSize(!normal);
        if (normal)
            rig.toolbar.toolbar->switchSmallStyle();
        else
            rig.toolbar.toolbar->switchNormalStyle();
        rig.dialog->displaySettingsWindow();
        auto *size = rig.find<QComboBox>(QStringLiteral("toolbar"));
        QCOMPARE(size->currentIndex(), normal ? 0 : 1);
        QCOMPARE(size->itemText(item), normal ? QStringLiteral("Normal") : QStringLiteral("Small"));
        size->setCurrentIndex(item);
        rig.dialog->saveClicked();
        const QString expected =
            normal ? rig.toolbar.style.getToolbarStyleSheet() : rig.toolbar.style.getMiniToolbarStyleSheet();
        // Two empty style sheets would compare equal and prove nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(rig.toolbar.toolbar->styleSheetText(), expected);
        QCOMPARE(rig.settings->getCommandBarSize(), normal);
        QVERIFY(rig.config().contains(normal ? QByteArray("\"CommandBarSize\",\"normal\"")
                                             : QByteArray("\"CommandBarSize\",\"small\"")));
    }

    // The reset button works at once, without Save, and Cancel does not take it back.
    void resetLocationActsAtOnceAndSurvivesCancel()
    {
        SettingsRig rig;
        BallotixLite *toolbar = rig.toolbar.toolbar.get();
        // Moves the toolbar away first, since a reset from the default position would show no
        // difference.
        toolbar->move(BallotixLite::defaultPosition() + QPoint(137, 91));
        rig.dialog->displaySettingsWindow();
        QSignalSpy reset(rig.settings, &BallotixSettings::resetLocationSignal);
        rig.find<QPushButton>(QStringLiteral("reset"))->click();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(toolbar->pos(), BallotixLite::defaultPosition());
        rig.dialog->cancelClicked();
        QCOMPARE(toolbar->pos(), BallotixLite::defaultPosition());
        QCOMPARE(rig.settings->getCommandBarLeft(), BallotixLite::defaultPosition().x());
    }
};

QTEST_MAIN(TestPollingPage)
#include "tst_pollingpage.moc"
