// Answer-key files of self-paced polling read as the session writer and the
// results window use them, and a self-paced session file scored by its key.

#include "answerkeyfile.h"
#include "demographics/dbconnection.h"
#include "demographics/demographicssettings.h"
#include "sessions/clsxml.h"
#include "support/workingfolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QList<KeyRow> sampleKey = {
    {2, QStringLiteral("A,B"), 2.5},     {1, QStringLiteral("c"), 1},    {3, QStringLiteral("blank"), 1},
    {4, QStringLiteral("A, B"), 1234.5}, {5, QStringLiteral("A,,B"), 0},
};

} // namespace

class TestAnswerKey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void missingFileIsNotCreatedAndReadKeepsNoConnection()
    {
        WorkingFolder folder;
        bool opened = true;
        const QString missing = folder.filePath(QStringLiteral("none.sqlite"));
        QVERIFY(dbConnection::loadAnswerKey(missing, false, nullptr, &opened).isEmpty());
        QVERIFY(!opened);
        QVERIFY(!QFileInfo::exists(missing));

        const QString path = folder.filePath(QStringLiteral("answerkey.sqlite"));
        QVERIFY(writeKey(path, {{1, QStringLiteral("B"), 2}}));
        const QList<QStringList> expected = {{"B", "2.00"}};
        QCOMPARE(dbConnection::loadAnswerKey(path, false, nullptr, &opened), expected);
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
        map.insert(9, {{QStringLiteral("stale")}, 1});
        bool opened = false;
        const QList<QStringList> rows = dbConnection::loadAnswerKey(path, true, &map, &opened);
        QVERIFY(opened);
        const QList<QStringList> expectedRows = {
            {"c", "1.00"}, {"A,B", "2.50"}, {"blank", "1.00"}, {"A, B", "1234.50"}, {"A,,B", "0.00"}};
        QCOMPARE(rows, expectedRows);
        // Keyed by position; BLANK (any case) has no accepted answer; parts
        // are not trimmed; large points keep their value.
        dbConnection::KeyMap expectedMap;
        expectedMap.insert(1, {{"C"}, 1.0});
        expectedMap.insert(2, {{"A", "B"}, 2.5});
        expectedMap.insert(4, {{"A", " B"}, 1234.5});
        expectedMap.insert(5, {{"A", "", "B"}, 0.0});
        QCOMPARE(map, expectedMap);

        QVERIFY(QSqlDatabase::contains(QStringLiteral("forSQLITE")));
        QVERIFY(other.isOpen());
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("forSQLITE"));

        DemographicsSettings store(nullptr);
        QList<QPair<QString, QString>> pairs;
        QVERIFY(store.loadAnswerKey(path, pairs));
        QCOMPARE(pairs.size(), 5);
        QCOMPARE(pairs.at(1), qMakePair(QStringLiteral("A,B"), QStringLiteral("2.50")));
    }

    void unreadableKeys_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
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
        QVERIFY(!store.loadAnswerKey(path, pairs));
    }

    // A self-paced session written with its key: each question takes the
    // key row at its position for its correct answers and points.
    void selfPacedSessionUsesItsKey()
    {
        WorkingFolder folder;
        const QString key = folder.filePath(QStringLiteral("answerkey.sqlite"));
        QVERIFY(writeKey(key, sampleKey));
        DemographicsSettings store(nullptr);
        ClsXml writer;
        writer.setDemographics(&store);
        QDomDocument doc;
        QDomElement root = doc.createElement(ClsXml::ssn);
        writer.writeNamingConvention(doc);
        writer.formatRootNode(root,
                              QStringLiteral("Scoring,Performance = -1,Participation = 0,Min Reply = 1"),
                              QStringLiteral("at least one question"), QString(), QStringLiteral("u"), true,
                              QStringLiteral(" ") + key + QStringLiteral(" "), QString());
        doc.appendChild(root);
        ClsXml::LogTable table;
        const QStringList blanks = {" ", " ", " ", " ", " "};
        table.questionCells << "Question"
                            << " "
                            << " ";
        table.startCells << "Start Time"
                         << " "
                         << " ";
        table.stopCells << "Stop Time"
                        << " "
                        << " ";
        table.correctCells << "Correct Answer"
                           << " "
                           << " ";
        for (int q = 1; q <= 2; ++q) {
            table.questionCells << QStringLiteral("Question %1|%2|16").arg(q).arg(q == 1 ? "MC" : "AN")
                                << blanks;
            table.startCells << "10:00:00" << blanks;
            table.stopCells << "10:01:00" << blanks;
            table.correctCells << "" << blanks;
        }
        table.correctPoints = QStringLiteral("9");
        table.remoteRows << QStringList{"#00000001", "",  "3.5",  "C",    "1.00", "2.00", "1",   "C",
                                        "2.00",      "b", "2.50", "3.00", "1",    "b",    "3.00"};
        table.responseRows << QStringList{"Response b", " ", " ", " ", " ", " ", " ", " ", " ", "1", "0.00"};
        writer.buildPollingAndVotes(doc, root, table);
        const QDomNodeList questions = root.elementsByTagName(ClsXml::p);
        QCOMPARE(questions.size(), 2);
        QCOMPARE(root.attribute(ClsXml::akfile), key);
        QCOMPARE(questions.at(0).toElement().attribute(ClsXml::cans), QStringLiteral("C"));
        QCOMPARE(questions.at(0).toElement().attribute(ClsXml::anspt), QStringLiteral("1.00"));
        QCOMPARE(questions.at(1).toElement().attribute(ClsXml::cans), QStringLiteral("A|B"));
        QCOMPARE(questions.at(1).toElement().attribute(ClsXml::anspt), QStringLiteral("2.50"));
        const QDomElement cansR =
            questions.at(1).toElement().elementsByTagName(ClsXml::cansR).at(1).toElement();
        QCOMPARE(cansR.attribute(ClsXml::cans), QStringLiteral("B"));
        // The typed response that the key accepts carries the key's points.
        const QDomElement response =
            questions.at(1).toElement().elementsByTagName(ClsXml::respR).at(0).toElement();
        QCOMPARE(response.attribute(ClsXml::respLS), QStringLiteral("b"));
        QCOMPARE(response.attribute(ClsXml::respCP), QStringLiteral("1||2.50"));
    }
};

QTEST_MAIN(TestAnswerKey)
#include "tst_answerkey.moc"
