// Answer-key files of self-paced polling read as the session writer and the
// results window use them, and a self-paced session file scored by its key.

#include "answerkeyfile.h"
#include "demographics/dbconnection.h"
#include "demographics/demographicssettings.h"
#include "engine/vote/ivotesession.h"
#include "sessions/clsxml.h"
#include "sessions/meetingfixture.h"
#include "sessions/votesessionstackexporter.h"
#include "sessions/votesessionstackprocess.h"
#include "support/workingfolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Stored out of question order on purpose: question 2 goes in first and question 1 second, so a
// reader that returned rows as stored would give "A,B" ahead of "c". The answers cover lower case,
// the blank marker, a space after the comma and an empty middle part, and the points include zero
// and a value above a thousand.
const QList<KeyRow> sampleKey = {
    {2, QStringLiteral("A,B"), 2.5},     {1, QStringLiteral("c"), 1},    {3, QStringLiteral("blank"), 1},
    {4, QStringLiteral("A, B"), 1234.5}, {5, QStringLiteral("A,,B"), 0},
};

} // namespace

// Key files are written by writeKey into a folder made for the test, then read through
// dbConnection::loadAnswerKey and DemographicsSettings::loadAnswerKey, which must agree on order,
// format and failure. The last test takes the same sample key through a whole session: votes are
// cast, the session is stored with the key's path, and the XML written is parsed again to check
// the scores. Connection names are global to the process, so a test that opens a connection has to
// remove it before it ends.
class TestAnswerKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void missingFileIsNotCreatedAndReadKeepsNoConnection()
    {
        WorkingFolder folder;
        // Starts as true, so the false checked below must have been written by the loader.
        bool opened = true;
        const QString missing = folder.filePath(QStringLiteral("none.sqlite"));
        QVERIFY(dbConnection::loadAnswerKey(missing, false, nullptr, &opened).isEmpty());
        QVERIFY(!opened);
        QVERIFY(!QFileInfo::exists(missing));

        const QString path = folder.filePath(QStringLiteral("answerkey.sqlite"));
        QVERIFY(writeKey(path, {{1, QStringLiteral("B"), 2}}));
        // A row comes back as answer and points without the question number, and the points are
        // text with two decimals: 2 becomes "2.00".
        const QList<QStringList> expected = {{"B", "2.00"}};
        QCOMPARE(dbConnection::loadAnswerKey(path, false, nullptr, &opened), expected);
        // writeKey removes its own connection before it returns, so a name found here would be one
        // the loader left behind, or one still open from an earlier test.
        QVERIFY(opened);
        // The read's connection is gone with the read.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    void keyForms()
    {
        WorkingFolder folder;
        const QString path = folder.filePath(QStringLiteral("answerkey.sqlite"));
        QVERIFY(writeKey(path, sampleKey));
        // A connection of the program's own stays open meanwhile.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forSQLITE"));
        other.setDatabaseName(folder.filePath(QStringLiteral("Demographics.sqlite")));
        QVERIFY(other.open());

        dbConnection::KeyMap map;
        // Position 9 is not in the sample key. The comparison with expectedMap below holds only if
        // the load drops what the map held before.
        map.insert(9, {{QStringLiteral("stale")}, 1});
        bool opened = false;
        const QList<QStringList> rows = dbConnection::loadAnswerKey(path, true, &map, &opened);
        QVERIFY(opened);
        // Ordered by question number, with the answers exactly as typed: "c" stays lower case
        // here, while the map holds it as "C".
        const QList<QStringList> expectedRows = {
            {"c", "1.00"}, {"A,B", "2.50"}, {"blank", "1.00"}, {"A, B", "1234.50"}, {"A,,B", "0.00"}};
        QCOMPARE(rows, expectedRows);
        // Keyed by position; BLANK (any case) has no accepted answer; parts
        // are not trimmed; large points keep their value.
        dbConnection::KeyMap expectedMap;
        // Position 3 is left out because its answer is "blank". The other positions do not move
        // up, so question 4 is still found under 4.
        expectedMap.insert(1, {{"C"}, 1.0});
        expectedMap.insert(2, {{"A", "B"}, 2.5});
        expectedMap.insert(4, {{"A", " B"}, 1234.5});
        expectedMap.insert(5, {{"A", "", "B"}, 0.0});
        QCOMPARE(map, expectedMap);

        QVERIFY(QSqlDatabase::contains(QStringLiteral("forSQLITE")));
        QVERIFY(other.isOpen());
        other.close();
        // The handle must be let go before removeDatabase, since Qt warns about a connection still
        // in use when a QSqlDatabase copy of it exists.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("forSQLITE"));

        DemographicsSettings store(nullptr);
        QList<QPair<QString, QString>> pairs;
        QVERIFY(store.loadAnswerKey(path, pairs));
        QCOMPARE(pairs.size(), 5);
        // Index 1 is question 2, though its row was stored first: this loader sorts by question as
        // well.
        QCOMPARE(pairs.at(1), qMakePair(QStringLiteral("A,B"), QStringLiteral("2.50")));
    }

    void unreadableKeys_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        // SQLite looks at a file's header on first access, not on opening, so opening this text
        // can succeed and the failure show up at the first query. The loader must still report it
        // as not opened.
        QTest::newRow("not a database") << QByteArray("AKCSV,1,A,1\r\n");
    }
    void unreadableKeys()
    {
        QFETCH(QByteArray, content);
        WorkingFolder folder;
        const QString path = folder.filePath(QStringLiteral("key.sqlite"));
        if (!content.isEmpty())
            writeFile(path, content);
        dbConnection::KeyMap map;
        bool opened = true;
        QVERIFY(dbConnection::loadAnswerKey(path, true, &map, &opened).isEmpty());
        QVERIFY(!opened);
        QVERIFY(map.isEmpty());
        // Reading never creates or changes the file.
        QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
        if (!content.isEmpty())
            QCOMPARE(readFile(path), content);
        DemographicsSettings store(nullptr);
        QList<QPair<QString, QString>> pairs;
        // The same failure is told here by the return value, as this loader has no opened flag.
        QVERIFY(!store.loadAnswerKey(path, pairs));
    }

    // A self-paced session written with its key: each question takes the
    // key row at its position for its correct answers and points, its
    // answers are scored by them, and a BLANK row has no correct answer.
    void selfPacedSessionUsesItsKey()
    {
        MeetingFixture m;
        m.settings->setSessionName(QStringLiteral("L1309231102"));
        // Differs from all points in the key, so a score taken from this setting instead of the
        // key would show up as 9. The two zeros below keep other points out of the totals.
        m.settings->setPerformanceCorrectChoice(9);
        m.settings->setPerformanceAnyChoice(0);
        m.settings->setParticipationPoints(0);
        const QString key = m.coursePath + QStringLiteral("/answerkey.sqlite");
        QVERIFY(writeKey(key, sampleKey));
        DemographicsSettings store(m.settings.get());
        VoteSessionStackProcess process(m.stack.get());
        VoteSessionStackExporter exporter(m.stack.get(), &process, m.settings.get(), &store);
        m.stack->newSppVoteSession(IVoteConstants::AN_QUIZ, false, 3, 1, nullptr);
        IVoteSession *quiz = m.stack->currentSession;
        quiz->setVoteStatus(IVoteSessionMutators::Running);
        MeetingFixture::vote(quiz, "00000001", "C", IVoteConstants::AN_QUIZ, 1, 1);
        // B and, from the second remote, A are both accepted for question 2, so either one alone
        // earns the full 2.50.
        MeetingFixture::vote(quiz, "00000001", "B", IVoteConstants::AN_QUIZ, 1, 2);
        MeetingFixture::vote(quiz, "00000001", "BLANK", IVoteConstants::AN_QUIZ, 1, 3);
        MeetingFixture::vote(quiz, "00000002", "A", IVoteConstants::AN_QUIZ, 1, 2);
        quiz->setVoteStatus(IVoteSessionMutators::Finished);
        // The path is padded with spaces, yet the akfile attribute checked below must hold it
        // without them.
        QCOMPARE(process.storeData(QStringLiteral(" ") + key + QStringLiteral(" ")), QString());

        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(m.coursePath + QStringLiteral("/SessionData/L1309231102.xml"))));
        QCOMPARE(doc.documentElement().attribute(sessionfile::tagAkfile), key);
        const QDomNodeList questions = doc.elementsByTagName(sessionfile::tagP);
        // The key has five rows but the session three questions, so rows 4 and 5 go unused.
        QCOMPARE(questions.size(), 3);
        const QDomElement first = questions.at(0).toElement();
        const QDomElement second = questions.at(1).toElement();
        const QDomElement third = questions.at(2).toElement();
        QCOMPARE(first.attribute(sessionfile::tagCans), QStringLiteral("C"));
        QCOMPARE(first.attribute(sessionfile::tagAnspt), QStringLiteral("1.00"));
        // The parts of "A,B" are joined by a bar in the attribute, and are also listed one by one
        // as child elements, B being the second.
        QCOMPARE(second.attribute(sessionfile::tagCans), QStringLiteral("A|B"));
        QCOMPARE(second.attribute(sessionfile::tagAnspt), QStringLiteral("2.50"));
        QCOMPARE(
            second.elementsByTagName(sessionfile::tagCansR).at(1).toElement().attribute(sessionfile::tagCans),
            QStringLiteral("B"));
        // The typed responses that the key accepts carry the key's points.
        const QDomNodeList responses = second.elementsByTagName(sessionfile::tagRespR);
        QCOMPARE(responses.size(), 2);
        // B was cast before A but is listed after it, and in lower case.
        QCOMPARE(responses.at(1).toElement().attribute(sessionfile::tagRespLS), QStringLiteral("b"));
        QCOMPARE(responses.at(1).toElement().attribute(sessionfile::tagRespCP), QStringLiteral("1||2.50"));
        // A BLANK row keeps its points but has no correct answer: typing
        // "BLANK" earns nothing.
        QCOMPARE(third.attribute(sessionfile::tagCans), QStringLiteral("BLANK"));
        QVERIFY(third.elementsByTagName(sessionfile::tagCansR).isEmpty());
        QCOMPARE(third.elementsByTagName(sessionfile::tagRespR)
                     .at(0)
                     .toElement()
                     .attribute(sessionfile::tagRespCP),
                 QStringLiteral("1||0.00"));

        // Every answer's score and every remote's total come from the key.
        QMap<QString, QStringList> scores;
        QMap<QString, QString> totals;
        const QDomNodeList votes = doc.elementsByTagName(sessionfile::tagV);
        for (int i = 0; i < votes.size(); ++i) {
            const QDomElement v = votes.at(i).toElement();
            // Votes are met in document order, so a remote's scores line up by question, while
            // insert keeps just the last total seen for it.
            scores[v.attribute(sessionfile::tagId)] << v.attribute(sessionfile::tagScr);
            totals.insert(v.attribute(sessionfile::tagId), v.attribute(sessionfile::tagTscr));
        }
        QCOMPARE(scores.value(QStringLiteral("#00000001")), (QStringList{"1.00", "2.50", "0.00"}));
        // An unanswered question has an empty score, unlike the "0.00" of the first remote's wrong
        // answer to question 3.
        QCOMPARE(scores.value(QStringLiteral("#00000002")), (QStringList{"", "2.50", ""}));
        // The first remote's total is 1.00 + 2.50 + 0.00, written as "3.5" without padding to two
        // decimals.
        QCOMPARE(totals, (QMap<QString, QString>{{"#00000001", "3.5"}, {"#00000002", "2.5"}}));
    }
};

QTEST_MAIN(TestAnswerKey)
#include "tst_answerkey.moc"
