/*
 * Exercises small GUI helpers in isolation: the button Escape presses in a message box, the text
 * form of a UTC offset, a spin box limited to 1..8, a menu that refuses focus and a settings file
 * on disk. QtTest feeds each row of a slot ending in _data to the slot of the same name without
 * that suffix. The Escape rule is installed once and holds for the whole run, while the widgets
 * are built afresh inside each test. The settings path is also process-wide, so it stays changed
 * after the test that sets it.
 */
#include "core/modalbox.h"
#include "shell/startwindow/appsettings.h"
#include "shell/widgets/menunofocus.h"
#include "shell/widgets/offsetfromutc.h"
#include "shell/widgets/spinboxwithvalidator.h"
#include "support/logcapture.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

class TestSmallWidgets : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this slot before all the others, so the rule is in place by the time the first
    // box is shown.
    void initTestCase() { ModalBox::installEscapeRule(); }

    // Escape in a message box of the program: the button it clicks (empty:
    // none, the box stays open) for the sets of buttons the program uses.
    // Buttons are "text:role", the default marked with "*".
    void escapeAnswersEveryBox_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("escapeButton");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("OK beside an action: OK")
            << QStringList{"OK:accept", "*Import Roster:action"} << QString() << "OK";
        QTest::newRow("retry or discard: retry")
            << QStringList{"*Retry:accept", "Discard:destructive"} << QString() << "Retry";
        QTest::newRow("lone OK") << QStringList{"*OK:accept"} << QString() << "OK";
        // Qt itself takes a sole reject button as the answer to Escape, and failing that a sole no
        // button. These rows check that the installed rule leaves such choices alone.
        QTest::newRow("Qt's own: the reject button")
            << QStringList{"*Delete:accept", "Cancel:reject"} << QString() << "Cancel";
        QTest::newRow("Qt's own: the no button") << QStringList{"*Yes:yes", "No:no"} << QString() << "No";
        QTest::newRow("Qt's own: the action's Cancel")
            << QStringList{"*Gradebook Settings:action", "Cancel:reject"} << QString() << "Cancel";
        QTest::newRow("named escape button kept")
            << QStringList{"*Ignore:reject", "Change Frequencies:accept"} << "Ignore"
            << "Ignore";
        // Two accept buttons leave no single harmless answer, so the empty last value makes the
        // test expect no click and a box that is still open.
        QTest::newRow("two accept buttons: none")
            << QStringList{"*Save:accept", "Save As:accept"} << QString() << QString();
    }
    void escapeAnswersEveryBox()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, escapeButton);
        QFETCH(QString, clicked);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"),
                        QMessageBox::NoButton);
        const QMap<QString, QMessageBox::ButtonRole> roles{
            {"accept", QMessageBox::AcceptRole}, {"reject", QMessageBox::RejectRole},
            {"action", QMessageBox::ActionRole}, {"destructive", QMessageBox::DestructiveRole},
            {"yes", QMessageBox::YesRole},       {"no", QMessageBox::NoRole}};
        QPushButton *defaultButton = nullptr;
        // The spec is copied because the marker is cut off it: "*Retry:accept" becomes
        // "Retry:accept", which splits into the text "Retry" and the role word "accept".
        for (QString spec : buttons) {
            const bool isDefault = spec.startsWith(QLatin1Char('*'));
            spec.remove(0, isDefault ? 1 : 0);
            // A role word absent from the map yields value 0, which is AcceptRole, so a new word
            // in the table needs an entry in the map too.
            QPushButton *button = box.addButton(spec.section(QLatin1Char(':'), 0, 0),
                                                roles.value(spec.section(QLatin1Char(':'), 1)));
            if (isDefault)
                defaultButton = button;
            if (button->text() == escapeButton)
                box.setEscapeButton(button);
        }
        box.setDefaultButton(defaultButton);
        QString answered;
        connect(&box, &QMessageBox::buttonClicked, this,
                [&answered](QAbstractButton *button) { answered = button->text(); });
        // Qt picks its own escape button while the box is being shown, so the rule is queried only
        // after that. show() does not block, unlike exec(), which lets the test go on and press
        // the key.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Asked before the key press, while the box is still open. A null result counts as the
        // empty text of the table.
        QAbstractButton *rule = ModalBox::escapeAnswer(&box);
        QCOMPARE(rule ? rule->text() : QString(), clicked);
        QTest::keyClick(&box, Qt::Key_Escape);
        QCOMPARE(answered, clicked);
        QCOMPARE(box.isVisible(), clicked.isEmpty());
        QCOMPARE(box.defaultButton(), defaultButton);
    }

    void offsetFromUtc_data()
    {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << 0 << "+00:00";
        QTest::newRow("5:30 east") << (5 * 3600 + 30 * 60) << "+05:30";
        QTest::newRow("8 west") << (-8 * 3600) << "-08:00";
        // This is -13500 seconds. The sign belongs to the whole offset, so hours and minutes must
        // come from its absolute value; rounding down would give hour -4.
        QTest::newRow("3:45 west") << -(3 * 3600 + 45 * 60) << "-03:45";
        QTest::newRow("seconds dropped") << (9 * 3600 + 59) << "+09:00";
        QTest::newRow("14 east") << (14 * 3600) << "+14:00";
    }

    void offsetFromUtc()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(QString, text);
        // The offset is part of the moment itself, so the result does not depend on the time zone
        // of the machine.
        const QDateTime moment(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::OffsetFromUTC, offsetSeconds);
        QCOMPARE(OffsetFromUtc::getHourMinuteStringOfOffsetFromUtc(moment), text);
    }

    // Without an argument the text depends on where the test runs, so only its shape can be
    // checked: a sign, two digits, a colon, two digits.
    void offsetFromUtcNow()
    {
        const QString now = OffsetFromUtc::getHourMinuteStringOfOffsetFromUtc();
        QVERIFY2(QRegularExpression(QStringLiteral("^[+-]\\d\\d:\\d\\d$")).match(now).hasMatch(),
                 qPrintable(now));
    }

    void spinBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("state");
        // Invalid, unlike Intermediate, makes the spin box refuse the keystroke; no number from 1
        // to 8 starts with 0.
        QTest::newRow("0 into empty") << "0" << 1 << int(QValidator::Invalid);
        QTest::newRow("plus sign") << "+3" << 2 << int(QValidator::Invalid);
        QTest::newRow("trailing blank") << "3 " << 2 << int(QValidator::Invalid);
        QTest::newRow("7") << "7" << 1 << int(QValidator::Acceptable);
        QTest::newRow("9 above the range") << "9" << 1 << int(QValidator::Invalid);
    }

    void spinBox()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, state);
        SpinBoxWithValidator box;
        box.setRange(1, 8);
        // validate() takes both arguments by reference, so they have to be modifiable variables.
        QCOMPARE(int(box.validate(text, pos)), state);
    }

    void spinBoxTyping()
    {
        SpinBoxWithValidator box;
        box.setRange(1, 8);
        box.show();
        auto *edit = box.findChild<QLineEdit *>();
        QVERIFY(edit);
        // The range has already raised the initial value to 1, and typed digits would be added to
        // that text.
        edit->clear();
        QTest::keyClicks(&box, QStringLiteral("0"));
        QVERIFY(edit->text().isEmpty());
        // The plus sign and the blank are refused one by one, and only the 7 gets through.
        QTest::keyClicks(&box, QStringLiteral("+ 7"));
        QCOMPARE(edit->text(), QStringLiteral("7"));
        QCOMPARE(box.value(), 7);
    }

    void menuAdjustsOnce()
    {
        LogCapture log;
        MenuNoFocus menu;
        menu.addAction(QStringLiteral("one"));
        QVERIFY(!menu.isStyleAdjusted());
        for (int i = 0; i < 3; ++i) {
            menu.popup(QPoint(10, 10));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            QVERIFY(menu.isStyleAdjusted());
            // The flag is read from the native window, which exists only once the menu has been
            // shown.
            QVERIFY(menu.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
            QVERIFY(menu.testAttribute(Qt::WA_ShowWithoutActivating));
            menu.hide();
        }
        // Three showings must leave a single log entry, so the adjustment is not repeated on each
        // popup.
        QCOMPARE(log.count({QStringLiteral("non-activating"), QStringLiteral("MenuNoFocus")}), 1);
    }

    void appSettingsFile()
    {
        QTemporaryDir home;
        // Affects only settings objects created afterwards, so it has to come before the first
        // one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        {
            AppSettings settings(QStringLiteral("orvelle"), QStringLiteral("ballotix"));
            settings.setValue(QStringLiteral("lastCourseUsed"), QStringLiteral("Chem"));
            // Forces the write now, so that status() reports on it.
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
            QCOMPARE(QDir::cleanPath(settings.fileName()),
                     QDir::cleanPath(home.filePath("orvelle/ballotix.conf")));
        }
        AppSettings again(QStringLiteral("orvelle"), QStringLiteral("ballotix"));
        QCOMPARE(again.value(QStringLiteral("lastCourseUsed")).toString(), QStringLiteral("Chem"));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output must be included after it.
QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
