/*
 * Checks clsSession against small XML session files whose contents are known exactly. The tests
 * build a file from root attributes and a question body with sessionXml, store it under
 * SessionData with writeSessionFile or copy a fixture there, then open it and compare the results
 * with literal figures. Tests that only read share the temporary course folder and reuse file
 * names there, so a file is written just before it is opened. Tests about damage, renaming or
 * changes on disk use a folder of their own and compare bytes before and after. Data functions
 * supply rows for the test of the same name.
 */
#include "sessions/clssession.h"
#include "sessions/sessionfiles.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

// A session file read back as a document: question numbering, question
// tables and statistics, accessors, dates, loans, and what happens to files
// that are damaged, missing or changed on disk.
class TestSessionDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir course;

    // Every accessor a caller might use on a document, so a test can check
    // that none of them writes.
    static void callEveryAccessor(clsSession &session)
    {
        QStringList values;
        QStringList answers;
        bool anonymous = false;
        // The four-question fixture used with this helper has numbers 1 to 4, so 0 and 5 are
        // unknown ones below and above the range. On an invalid session all six are unknown. Both
        // cases have to pass without a crash or a write.
        for (uint n = 0; n <= 5; ++n) {
            session.getQuestionType(n);
            session.getQuestionTypeAndAnonymity(n, &anonymous);
            session.getQuestionUuid(n);
            session.getChartImage(n);
            session.getDesktopImage(n);
            session.getCorrectAnswers(n);
            session.isQuestionDeleted(n);
            session.getSigCharacters(n);
            session.getFinalAnswers(n);
            session.getQuestionProperties(n, &values, &answers);
            session.getResponseDistribution(n, &values);
        }
        session.getQuestionCount();
        session.getSessionName();
        session.getSessionUuid();
        session.isSelfPaced();
        session.getSessionDate();
        session.getSessionDateShort();
        session.getSessionDateLong();
        session.getStartTime();
        session.getSessionTime();
        session.getParticipationRequirement();
        double a = 0;
        double b = 0;
        // This goes through scoring as well as reading, since a later test relies on
        // getAverageScores to refresh the scored members. Scoring is therefore covered by the
        // checks that nothing is written.
        session.getAverageScores(&a, &b);
        session.getAveragePercentages(&a, &b);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(course.isValid());
        // The expected dates are formatted through QLocale(), which takes this default. Without it
        // the texts, and literals such as "2:02 PM", would depend on the settings of the machine.
        // It must be set before the data functions run, because formatDate_data already formats a
        // date.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void questionNumbersSkipDemographicsAndKeepDeleted()
    {
        const QString path = writeSessionFile(
            course.path(), QStringLiteral("L1401010900.xml"),
            sessionXml(QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\""),
                       QStringLiteral("<p qn=\"Demographics Question 1\" idx=\"7\" qType=\"MC\"/>"
                                      "<p qn=\"Question 1\" idx=\"1\" qType=\"NU\" sig=\"3\"/>"
                                      "<p qn=\"Question 2\" idx=\"2\" qType=\"MC\" isDel=\"Y\"/>"
                                      "<p qn=\"Question 3\" idx=\"3\" qType=\"an\" "
                                      "quuid=\" 11111111-2222-4333-8444-555555555555\"/>")));
        clsSession session(1, path, course.path(), QStringLiteral("L1401010900.xml"));
        QVERIFY(session.isValid());
        // The demographics entry comes first and has idx 7, yet it takes no number and leaves no
        // key 7 behind. The other three keep 1 to 3, including the deleted Question 2, so Question
        // 3 is not renumbered.
        QCOMPARE(session.questionOrder, (QMap<int, int>{{1, 1}, {2, 2}, {3, 3}}));
        QCOMPARE(session.questionInfo.size(), 3);
        QVERIFY(!session.questionInfo.contains(7));
        // One number below the range and one above it. Numbers start at 1, so findQuestion can use
        // 0 for "not found", and the accessors then fall back to defaults: type "MC", empty path,
        // null UUID and 16 figures.
        for (int unknown : {0, 4}) {
            QCOMPARE(session.findQuestion(unknown), 0);
            QCOMPARE(session.getQuestionType(uint(unknown)), QStringLiteral("MC"));
            QCOMPARE(session.getChartImage(uint(unknown)), QString());
            QVERIFY(session.getQuestionUuid(uint(unknown)).isNull());
            QCOMPARE(session.getSigCharacters(uint(unknown)), 16);
        }
        QVERIFY(session.isQuestionDeleted(2));
        QVERIFY(!session.isQuestionDeleted(1));
        // Three numbered questions less the deleted one give 2. The count is therefore not the
        // highest question number, and a loop up to it would miss Question 3 here.
        QCOMPARE(session.getQuestionCount(), 2);
        QCOMPARE(session.activeQuestionCount, 2);
        // No points to be had: a share of nothing is 0, not a division by zero.
        QCOMPARE(session.getTotalPointsPossible(), 0.0);
        QCOMPARE(session.questionInfo[1]["Percentage"].value(0), QStringLiteral("0.00"));
        QCOMPARE(session.questionInfo[1]["Average"].value(0), QStringLiteral("0.00"));
        QCOMPARE(session.getQuestionType(3), QStringLiteral("an"));
        QCOMPARE(session.getSigCharacters(1), 3);
        // Upper-cased, not trimmed: "an" is short answer and has no sig.
        QCOMPARE(session.getSigCharacters(3), 16);
        // The attribute has a leading space and no braces, but must give the same UUID as the
        // braced form.
        QCOMPARE(session.getQuestionUuid(3), QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}")));
        // Screenshots are in the course folder's Images, named after the file's stem.
        QCOMPARE(session.getChartImage(3), QDir(course.path()).absoluteFilePath("Images/L1401010900_C3.jpg"));
        // Desktop images have Q before the question number where chart images have C. The test
        // creates no image, so the accessors give the path where a picture belongs and do not
        // depend on one being there.
        QCOMPARE(session.getDesktopImage(1),
                 QDir(course.path()).absoluteFilePath("Images/L1401010900_Q1.jpg"));
    }

    void imageFolderComesFromTheCourseFolder()
    {
        // A course whose own path holds "SessionData" keeps it.
        QTemporaryDir parent;
        // The course folder's own name contains "SessionData". Replacing that text wherever it
        // occurs in the file path would yield a folder that does not exist; only the last folder,
        // the one holding the file, may change to Images.
        const QString odd = parent.path() + QStringLiteral("/SessionData course");
        const QString path = copySessionFixture(odd, QStringLiteral("L1309231102.xml"));
        clsSession session(2, path, odd, QStringLiteral("L1309231102.xml"));
        QCOMPARE(session.getChartImage(2), odd + QStringLiteral("/Images/L1309231102_C2.jpg"));
        // With an empty course folder the image folder has to be worked out from the session
        // file's path, and must come to the same place.
        clsSession noCourse(2, path, QString(), QStringLiteral("L1309231102.xml"));
        QCOMPARE(noCourse.getDesktopImage(1), odd + QStringLiteral("/Images/L1309231102_Q1.jpg"));
    }

    void questionStatistics_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("correctAnswer");
        // Correct and incorrect need not add up to the participants. In the first row 2 right and
        // 2 wrong leave one of the 5 on neither side.
        QTest::addColumn<QList<int>>("counts");   // response, correct, incorrect, participants
        QTest::addColumn<QStringList>("figures"); // average, percentage, points possible
        QTest::newRow("choice") << 1 << "MC"
                                << "B" << QList<int>{0, 2, 2, 5} << QStringList{"2.50", "50.00", "1.50"};
        QTest::newRow("numeric by figures")
            << 2 << "NU"
            << "3.14" << QList<int>{0, 1, 1, 5} << QStringList{"2.50", "50.00", "1.50"};
        // The question has a correct answer, PARIS, that nobody gave: 0 right, 2 wrong, and 3 of
        // the 5 participants in neither count.
        QTest::newRow("anonymous") << 3 << "AN"
                                   << "PARIS" << QList<int>{0, 0, 2, 5}
                                   << QStringList{"2.50", "50.00", "1.50"};
        QTest::newRow("two correct answers")
            << 4 << "AN"
            << "PARIS|LONDON" << QList<int>{0, 2, 1, 5} << QStringList{"2.50", "50.00", "1.50"};
    }
    void questionStatistics()
    {
        QFETCH(int, number);
        QFETCH(QString, type);
        QFETCH(QString, correctAnswer);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, figures);
        clsSession session(3, sessionFixturePath("L1309231102.xml"), course.path(), "L1309231102.xml");
        // findQuestion turns the question number into the key of questionInfo. Reading with
        // value() rather than the subscript operator keeps a missing question from being inserted
        // as an empty entry.
        const auto info = session.questionInfo.value(session.findQuestion(number));
        // Fields are held as lists of strings, with the figure first. A missing field gives an
        // empty list, whose value(0) is an empty string, so a lost key shows up as a failed
        // comparison and not as an out-of-range access.
        auto value = [&info](const char *key) { return info.value(QLatin1String(key)).value(0); };
        QCOMPARE(value("Type"), type);
        QCOMPARE(value("CorrectAnswer"), correctAnswer);
        QCOMPARE(value("Name"), QStringLiteral("Question %1").arg(number));
        QCOMPARE(value("isDeleted"), QStringLiteral("N"));
        // ResponseCount is 0 in all four rows although answers were judged right and wrong, so it
        // cannot stand in for the number of answers given.
        QCOMPARE(value("ResponseCount").toInt(), counts.at(0));
        QCOMPARE(value("CorrectResponseCount").toInt(), counts.at(1));
        QCOMPARE(value("InCorrectResponseCount").toInt(), counts.at(2));
        QCOMPARE(value("TotalParticipants").toInt(), counts.at(3));
        QCOMPARE(value("Average"), figures.at(0));
        QCOMPARE(value("Percentage"), figures.at(1));
        QCOMPARE(value("PointsPossible"), figures.at(2));
        // Several correct answers are stored as one string with bars between them: "PARIS|LONDON"
        // gives two entries, and "B" a list of one.
        QCOMPARE(session.getCorrectAnswers(uint(number)), correctAnswer.split('|'));
    }

    void severalCorrectAnswersCountAnyOfThem_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cans");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("correctAnswers");
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("incorrect");
        // A, C and the lower-case c match one of the two letters, and B does not, which makes 3
        // right and 1 wrong.
        QTest::newRow("choice letters")
            << "MC"
            << "A|C" << QStringList{"A", "B", "C", "c"} << QStringList{"A", "C"} << 3 << 1;
        QTest::newRow("one letter") << "MC"
                                    << "D" << QStringList{"D", "d", "E"} << QStringList{"D"} << 2 << 1;
        // The correct answer may be stored as a character code instead of a letter. 51 is read as
        // C, so the vote for C is right, the vote for A is wrong, and getCorrectAnswers reports
        // the letter.
        QTest::newRow("letter code") << "MC"
                                     << "51" << QStringList{"C", "A"} << QStringList{"C"} << 1 << 1;
        // A vote has to equal one of the answers, ignoring case. The text "PARIS|LONDON" typed as
        // a single vote equals neither and is wrong, as is "rome".
        QTest::newRow("words any case")
            << "AN"
            << "PARIS|LONDON" << QStringList{"paris", "London", "PARIS|LONDON", "rome"}
            << QStringList{"PARIS", "LONDON"} << 2 << 2;
        // The question is written with sig 2, and figures are cut off, not rounded. 3.19 counts
        // for 3.14 because both begin 3.1, where rounding would give 3.2 against 3.1. 2.7 matches
        // 2.72, while 2.8 does not. "abc" and "inf" are wrong answers, not errors.
        QTest::newRow("numbers by figures") << "NU"
                                            << "3.14|2.72" << QStringList{"3.19", "2.7", "2.8", "abc", "inf"}
                                            << QStringList{"3.14", "2.72"} << 2 << 3;
    }
    void severalCorrectAnswersCountAnyOfThem()
    {
        QFETCH(QString, type);
        QFETCH(QString, cans);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, correctAnswers);
        QFETCH(int, correct);
        QFETCH(int, incorrect);
        QString votes;
        // Each answer gets its own id, since two votes under one id could not be told apart as two
        // participants. Seven zeros and one digit make eight characters after the #, so a row
        // should hold at most nine answers.
        for (int i = 0; i < answers.size(); ++i)
            votes += QStringLiteral("<v id=\"#0000000%1\" ans=\"%2\"/>").arg(i + 1).arg(answers.at(i));
        // A vote with an empty answer adds a participant but is neither right nor wrong. That is
        // why the last check expects answers.size() + 1 while the two other counts leave it out.
        votes += QStringLiteral("<v id=\"#00000099\" ans=\"\"/>");
        const QString path = writeSessionFile(
            course.path(), QStringLiteral("L1401020900.xml"),
            sessionXml(
                QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\""),
                QStringLiteral("<p qn=\"Question 1\" idx=\"1\" qType=\"%1\" sig=\"2\" cans=\"%2\">%3</p>")
                    .arg(type, cans, votes)));
        clsSession session(1, path, course.path(), QStringLiteral("L1401020900.xml"));
        const auto info = session.questionInfo.value(1);
        QCOMPARE(session.getCorrectAnswers(1), correctAnswers);
        QCOMPARE(info.value("CorrectResponseCount").value(0).toInt(), correct);
        QCOMPARE(info.value("InCorrectResponseCount").value(0).toInt(), incorrect);
        QCOMPARE(info.value("ResponseCount").value(0).toInt(), 0);
        QCOMPARE(info.value("TotalParticipants").value(0).toInt(), answers.size() + 1);
    }

    void questionPropertiesAndFinalAnswers()
    {
        clsSession session(3, sessionFixturePath("L1309231102.xml"), course.path(), "L1309231102.xml");
        // Both lists start with an old entry to show that getQuestionProperties replaces their
        // contents. getResponseDistribution, in contrast, appends to the list it is given.
        QStringList values{"stale"};
        QStringList answers{"stale"};
        QVERIFY(session.getQuestionProperties(2, &values, &answers));
        // The values are told apart by position alone, thirteen of them, with empty strings
        // holding the places of absent ones. Adding or moving an entry would shift the meaning of
        // those after it for callers.
        QCOMPARE(values, (QStringList{"N", "1", "", "Question 2", "", "11:06:00", "11:05:00", "3", "N", "N",
                                      "NU", "0b9d2c4e-2222-4a2b-9c3d-0e1f2a3b4c5d", ""}));
        QCOMPARE(answers, QStringList{"3.14"});
        // Question 9 does not exist, yet the call returns true and fills in all thirteen places
        // with defaults: "N" for three flags, "MC" for the type and the rest empty. The return
        // value does not tell a caller whether the question is there.
        QVERIFY(session.getQuestionProperties(9, &values, &answers));
        QCOMPARE(values, (QStringList{"N", "", "", "", "", "", "", "", "N", "N", "MC", "", ""}));
        QVERIFY(answers.isEmpty());

        bool anonymous = false;
        QCOMPARE(session.getQuestionTypeAndAnonymity(3, &anonymous), QStringLiteral("AN"));
        QVERIFY(anonymous);
        // The flag is still true from the call before, so this shows that it is also set back to
        // false and not merely raised.
        QCOMPARE(session.getQuestionTypeAndAnonymity(1, &anonymous), QStringLiteral("MC"));
        QVERIFY(!anonymous);

        const QHash<QString, QString> finals = session.getFinalAnswers(4);
        // One entry for each of the 5 participants counted for this question in the statistics
        // test. The answers keep the spelling that was sent, "Paris", although the correct answer
        // is stored as "PARIS".
        QCOMPARE(finals.size(), 5);
        QCOMPARE(finals.value("#0A1B2C3D"), QStringLiteral("Paris"));
        QCOMPARE(finals.value("#00000A12"), QStringLiteral("London"));
        QCOMPARE(finals.value("#0A1B2C40"), QString());
        QVERIFY(session.getFinalAnswers(0).isEmpty());
    }

    void responseDistribution()
    {
        // Three ways of storing a distribution: resp_ attributes holding count and points parted
        // by "||", the same with a comma as in "3,0.50", and respR elements for typed answers. An
        // entry may also have a count alone, as in the last one.
        const QString path = writeSessionFile(
            course.path(), QStringLiteral("L1401030900.xml"),
            sessionXml(QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\""),
                       QStringLiteral(
                           "<p qn=\"Question 1\" idx=\"1\" resp_a=\"5||1.00\" resp_b=\"1||0.00\" "
                           "resp_c=\"0||0.00\"/>"
                           "<p qn=\"Question 2\" idx=\"2\" resp_a=\"5||1\" resp_b=\"1||0\" resp_c=\"0||0\" "
                           "resp_d=\"5||0\" resp_e=\"3,0.50\"/>"
                           "<p qn=\"Question 3\" idx=\"3\" qType=\"AN\"><respLs>"
                           "<respR respLS=\"paris\" respS=\"Paris\" respCP=\"3||2.00\"/>"
                           "<respR respLS=\"rome\" respS=\"ROME\" respCP=\"1\"/></respLs></p>")));
        clsSession session(1, path, course.path(), QStringLiteral("L1401030900.xml"));
        // A question without a type is a choice question.
        QCOMPARE(session.getQuestionType(1), QStringLiteral("MC"));
        QStringList order{"kept"};
        const auto first = session.getResponseDistribution(1, &order);
        QCOMPARE(first.keys(), (QStringList{"a", "b", "c"}));
        QCOMPARE(first["a"]["VoteCount"], 5.0);
        QCOMPARE(first["a"]["Points"], 1.0);
        // The member keeps the figures as text, while the accessor returns numbers. Shares are
        // taken of all votes for the question: 5 + 1 + 0 makes 6, so a has 5/6 or 83.3333 and b
        // has 1/6 or 16.6667. A zero share is written "0.00", with two decimals instead of four.
        QCOMPARE(session.responseDistribution[1]["a"]["Percentage"], QStringLiteral("83.3333"));
        QCOMPARE(session.responseDistribution[1]["b"]["Percentage"], QStringLiteral("16.6667"));
        QCOMPARE(session.responseDistribution[1]["c"]["Percentage"], QStringLiteral("0.00"));
        QCOMPARE(session.responseDistribution[1]["c"]["Points"], QStringLiteral("0.00"));
        // The list is appended to, highest count first, ties in text order.
        QCOMPARE(order, (QStringList{"kept", "a", "b", "c"}));

        order.clear();
        const auto second = session.getResponseDistribution(2, &order);
        // The counts are a 5, b 1, c 0, d 5 and e 3. The tie at 5 goes to a before d, and d stays
        // ahead of e although it earns no points, because points play no part in the order.
        QCOMPARE(order, (QStringList{"a", "d", "e", "b", "c"}));
        QCOMPARE(second["e"]["VoteCount"], 3.0);
        QCOMPARE(second["e"]["Points"], 0.5);

        order.clear();
        const auto typed = session.getResponseDistribution(3, &order);
        // Typed answers are keyed by respS, the spelling to be shown, and not by the lower-case
        // respLS.
        QCOMPARE(typed.keys(), (QStringList{"Paris", "ROME"}));
        QCOMPARE(typed["Paris"]["Points"], 2.0);
        // The stored value "1" has a count but no points part, which reads as 0 points. With 3
        // votes for the other answer the total is 4, so Paris has 75 percent.
        QCOMPARE(typed["ROME"]["Points"], 0.0);
        QCOMPARE(typed["Paris"]["Percentage"], 75.0);

        order = QStringList{"untouched"};
        // There is no question 4: the result is empty and the caller's list is left as it was.
        QVERIFY(session.getResponseDistribution(4, &order).isEmpty());
        QCOMPARE(order, QStringList{"untouched"});
    }

    void dates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("rawDate");
        QTest::addColumn<QString>("rawStart");
        QTest::addColumn<QString>("sessionTime");
        QTest::addColumn<QDate>("date");
        // With an empty cdts the ten digits of the file name supply everything: 13 09 23 is the
        // date and 14 02 the time.
        QTest::newRow("from the name") << "L1309231402.xml"
                                       << ""
                                       << "130923"
                                       << "14:02:00"
                                       << "2:02 PM" << QDate(2013, 9, 23);
        // A creation stamp of six digits holds a date without a time, so 14:15 has to come from
        // the file name.
        QTest::newRow("converted log: date only") << "L1310011415.xml"
                                                  << "131001"
                                                  << "131001"
                                                  << "14:15:00"
                                                  << "2:15 PM" << QDate(2013, 10, 1);
        // A stamp of ten digits wins over the name for both date and time. Had the name been used,
        // the result would be 1 January at 00:00.
        QTest::newRow("full creation stamp") << "L9901010000.xml"
                                             << "1311050930"
                                             << "131105"
                                             << "09:30:00"
                                             << "9:30 AM" << QDate(2013, 11, 5);
        // The x put before the name of a deleted session must not shift the digits that are read
        // from it.
        QTest::newRow("deleted session") << "xL1309231102.xml"
                                         << ""
                                         << "130923"
                                         << "11:02:00"
                                         << "11:02 AM" << QDate(2013, 9, 23);
    }
    void dates()
    {
        QFETCH(QString, name);
        QFETCH(QString, created);
        QFETCH(QString, rawDate);
        QFETCH(QString, rawStart);
        QFETCH(QString, sessionTime);
        QFETCH(QDate, date);
        const QString path =
            writeSessionFile(course.path(), name,
                             sessionXml(QStringLiteral("cdts=\"%1\" part=\"0\"").arg(created),
                                        QStringLiteral("<p qn=\"Q\" idx=\"1\"/>")));
        clsSession session(1, path, course.path(), name);
        QCOMPARE(session.getRawDate(), rawDate);
        // The raw date has a two-digit year, and getSessionDate puts "20" before it, so 130923
        // becomes 20130923. That eight-digit form is the one formatDate accepts below.
        QCOMPARE(session.getSessionDate(), "20" + rawDate);
        QCOMPARE(session.getRawStartTime(), rawStart);
        QCOMPARE(session.getStartTime(), rawStart);
        QCOMPARE(session.getSessionTime(), sessionTime);
        QCOMPARE(session.getSessionDateShort(), QLocale().toString(date, QLocale::ShortFormat));
        QCOMPARE(session.getSessionDateLong(), QLocale().toString(date, QLocale::LongFormat));
        QCOMPARE(clsSession::formatDate(session.getSessionDate(), QLocale::LongFormat),
                 session.getSessionDateLong());
    }

    void formatDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << "20130923" << QLocale().toString(QDate(2013, 9, 23), QLocale::ShortFormat);
        // The right length is not enough. 31 February is no date, and the result is an empty text
        // rather than a date moved into March.
        QTest::newRow("no such day") << "20130231"
                                     << "";
        // The six-digit form from getRawDate is refused, so callers have to pass the form with the
        // century.
        QTest::newRow("short") << "130923"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formatDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(clsSession::formatDate(text, QLocale::ShortFormat), expected);
    }

    void participationRequirement_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("expected");
        // A stored text wins over the one worked out from minrep, which for 1 of 4 would be "at
        // least one question".
        QTest::newRow("stored") << "minrep=\"1\" MinPart_S=\"100% of questions\"" << 4 << "100% of questions";
        // An attribute that is present but empty counts as stored. Nothing is worked out in its
        // place, although 3 of 4 would give the 75% text.
        QTest::newRow("stored empty") << "minrep=\"3\" MinPart_S=\"\"" << 4 << "";
        // 3 of 4 is also all but one question, but the percentage wording is expected here. For 9
        // of 10 below it is the other way round, so the order in which the cases are tested
        // matters.
        QTest::newRow("3 of 4") << "minrep=\"3\"" << 4 << "at least 75% of the questions";
        QTest::newRow("2 of 4") << "minrep=\"2\"" << 4 << "at least 50% of the questions";
        QTest::newRow("1 of 4") << "minrep=\"1\"" << 4 << "at least one question";
        QTest::newRow("9 of 10") << "minrep=\"9\"" << 10 << "all but one question";
        QTest::newRow("4 of 4") << "minrep=\"4\"" << 4 << "100% of questions";
        QTest::newRow("none") << "minrep=\"0\"" << 4 << "";
        // 3 of 5 is 60%, which none of the wordings fits, so the text stays empty instead of being
        // rounded to a neighbouring one.
        QTest::newRow("3 of 5: between 50 and 69") << "minrep=\"3\"" << 5 << "";
        QTest::newRow("no questions") << "minrep=\"1\"" << 0 << "";
    }
    void participationRequirement()
    {
        QFETCH(QString, root);
        QFETCH(int, questions);
        QFETCH(QString, expected);
        QString body;
        // A single arg call replaces both places marked %1, so name and idx agree. With no
        // questions the loop does not run and the session has an empty body, the case where a
        // share cannot be worked out.
        for (int i = 1; i <= questions; ++i)
            body += QStringLiteral("<p qn=\"Question %1\" idx=\"%1\"/>").arg(i);
        const QString path =
            writeSessionFile(course.path(), QStringLiteral("L1401040900.xml"), sessionXml(root, body));
        clsSession session(1, path, course.path(), QStringLiteral("L1401040900.xml"));
        QCOMPARE(session.getParticipationRequirement(), expected);
    }

    void remotesAndLoans()
    {
        const QString path =
            writeSessionFile(course.path(), QStringLiteral("L1401050900.xml"),
                             sessionXml(QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\""),
                                        QStringLiteral("<p qn=\"Question 1\" idx=\"1\" resp_a=\"4||1.00\">"
                                                       "<v id=\"#1A2B3C4D\" ans=\"A\"/>"
                                                       "<v id=\"#1A2B3C\" ans=\"A\" lto=\" Mary \"/>"
                                                       "<v id=\"#0000BEEF\" ans=\"B\" lto=\"MARY\"/>"
                                                       "<v id=\"#0000CAFE\" ans=\"\" lto=\"Unanswered\"/>"
                                                       "</p>")));
        clsSession session(1, path, course.path(), QStringLiteral("L1401050900.xml"));
        // The answer A is worth 1.00 through resp_a. The id is given without its #, which the
        // lookup has to allow for.
        QCOMPARE(session.getStudentTotalScore("1A2B3C4D"), 1.0);
        // Held short in the file, found through the short form of the long one.
        QCOMPARE(session.getStudentTotalScore("#001A2B3C"), 1.0);
        QCOMPARE(session.getStudentPerfPoints("1a2b3c4d"), 0.0);
        QCOMPARE(session.getStudentTotalScore("#0000CAFE"), 0.0);
        // Four remotes have a vote, but #0000CAFE sent an empty answer and is not counted as a
        // student.
        QCOMPARE(session.getNumberOfStudents(), 3);

        // Ids are brought to # and eight digits, so #1A2B3C becomes #001A2B3C. Borrower names lose
        // outer spaces but keep their case. The loan of #0000CAFE is left out because that remote
        // answered nothing.
        QCOMPARE(session.getLoanedClickers(),
                 (QHash<QString, QString>{{"#001A2B3C", "Mary"}, {"#0000BEEF", "MARY"}}));
        QMap<QString, QStringList> byBorrower = session.getLoanedClickersByBorrower();
        // Borrowers are grouped under the lower-case name, so "Mary" and "MARY" become one person
        // with two remotes. The ids in these lists carry no #, unlike the keys of
        // getLoanedClickers.
        QCOMPARE(byBorrower.keys(), QStringList{"mary"});
        QStringList lent = byBorrower.value("mary");
        // Sorting keeps the check independent of the order in which the loans were gathered.
        lent.sort();
        QCOMPARE(lent, (QStringList{"0000BEEF", "001A2B3C"}));
        QVERIFY(session.isClickerCounted("#1A2B3C4D"));
        // This remote answered as the one above did, but it is on loan and so is not counted.
        QVERIFY(!session.isClickerCounted("#0000BEEF"));

        QStringList responding{"stale"};
        // 0000CAFF has no vote in the file, so the result is false, yet the list still names the
        // remote that was found. The old entry in the list is replaced.
        QVERIFY(!session.getResponseCountsForClickers({"0000CAFF", "1A2B3C4D"}, &responding));
        QCOMPARE(responding, QStringList{"1A2B3C4D"});
        // True needs a vote from each remote asked for. An empty answer is enough, as 0000CAFE
        // shows, although that remote is no student above. "#BEEF" is matched to #0000BEEF, and
        // the list returns ids as the caller spelled them.
        QVERIFY(session.getResponseCountsForClickers({"1A2B3C4D", "#BEEF", "0000CAFE"}, &responding));
        QCOMPARE(responding, (QStringList{"1A2B3C4D", "#BEEF", "0000CAFE"}));
    }

    void toChoiceLetter_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter") << "B"
                                << "B";
        QTest::newRow("lower case kept") << "c"
                                         << "c";
        QTest::newRow("padded kept") << " d "
                                     << " d ";
        QTest::newRow("question mark") << "?"
                                       << "?";
        // The codes run from 49 for A to 53 for E, one letter for each step, so 51 gives C. 54
        // would be a sixth letter and gives an empty text.
        QTest::newRow("code 49") << "49"
                                 << "A";
        QTest::newRow("code 51") << "51"
                                 << "C";
        QTest::newRow("code 53") << "53"
                                 << "E";
        QTest::newRow("code 54") << "54"
                                 << "";
        // A plain digit is not taken as a position in the alphabet: "3" does not become C.
        QTest::newRow("number 3") << "3"
                                  << "";
        QTest::newRow("word") << "PARIS"
                              << "";
        QTest::newRow("several letters") << "A|C"
                                         << "A|C";
        // Each part is judged alone. The unknown Z drops out together with its bar, and the parts
        // that remain keep their order and case.
        QTest::newRow("several, one unknown") << "A|Z|e"
                                              << "A|e";
        QTest::newRow("empty") << ""
                               << "";
    }
    void toChoiceLetter()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(clsSession::toChoiceLetter(input), expected);
    }

    void damagedOrMissingFileIsInvalidAndNeverWritten_data()
    {
        const QByteArray good = readFile(sessionFixturePath("L1309231102.xml"));
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray();
        // Half of a good file still begins like a session, so only reading through to the missing
        // end shows the damage.
        QTest::newRow("cut short") << true << good.left(good.size() / 2);
        QTest::newRow("not xml") << true << QByteArray("Scoring,Performance = 1\r\n");
        // Well-formed XML with a question element that looks right. The root element has to
        // decide, or a foreign file would be taken for a session.
        QTest::newRow("not a session")
            << true << QByteArray("<gradebook><p qn=\"Question 1\" idx=\"1\"/></gradebook>");
    }
    void damagedOrMissingFileIsInvalidAndNeverWritten()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString name = QStringLiteral("L1309231102.xml");
        // The path is put together by hand because no file is written in the "missing" row. In the
        // other rows the comparison below confirms that writeSessionFile uses the same place.
        QString path = folder.path() + QStringLiteral("/SessionData/") + name;
        QDir(folder.path()).mkpath("SessionData");
        if (exists)
            QCOMPARE(writeSessionFile(folder.path(), name, bytes), path);
        const QDateTime modified = QFileInfo(path).lastModified();

        clsSession session(7, path, folder.path(), name);
        QVERIFY(!session.isValid());
        QVERIFY(!session.isFromLiveCopy());
        QVERIFY(session.loadMessage().contains(QDir::toNativeSeparators(path)));
        callEveryAccessor(session);
        // The default name is made from the number given to the constructor. It is only returned
        // here, whereas for a readable unnamed session it is stored in the file.
        QCOMPARE(session.getSessionName(), QStringLiteral("Session 7"));
        QVERIFY(session.questionInfo.isEmpty());
        QVERIFY(session.studentScores.isEmpty());
        QCOMPARE(session.getTotalPointsPossible(), 0.0);
        QCOMPARE(session.getQuestionCount(), 0);

        QCOMPARE(QFile::exists(path), exists);
        if (exists) {
            QCOMPARE(readFile(path), bytes);
            // Equal bytes alone would not reveal a file saved again with the same contents; the
            // modification time is there to catch that.
            QCOMPARE(QFileInfo(path).lastModified(), modified);
        }
        // Listing the folder catches additional files too, such as a copy or a new file created
        // for the missing one.
        QCOMPARE(QDir(folder.path() + "/SessionData").entryList(QDir::Files),
                 exists ? QStringList{name} : QStringList{});
    }

    void liveCopyStandsInForADamagedFile()
    {
        QTemporaryDir folder;
        const QByteArray good = readFile(sessionFixturePath("L1309231102.xml"));
        const QByteArray cut = good.left(good.size() * 2 / 3);
        const QString path = writeSessionFile(folder.path(), "L1309231102.xml", cut);
        // The live copy lies beside the session file and has the same stem, with the ending xraw.
        writeSessionFile(folder.path(), "L1309231102.xraw", good);

        clsSession session(3, path, folder.path(), "L1309231102.xml");
        QVERIFY(session.isValid());
        QVERIFY(session.isFromLiveCopy());
        QVERIFY(session.loadMessage().contains("L1309231102.xraw"));
        QCOMPARE(session.questionOrder.size(), 4);
        QCOMPARE(session.getStudentTotalScore("#0A1B2C3D"), 5.0);
        // The fixture has no name, so getSessionName would normally store one. With a live copy in
        // use neither file may be touched, which the two comparisons below confirm.
        callEveryAccessor(session);
        // The damaged file is left for the user to see; nothing is saved over it.
        QCOMPARE(readFile(path), cut);
        QCOMPARE(readFile(folder.path() + "/SessionData/L1309231102.xraw"), good);

        // A good file read later takes over again.
        QSaveFile repaired(path);
        QVERIFY(repaired.open(QIODevice::WriteOnly));
        repaired.write(good);
        QVERIFY(repaired.commit());
        // No reload is asked for. The same object has gone over to the repaired file once an
        // accessor has run, and the flag and the message are both cleared.
        QCOMPARE(session.getQuestionType(2), QStringLiteral("NU"));
        QVERIFY(!session.isFromLiveCopy());
        QVERIFY(session.loadMessage().isEmpty());
    }

    // An unnamed session stores its default name once; reading it again,
    // under any number, writes nothing more.
    void readingAnUnnamedSessionStoresItsName()
    {
        QTemporaryDir folder;
        // A copy is needed because asking for the name writes to the file, and the fixture must
        // keep its original bytes for the other tests.
        const QString path = copySessionFixture(folder.path(), "L1309231102.xml");
        const QByteArray before = readFile(path);
        clsSession session(3, path, folder.path(), "L1309231102.xml");
        QCOMPARE(session.getSessionName(), QStringLiteral("Session 3"));
        // The bytes are taken after the name has been asked for, so they include the stored
        // default. From here on the file must not change again.
        const QByteArray stored = readFile(path);
        QVERIFY(stored != before);
        const QDateTime modified = QFileInfo(path).lastModified();
        callEveryAccessor(session);
        QCOMPARE(readFile(path), stored);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        // The number is now 2, but the stored "Session 3" wins. A name made up afresh from the
        // number would change whenever sessions are renumbered.
        clsSession again(2, path, folder.path(), "L1309231102.xml");
        QCOMPARE(again.getSessionName(), QStringLiteral("Session 3"));
        QCOMPARE(readFile(path), stored);
        QCOMPARE(again.getQuestionCount(), session.getQuestionCount());

        clsSession named(4, sessionFixturePath("L1310011415.xml"), folder.path(), "L1310011415.xml");
        QCOMPARE(named.getSessionName(), QStringLiteral("Week 3 quiz"));
        QCOMPARE(named.sessionName, QStringLiteral("Week 3 quiz"));
        QCOMPARE(session.getSessionUuid(), QUuid(QStringLiteral("6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b")));
        QVERIFY(named.getSessionUuid().isNull());
        QVERIFY(!session.isSelfPaced());
    }

    void accessorsSeeTheFileAsItIsOnDisk_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("rewritten in place, same size") << true;
        QTest::newRow("replaced by rename") << false;
    }
    void accessorsSeeTheFileAsItIsOnDisk()
    {
        QFETCH(bool, inPlace);
        QTemporaryDir folder;
        const QByteArray first = sessionXml("part=\"0\" spp=\"false\" ssnn=\"Before\"",
                                            "<p qn=\"Question 1\" idx=\"1\" qType=\"MC\"/>"
                                            "<p qn=\"Question 2\" idx=\"2\" qType=\"MC\" isDel=\"N\"/>");
        QByteArray second = first;
        // Each replacement has the length of the text it replaces, so the size cannot give the
        // change away. The longer pattern with isDel touches Question 2 alone. "TRUE " is padded
        // to the length of "false", which also requires the value to be read without regard to
        // case or outer spaces.
        second.replace("qType=\"MC\" isDel=\"N\"", "qType=\"NU\" isDel=\"Y\"");
        second.replace("spp=\"false\"", "spp=\"TRUE \"");
        second.replace("ssnn=\"Before\"", "ssnn=\"After!\"");
        QCOMPARE(second.size(), first.size());
        const QString path = writeSessionFile(folder.path(), "L1401060900.xml", first);
        clsSession session(1, path, folder.path(), "L1401060900.xml");
        QCOMPARE(session.getQuestionType(2), QStringLiteral("MC"));
        QVERIFY(!session.isSelfPaced());

        if (inPlace) {
            QFile file(path);
            // ReadWrite opens the file without emptying it, so the new bytes go over the old ones
            // in the same file. Equal sizes mean no old tail remains. The file is closed, and its
            // buffer written out, at the end of this block, before the accessors look.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(second), second.size());
        } else {
            // QSaveFile writes to a temporary file and puts it in place on commit, so the path
            // then leads to a different file.
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(second);
            QVERIFY(file.commit());
        }
        QCOMPARE(session.getQuestionType(2), QStringLiteral("NU"));
        QVERIFY(session.isQuestionDeleted(2));
        QVERIFY(session.isSelfPaced());
        QCOMPARE(session.getSessionName(), QStringLiteral("After!"));
        // Scores describe the file as of the last scoring until rescored.
        QCOMPARE(session.deletedQuestions.value(2), false);
        // Null pointers are allowed when the averages themselves are not wanted. The call is made
        // for its side effect, bringing deletedQuestions up to date with the file.
        session.getAverageScores(nullptr, nullptr);
        QCOMPARE(session.deletedQuestions.value(2), true);
    }

    void deleteFileRenamesToTheDeletedName()
    {
        QTemporaryDir folder;
        const QString path = copySessionFixture(folder.path(), "L1309231102.xml");
        const QString deleted = folder.path() + "/SessionData/xL1309231102.xml";
        // The target name is already taken. The rename has to replace this older copy, whereas
        // QFile::rename alone refuses to overwrite an existing file.
        writeSessionFile(folder.path(), "xL1309231102.xml", "older deleted copy");
        clsSession session(3, path, folder.path(), "L1309231102.xml");
        QVERIFY(session.deleteFile());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readFile(deleted), readFile(sessionFixturePath("L1309231102.xml")));
        // The object keeps the old path after the rename, so later calls look for a file that is
        // gone. That is what makes the second deleteFile fail.
        QCOMPARE(session.filePath, path);
        // Nothing left to rename: reported, not claimed done.
        QVERIFY(!session.deleteFile());
        // The failed second call must not clear the target name first, or the only remaining copy
        // of the session would be lost.
        QVERIFY(QFile::exists(deleted));
    }
};

// The tests run on a QCoreApplication, so no display is needed. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSessionDocument)
#include "tst_sessiondocument.moc"
