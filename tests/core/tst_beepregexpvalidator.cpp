/*
 * Exercises a validator that refuses unwanted key strokes and marks the line edit and its label in
 * red for a while. Most tests type into a real QLineEdit, which consults the validator as the text
 * changes, and then look at the style sheets and at the restore timer, found as a child of the
 * validator. The marks go when that timer fires or when cb() is called directly. The last tests
 * show that the validator also works without widgets and after its label was deleted.
 */
#include "core/beepregexpvalidator.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegExp>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The two expressions the General settings page builds.
QRegExp eightCharacterField()
{
    // escape() puts a backslash before + and ? but leaves hyphens alone, so 0-9, a-z and A-Z stay
    // ranges inside the brackets and the last hyphen stands for itself. The {0,8} accepts an empty
    // text and rules out a ninth character.
    return QRegExp(QStringLiteral("[") + QRegExp::escape(QStringLiteral("0-9a-zA-Z +=?_-")) +
                   QStringLiteral("]{0,8}"));
}

QRegExp courseNameField()
{
    // A negated set: the listed characters are the refused ones. Escaping keeps the ] in the list
    // from closing the set early. The + asks for at least one character, so an empty name is not
    // yet acceptable.
    return QRegExp(QStringLiteral("[^") + QRegExp::escape(QStringLiteral("%/!{.}@#=:+]^[()&'*$\"")) +
                   QStringLiteral("]+"));
}

// Style sheet of a marked edit; an unmarked one has an empty style sheet.
const QString red = QStringLiteral("border: 2px solid red");

} // namespace

class TestBeepRegExpValidator : public QObject
{
    Q_OBJECT
private slots:
    void keystrokes_data()
    {
        QTest::addColumn<bool>("courseName");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("marked");
        QTest::newRow("allowed characters") << false << ""
                                            << "ab +=?_-"
                                            << "ab +=?_-" << false;
        // The ninth key would give 123456789, which cannot even be the beginning of a match for
        // {0,8}, so the edit keeps its eight characters and is marked.
        QTest::newRow("ninth character refused") << false << "12345678"
                                                 << "9"
                                                 << "12345678" << true;
        QTest::newRow("refused character") << false << "ab"
                                           << "!"
                                           << "ab" << true;
        QTest::newRow("course name") << true << ""
                                     << "Biology 101"
                                     << "Biology 101" << false;
        QTest::newRow("slash in course name") << true << "Bio"
                                              << "/"
                                              << "Bio" << true;
        QTest::newRow("quote in course name") << true << "Bio"
                                              << "\""
                                              << "Bio" << true;
        QTest::newRow("dot in course name") << true << "Bio"
                                            << "."
                                            << "Bio" << true;
    }

    void keystrokes()
    {
        QFETCH(bool, courseName);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(bool, marked);
        QLineEdit edit;
        QLabel label;
        auto *validator = new BeepRegExpValidator(courseName ? courseNameField() : eightCharacterField(),
                                                  &edit, &label, courseName);
        // The starting text goes in before the validator is attached, so marks can come only from
        // the typed keys.
        edit.setText(before);
        edit.setValidator(validator);
        // Puts the cursor behind the text with nothing selected, so the keys are appended instead
        // of replacing something.
        edit.end(false);
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.styleSheet(), marked ? red : QString());
        // An unmarked label has an explicit black, not an empty style sheet: the validator sets
        // the colour on accepted input too.
        QCOMPARE(label.styleSheet(), marked ? QStringLiteral("color: red") : QStringLiteral("color: black"));
        auto *timer = validator->findChild<QTimer *>();
        QVERIFY(timer);
        QCOMPARE(timer->isActive(), marked);
    }

    // The state is exactly that of the plain regular-expression validator.
    void sameStateAsBase_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("acceptable") << "Lab 3";
        // The course name expression needs one character or more, so the empty text is unfinished
        // rather than wrong.
        QTest::newRow("intermediate (empty)") << "";
        QTest::newRow("invalid") << "Lab#3";
    }

    void sameStateAsBase()
    {
        QFETCH(QString, input);
        QLineEdit edit;
        BeepRegExpValidator validator(courseNameField(), &edit, nullptr, true);
        QRegExpValidator plain(courseNameField());
        // validate() takes text and position by reference and may change them, so each validator
        // gets its own copies.
        QString a = input, b = input;
        int pa = 0, pb = 0;
        QCOMPARE(validator.validate(a, pa), plain.validate(b, pb));
    }

    // The marks go when the 2 s restore timer fires, not before; asserted by
    // order (still red until its time-out, clear after it), not by the clock.
    void marksClearWhenTheRestoreTimerFires()
    {
        QLineEdit edit;
        QLabel label;
        auto *validator = new BeepRegExpValidator(eightCharacterField(), &edit, &label, false);
        edit.setValidator(validator);
        auto *timer = validator->findChild<QTimer *>();
        QVERIFY(timer);
        QSignalSpy fired(timer, &QTimer::timeout);
        // The edit takes "ok" and refuses the exclamation mark. The text left behind is
        // acceptable, so nothing keeps the marks once the timer has run out.
        QTest::keyClicks(&edit, QStringLiteral("ok!"));
        QCOMPARE(edit.styleSheet(), red);
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 2000);
        QCOMPARE(fired.count(), 0);
        // Ten seconds is only the upper bound for a slow machine; wait() returns as soon as the
        // time-out arrives.
        QVERIFY(fired.wait(10000));
        QCOMPARE(fired.count(), 1);
        QCOMPARE(edit.styleSheet(), QString());
        QCOMPARE(label.styleSheet(), QStringLiteral("color: black"));
        QVERIFY(!timer->isActive());
    }

    // Every refusal starts the timer over: refusals in a row give one
    // time-out, after the last; a stopped timer is started again.
    void refusalRestartsTheTimer()
    {
        QLineEdit edit;
        auto *validator = new BeepRegExpValidator(eightCharacterField(), &edit, nullptr, false);
        edit.setValidator(validator);
        auto *timer = validator->findChild<QTimer *>();
        QVERIFY(timer);
        QVERIFY(timer->isSingleShot());
        QSignalSpy fired(timer, &QTimer::timeout);
        QTest::keyClick(&edit, '!');
        QCOMPARE(timer->interval(), 2000);
        // The edit is still red when the timer is stopped by hand. The next refusal must start it
        // again all the same, so the start may not depend on a change from unmarked to marked.
        timer->stop();
        QTest::keyClick(&edit, '!');
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        QTest::keyClick(&edit, '!');
        QCOMPARE(edit.styleSheet(), red);
        QVERIFY(fired.wait(10000));
        QCOMPARE(edit.styleSheet(), QString());
        // Nothing left running: no second time-out follows the first.
        QVERIFY(!timer->isActive());
        QCOMPARE(fired.count(), 1);
    }

    void restoreSlotRevalidates()
    {
        QLineEdit edit;
        auto *validator = new BeepRegExpValidator(eightCharacterField(), &edit, nullptr, false);
        edit.setValidator(validator);
        QTest::keyClick(&edit, '!');
        QCOMPARE(edit.styleSheet(), red);
        // Calls the restore slot without waiting for the timer. The edit is empty, which this
        // expression accepts, so the marks go at once.
        validator->cb();
        QCOMPARE(edit.styleSheet(), QString());
    }

    // Refusing and restoring must both work when there is neither an edit nor a label to mark.
    void withoutWidgets()
    {
        BeepRegExpValidator validator(eightCharacterField(), nullptr, nullptr, false);
        QString text = QStringLiteral("!");
        int pos = 1;
        QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
        validator.cb();
    }

    void labelMayGoFirst()
    {
        QLineEdit edit;
        auto *label = new QLabel;
        auto *validator = new BeepRegExpValidator(eightCharacterField(), &edit, label, false);
        edit.setValidator(validator);
        // The validator was given this label and outlives it. The refusal that follows must still
        // mark the edit and must not touch the deleted label.
        delete label;
        QTest::keyClick(&edit, '!');
        QCOMPARE(edit.styleSheet(), red);
    }
};

// Line edits and labels need a QApplication, which this macro creates and the guiless variant does
// not.
QTEST_MAIN(TestBeepRegExpValidator)
#include "tst_beepregexpvalidator.moc"
