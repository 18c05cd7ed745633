/*
 * Exercises the clicker ID routines, the question type tables and the line edit validator through
 * Qt Test. Table-driven tests come in pairs: the slot ending in _data fills rows, and the slot of
 * the same name runs once per row and fetches the columns by name. The ID cases rest on one rule:
 * eight hex digits make four bytes, and the last byte is the XOR of the first three. The tests
 * share no state, since each builds its own strings, buffers and widgets.
 */
#include "engine/qt/ballotixidvalidator.h"
#include "engine/qt/voteconstantsqt.h"
#include "engine/vote/ivoteconstants.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <string>

// Qt Test finds the tests through the meta-object, so a new test has to be a private slot. A
// column name in QFETCH must match the name and type given to addColumn.
class TestVoteConstants : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the debug output of this category is off for the whole
    // run.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    void validateClickerID_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        // Expected result of the check byte comparison alone, which can pass where full validation
        // fails because of length or a non-hex character.
        QTest::addColumn<bool>("checkByteOnly");
        // 0x12 ^ 0x34 ^ 0x56 = 0x70, so the last two digits must be 70.
        QTest::newRow("upper case") << QByteArray("12345670") << true << true;
        QTest::newRow("letters upper") << QByteArray("ABCDEF89") << true << true;
        QTest::newRow("letters lower") << QByteArray("abcdef89") << true << true;
        QTest::newRow("wrong check byte") << QByteArray("12345671") << false << false;
        QTest::newRow("seven characters") << QByteArray("1234567") << false << true;
        // Characters after the eighth do not spoil the result here, whereas the line edit
        // validator refuses a ninth one.
        QTest::newRow("nine characters") << QByteArray("123456700") << true << true;
        // G reads as 0, so the last byte becomes 0x70 and matches the XOR, yet full validation
        // still rejects the character.
        QTest::newRow("non-hex counts as 0 for check byte") << QByteArray("1234567G") << false << true;
        // The literal is split because a hex escape takes in all hex digits that follow it;
        // unsplit, 670 would become part of the escape. With the high byte read as 0, the third
        // byte is 0x06 and the XOR is 0x20, not 0x70.
        QTest::newRow("high byte is no digit") << QByteArray("1234\xe9"
                                                             "670")
                                               << false << false;
        // Missing digits count as 0, so the check byte comparison sees 0 equal to 0, and the
        // length is what makes full validation fail.
        QTest::newRow("empty") << QByteArray("") << false << true;
        QTest::newRow("all zero") << QByteArray("00000000") << true << true;
    }

    void validateClickerID()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(bool, checkByteOnly);
        std::string id = text.toStdString();
        QCOMPARE(IVoteConstants::validateClickerID(id), valid);
        QCOMPARE(id, text.toStdString()); // not changed
        QCOMPARE(IVoteConstants::validateClickerIDCheckSum(id), checkByteOnly);
    }

    void appendCheckSum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits") << "123456"
                                << "12345670";
        QTest::newRow("lower letters keep their case") << "abcdef"
                                                       << "abcdef89";
        // 0x01 ^ 0x02 ^ 0x03 = 0, which must still be written as two digits.
        QTest::newRow("check byte below 0x10") << "010203"
                                               << "01020300";
        // The check byte 70 comes from 123456 alone, but the seventh character stays in the output
        // ahead of it.
        QTest::newRow("only six characters count") << "1234567"
                                                   << "123456770";
    }

    void appendCheckSum()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        std::string id = text.toStdString();
        const std::string withCheck = IVoteConstants::appendCheckSum(id);
        QCOMPARE(QString::fromStdString(withCheck), expected);
        // Joins the first six characters to the last two, because a longer input leaves extra
        // characters between them: 123456770 gives 12345670.
        QVERIFY(IVoteConstants::validateClickerIDCheckSum(withCheck.substr(0, 6) +
                                                          withCheck.substr(withCheck.size() - 2)));
    }

    void bytesAndText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper case out") << QByteArray::fromHex("abcdef89") << "ABCDEF89";
        QTest::newRow("leading zeros") << QByteArray::fromHex("01020300") << "01020300";
        QTest::newRow("all ones") << QByteArray::fromHex("ffffffff") << "FFFFFFFF";
    }

    void bytesAndText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const auto raw = reinterpret_cast<const unsigned char *>(bytes.constData());
        QCOMPARE(QString::fromStdString(IVoteConstants::convertCharToStringyClickerID(raw)), text);

        // The filler differs from the expected bytes in every row, so a byte left unwritten shows
        // up in the comparison.
        unsigned char back[4] = {0x55, 0x55, 0x55, 0x55};
        // Lower case goes in although the other direction yields upper case, so both letter cases
        // are covered. The count is in bytes, not digits.
        IVoteConstants::convertStringyToCharClickerID(text.toLower().toStdString(), back, 4);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(back), 4), bytes);
        QCOMPARE(IVoteConstants::computeCheckSumFromChar(raw),
                 static_cast<unsigned char>(raw[0] ^ raw[1] ^ raw[2]));
    }

    void convertStringyToCharWritesOnlyCount()
    {
        // The 0xAA filler marks the bytes that a call has left alone.
        unsigned char bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        IVoteConstants::convertStringyToCharClickerID("12345670", bytes, 0);
        QCOMPARE(bytes[0], static_cast<unsigned char>(0xAA));
        IVoteConstants::convertStringyToCharClickerID("12345670", bytes, 2);
        QCOMPARE(bytes[0], static_cast<unsigned char>(0x12));
        QCOMPARE(bytes[1], static_cast<unsigned char>(0x34));
        QCOMPARE(bytes[2], static_cast<unsigned char>(0xAA));
        // A text shorter than asked for is read no further than its end.
        IVoteConstants::convertStringyToCharClickerID("12", bytes, 4);
        QCOMPARE(bytes[0], static_cast<unsigned char>(0x12));
        // This byte still held 0xAA after the two earlier calls, so 0x00 shows that missing digits
        // are written as zero rather than skipped.
        QCOMPARE(bytes[3], static_cast<unsigned char>(0x00));
        QCOMPARE(IVoteConstants::getCharClickerIDCheckSumFromString("123456"),
                 static_cast<unsigned char>(0x70));
    }

    void hexDigits()
    {
        // Covers every byte value, with Qt's own base 16 parser as the reference. Where that
        // fails, 0 is expected, so a caller cannot tell the digit 0 from a non-digit by the
        // result.
        for (int c = 0; c < 256; ++c) {
            const unsigned char digit = IVoteConstants::convertHexAsciiToChar(static_cast<unsigned char>(c));
            const QByteArray one(1, char(c));
            bool ok = false;
            const int expected = one.toInt(&ok, 16);
            QCOMPARE(int(digit), ok ? expected : 0);
        }
    }

    void questionTypes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("multiple choice") << 102 << "MC"
                                         << "Multiple Choice";
        QTest::newRow("numeric") << 103 << "NU"
                                 << "Numeric";
        QTest::newRow("short answer") << 104 << "AN"
                                      << "Short Answer";
        // 105 is a gap between known modes and must give empty texts like an unknown mode, not
        // those of a neighbour.
        QTest::newRow("no 105") << 105 << ""
                                << "";
        QTest::newRow("self-paced") << 106 << "AN_QUIZ"
                                    << "Self-Paced\nPolling";
        QTest::newRow("long answer") << 107 << "LA"
                                     << "Long\nAnswer";
        QTest::newRow("unknown") << 0 << ""
                                 << "";
    }

    void questionTypes()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        VoteConstantsQt constants;
        QCOMPARE(constants.getQuestionTypeCode(mode), code);
        QCOMPARE(constants.getQuestionTypeName(mode), name);
        QCOMPARE(constants.getQuestionTypeNames().value(mode), name);
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas. The order of the keys is compared too.
        QCOMPARE(constants.getQuestionTypeNames().keys(), (QList<int>{102, 103, 104, 106, 107}));
        QVERIFY(constants.parent() == nullptr);
    }

    void validator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("editStyle");
        QTest::addColumn<QString>("labelStyle");
        QTest::addColumn<bool>("timerStarted");
        QTest::newRow("valid") << "12345670" << int(QValidator::Acceptable) << ""
                               << "color: black" << false;
        QTest::newRow("partial") << "1234" << int(QValidator::Intermediate) << ""
                                 << "color: black" << false;
        // A full-length ID with a wrong check byte is Intermediate, so the text can still be
        // corrected; neither style changes and no timer starts.
        QTest::newRow("wrong check byte stays") << "12345671" << int(QValidator::Intermediate) << "preset"
                                                << "preset" << false;
        QTest::newRow("ninth character") << "123456700" << int(QValidator::Invalid) << "border: 2px solid red"
                                         << "color: red" << true;
        QTest::newRow("g refused") << "1234g" << int(QValidator::Invalid) << "border: 2px solid red"
                                   << "color: red" << true;
    }

    void validator()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        QFETCH(QString, editStyle);
        QFETCH(QString, labelStyle);
        QFETCH(bool, timerStarted);
        QLineEdit edit;
        QLabel label;
        // A preset style on both widgets tells apart a style that was cleared, one that was
        // replaced and one that was left untouched.
        edit.setStyleSheet(QStringLiteral("preset"));
        label.setStyleSheet(QStringLiteral("preset"));
        BallotixIdValidator validator(nullptr, &edit, &label);
        // The lookup works because the timer is a child object of the validator.
        QTimer *timer = validator.findChild<QTimer *>();
        QVERIFY(timer);
        // validate takes the text and the position by reference, so both must be variables.
        int pos = input.size();
        QCOMPARE(int(validator.validate(input, pos)), state);
        QCOMPARE(edit.styleSheet(), editStyle);
        QCOMPARE(label.styleSheet(), labelStyle);
        QCOMPARE(timer->isActive(), timerStarted);
        if (timerStarted) {
            QCOMPARE(timer->interval(), 2000);
            QVERIFY(timer->isSingleShot());
        }
    }

    void validatorRestoresStylesAfterRefusal()
    {
        QLineEdit edit;
        QLabel label;
        // Declared after the widgets, so it is destroyed before the two it points to.
        BallotixIdValidator validator(nullptr, &edit, &label);
        edit.setValidator(&validator);
        edit.setText(QStringLiteral("1234"));
        QString refused = QStringLiteral("1234g");
        int pos = refused.size();
        // The refused text goes straight to validate and is not put into the edit, which still
        // holds 1234.
        QCOMPARE(validator.validate(refused, pos), QValidator::Invalid);
        QCOMPARE(label.styleSheet(), QStringLiteral("color: red"));
        // The timer's call-back validates the edit's text again.
        validator.cb();
        QCOMPARE(edit.styleSheet(), QString());
        QCOMPARE(label.styleSheet(), QStringLiteral("color: black"));
    }

    void validatorWithoutWidgets()
    {
        BallotixIdValidator validator(nullptr, nullptr, nullptr);
        QString text = QStringLiteral("zz");
        int pos = 2;
        QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
        validator.cb(); // no line edit: nothing to do, nothing to crash
        QVERIFY(validator.checkSum(QStringLiteral("ABCDEF89")));
        QVERIFY(!validator.checkSum(QStringLiteral("ABCDEF88")));
        // Six digits carry no check byte, so there is nothing to match the computed 0x89.
        QVERIFY(!validator.checkSum(QStringLiteral("ABCDEF")));
    }
};

// Widgets need an application object, which this main creates before running the tests. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestVoteConstants)
#include "tst_voteconstants.moc"
