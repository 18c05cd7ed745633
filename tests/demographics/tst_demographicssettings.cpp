/*
 * Drives the demographics store against real SQLite files: the question bank in the application
 * folder and one database per course folder. The test slots build a Course, which copies the
 * shipped bank into a working folder, selects a course and creates the store on top of both. What
 * the store writes is mostly checked twice, once through its own getters and once through rows(),
 * which reads the file over a separate connection. Tests that open the store's connection
 * themselves therefore close it before reading the file. Changes the store would not make, such as
 * triggers or rows with clear IDs, go in through exec().
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/schoolcryptkey.h"
#include "demographics/demographicssettings.h"
#include "support/demographicsfixture.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// Lives in the program's resources, which are read-only, so tests work on the copy that Course
// makes.
const QString seedResource = QStringLiteral(":/resources/Deployment/SqlFiles/seedDemographics.sqlite");

// The rows of a statement on a file, through a connection of the test's own.
QList<QStringList> rows(const QString &path, const QString &statement)
{
    // Numbers the connections check-1, check-2 and so on, because adding a connection under a name
    // already in use would replace the existing one.
    static int counter = 0;
    const QString name = QStringLiteral("check-%1").arg(++counter);
    QList<QStringList> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A file that does not open and a statement that fails both end in an empty list, so a
        // caller expecting rows fails in its comparison.
        if (db.open()) {
            QSqlQuery query(db);
            if (!query.exec(statement))
                qWarning() << statement << query.lastError().text();
            while (query.next()) {
                QStringList row;
                // Turns values into text and NULL into a marker of its own, since toString() would
                // make NULL and the empty string look the same.
                for (int i = 0; i < query.record().count(); ++i)
                    row << (query.value(i).isNull() ? QStringLiteral("<NULL>") : query.value(i).toString());
                out << row;
            }
        }
    }
    // Runs after the inner block, because the database handle and the query must be gone before Qt
    // can drop a connection without warning that it is still in use.
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Runs the statements in order and skips the rest after the first failure. There is no transaction
// around them, so statements that ran before the failure keep their effect.
bool exec(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &s : statements)
            if (ok && !query.exec(s)) {
                qWarning() << s << query.lastError().text();
                ok = false;
            }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return ok;
}

// Takes one column out of a rows() result. A row that is too short yields an empty string instead
// of an assertion.
QStringList column(const QList<QStringList> &table, int index = 0)
{
    QStringList out;
    for (const QStringList &row : table)
        out << row.value(index);
    return out;
}

QStringList titles(const QList<DemographicsQuestion> &list)
{
    QStringList out;
    for (const DemographicsQuestion &q : list)
        out << q.title;
    return out;
}

QStringList ids(const QList<DemographicsQuestion> &list)
{
    QStringList out;
    for (const DemographicsQuestion &q : list)
        out << q.seedId;
    return out;
}

// An application folder with the shipped bank and a current course.
struct Course
{
    // Declared first and so destroyed last: the store goes before the settings it points to, those
    // before the variables, and the folder outlives them all.
    WorkingFolder folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<DemographicsSettings> store;
    QString coursePath;

    Course()
    {
        // The relative path matches the folder used by bank() only while the working folder is the
        // current directory, so the folder member has to exist by now.
        QDir().mkpath(QStringLiteral("Resources"));
        QFile::copy(seedResource, bank());
        // A file copied out of Qt resources comes out read-only. Without write permission the
        // tests that add, edit or flag bank questions would fail.
        QFile::setPermissions(bank(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        clsGlobalSettingsXml::resetFirstRead();
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        // Comes before the store is created, so use() may touch the settings but not the store.
        use(QStringLiteral("Physics"));
        store = std::make_unique<DemographicsSettings>(settings.get());
    }

    // Switches the course by changing the settings only. The store is not told; it has to take the
    // path from the settings at its next call, which settingsTrimAndUpsert relies on when it goes
    // to Chemistry and back.
    void use(const QString &name)
    {
        coursePath = folder.path() + QStringLiteral("/Classes/") + name;
        QDir().mkpath(coursePath);
        settings->setCurrentCoursePath(coursePath);
    }
    // Follows the latest use(), so after a switch the same call names another file.
    QString database() const { return coursePath + QStringLiteral("/Demographics.sqlite"); }
    QString bank() const { return folder.path() + QStringLiteral("/Resources/seedDemographics.sqlite"); }

    // The bank as the store offers it: without flagged questions and without those the course
    // already holds. The store returns the next free id through its reference argument, passed on
    // only when the caller wants it.
    QList<DemographicsQuestion> bankQuestions(int *next = nullptr)
    {
        int nextId = -1;
        const QList<DemographicsQuestion> list = store->getSeedQuestions(nextId);
        if (next)
            *next = nextId;
        return list;
    }
    // Reads the bank file directly, so flagged and already selected questions are included, unlike
    // in bankQuestions(). The argument is appended as SQL and may hold a WHERE clause, an ORDER BY
    // or nothing.
    QList<DemographicsQuestion> bankRows(const QString &where)
    {
        const auto table =
            rows(bank(), QStringLiteral("SELECT ROWID, TITLE, DESCRIPTION, CAPTION_A, CAPTION_B, "
                                        "CAPTION_C, CAPTION_D, CAPTION_E FROM seedQuestions ") +
                             where);
        QList<DemographicsQuestion> out;
        for (const QStringList &row : table)
            out << DemographicsFixture::question(row.at(0), row.at(1), row.mid(3));
        // The fixture builds a question from id, title and captions only, so the descriptions are
        // filled in afterwards from column 2 of the same rows.
        for (int i = 0; i < out.size(); ++i)
            out[i].description = table.at(i).at(2);
        return out;
    }
    // Takes the lines by value, which gives saveVotes a list it can bind to while callers pass a
    // braced list. The title is Gender for any id, so only the id tells saved questions apart.
    bool saveLines(const QString &seedId, QStringList lines)
    {
        DemographicsQuestion q = DemographicsFixture::question(
            seedId, QStringLiteral("Gender"), {QStringLiteral("Male"), QStringLiteral("Female")});
        return store->saveVotes(q, lines);
    }
};

// One remote's answer as the exporter writes it: ten fields.
QString line(const QString &remote, const QString &answer, const QString &first = QString())
{
    // For example, remote 11111111 with answer A gives "#11111111,x,7,A,1.5,00:09,2,A,00:04,". The
    // trailing comma makes the tenth field, which is empty. When no first answer is given, it
    // equals the final one.
    return QStringLiteral("#%1,x,7,%2,1.5,00:09,2,%3,00:04,")
        .arg(remote, answer, first.isEmpty() ? answer : first);
}

// Ordered by ROWID, so two results compare equal only when the same rows stand in the same order.
// The remote ID comes back as stored, at index 1.
const QString stored =
    QStringLiteral("SELECT QUESTION_ID, REMOTEID, VOTE FROM demographicsResponse ORDER BY ROWID");

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, which runs once before them,
// and slots ending in _data, which fill the table for the slot of the same name. That slot then
// runs once per table row. As the slots build their own Course, database contents do not carry
// over from one to the next.
class TestDemographicsSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // The shipped bank as the program copies it.
    void seedFile()
    {
        Course c;
        QCOMPARE(rows(c.bank(), "PRAGMA page_size"), QList<QStringList>{{"1024"}});
        QCOMPARE(rows(c.bank(), "PRAGMA encoding"), QList<QStringList>{{"UTF-8"}});
        const auto byId = rows(c.bank(), "SELECT ROWID, TITLE FROM seedQuestions ORDER BY ROWID");
        QCOMPARE(byId.size(), 82);
        QCOMPARE(byId.first(), (QStringList{"1", "Age"}));
        QCOMPARE(byId.last(), (QStringList{"82", "Youngest Child"}));
        // Sorting by title gives the same sequence as sorting by id, so the shipped bank is
        // numbered alphabetically. Later tests that pick questions by id and expect titles in a
        // certain order depend on this.
        QCOMPARE(column(rows(c.bank(), "SELECT ROWID FROM seedQuestions ORDER BY TITLE")), column(byId));
        // IS NOT also counts a NULL flag as different from 'FALSE', where <> would yield NULL and
        // let the row slip through.
        QCOMPARE(rows(c.bank(),
                      "SELECT COUNT(*) FROM seedQuestions WHERE TITLE IS NULL OR DESCRIPTION IS NULL "
                      "OR CAPTION_A IS NULL OR CAPTION_B IS NULL OR CAPTION_C IS NULL OR CAPTION_D IS "
                      "NULL OR CAPTION_E IS NULL OR DELETE_FLAG IS NOT 'FALSE'"),
                 QList<QStringList>{{"0"}});
        // Compares the first eight columns: id, title, description and five captions. Captions
        // that are not used hold empty strings, not NULL.
        QCOMPARE(
            rows(c.bank(), "SELECT * FROM seedQuestions WHERE ROWID = 40").value(0).mid(0, 8),
            (QStringList{"40", "Gender", "What is your gender?", "Male", "Female", "Transgender", "", ""}));
    }

    void schema()
    {
        Course c;
        QCOMPARE(c.store->getSetting("isRemoteIdEncrypted"), QString()); // nothing open
        // Opening is what creates the course file with its tables.
        QVERIFY(c.store->openDbConnection());
        c.store->closeDbConnections();
        // The filter hides SQLite's own tables, such as the sequence table that AUTOINCREMENT
        // brings along. Names sort by byte value, so the upper-case index comes before the
        // lower-case tables.
        const QString master =
            "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name";
        const QList<QStringList> expected{{"index", "DEMOGRAPHICS_RESPONSE_INDEX_01"},
                                          {"table", "demographicsPoll"},
                                          {"table", "demographicsResponse"},
                                          {"table", "demographicsSettings"}};
        QCOMPARE(rows(c.database(), master), expected);
        // A new file is marked as encrypted from the start, so the conversion of clear remote IDs
        // has nothing to do in it.
        QCOMPARE(rows(c.database(), "SELECT NAME, Value FROM demographicsSettings"),
                 (QList<QStringList>{{"isRemoteIdEncrypted", "True"}}));
        // SQLite keeps the statement text, so even a change in spacing fails here. AUTOINCREMENT
        // matters most: ids of deleted rows are not given out again, and bankAndCourseList relies
        // on that when it replaces a selection.
        QCOMPARE(rows(c.database(), "SELECT sql FROM sqlite_master WHERE name = 'demographicsPoll'"),
                 QList<QStringList>{
                     {"CREATE TABLE demographicsPoll(ROWID integer primary key AUTOINCREMENT,SEEDID "
                      "integer,TITLE varchar(30),DESCRIPTION varchar(300),CAPTION_A "
                      "varchar(80),CAPTION_B varchar(80),CAPTION_C varchar(80),CAPTION_D "
                      "varchar(80),CAPTION_E varchar(80),DELETE_FLAG TEXT NOT NULL DEFAULT "
                      "'FALSE')"}});

        // A second opening changes nothing.
        QVERIFY(exec(c.database(), {"INSERT INTO demographicsPoll (SEEDID, TITLE) VALUES (5, 'Kept')"}));
        // The inserted row would be lost if a second opening dropped or recreated the tables.
        const auto before = rows(c.database(), "SELECT * FROM demographicsPoll");
        QVERIFY(c.store->openDbConnection());
        c.store->closeDbConnections();
        QCOMPARE(rows(c.database(), "SELECT * FROM demographicsPoll"), before);
        QCOMPARE(rows(c.database(), master), expected);
    }

    // Before a course is set nothing is opened: the path would name the
    // root folder.
    void noCourse()
    {
        Course c;
        // Shares the variables with the settings in c, whose course is set. The empty path below
        // shows that the course belongs to the settings object and not to the variables.
        BallotixSettings none(c.variables.get());
        QVERIFY(none.getCurrentCoursePath().isEmpty());
        DemographicsSettings store(&none);
        QVERIFY(!store.saveSelectedQuestions(c.bankRows("WHERE ROWID = 1"), {}));
        QVERIFY(store.getAllQuestions().isEmpty());
        QStringList lines{line("11111111", "A")};
        DemographicsQuestion q = DemographicsFixture::question("1", "Age", {});
        QVERIFY(!store.saveVotes(q, lines));
        QVERIFY(!QFileInfo::exists("/Demographics.sqlite"));
    }

    void settingsTrimAndUpsert()
    {
        Course c;
        QVERIFY(c.store->openDbConnection());
        // Names and values are stored without surrounding spaces, and getSetting trims the name it
        // looks up as well. Both work on the connection opened above.
        QVERIFY(c.store->putSettings({{" EnableAutoAdvance ", " TRUE "}, {"AutoAdvanceTimer", "01:15"}}));
        const QString rowid = "SELECT ROWID FROM demographicsSettings WHERE NAME = 'EnableAutoAdvance'";
        QCOMPARE(c.store->getSetting("EnableAutoAdvance  "), QString("TRUE"));
        QVERIFY(c.store->putSettings({{"EnableAutoAdvance", "FALSE"}}));
        QCOMPARE(c.store->getSetting("EnableAutoAdvance"), QString("FALSE"));
        QCOMPARE(c.store->getSetting("Unknown"), QString());
        c.store->closeDbConnections();
        // Three rows are the encryption flag from the creation of the file plus the two settings.
        // Writing EnableAutoAdvance a second time changed its row and added none.
        QCOMPARE(rows(c.database(), "SELECT COUNT(*) FROM demographicsSettings"), QList<QStringList>{{"3"}});
        const auto id = rows(c.database(), rowid);

        // The keys say which settings are wanted and the values are overwritten. The starting "x"
        // is replaced by the stored value, and an unknown name ends up empty instead of keeping
        // its "FALSE".
        QMap<QString, QString> values{
            {"EnableAutoAdvance", "x"}, {"AutoAdvanceTimer", "00:30"}, {"Nope", "FALSE"}};
        c.store->getSelectedQuestions(values);
        QCOMPARE(values, (QMap<QString, QString>{
                             {"EnableAutoAdvance", "FALSE"}, {"AutoAdvanceTimer", "01:15"}, {"Nope", ""}}));
        // The same ROWID as before shows that reading the settings does not delete and insert the
        // row again.
        QCOMPARE(rows(c.database(), rowid), id);

        // Another course, another file.
        QVERIFY(DemographicsFixture::select(*c.store, c.bankRows("WHERE ROWID = 1")));
        c.use("Chemistry");
        QVERIFY(c.store->getAllQuestions().isEmpty());
        // Just asking for the list created the file of the new course.
        QVERIFY(QFileInfo::exists(c.database()));
        c.use("Physics");
        QCOMPARE(titles(c.store->getAllQuestions()), QStringList{"Age"});
    }

    void bankAndCourseList()
    {
        Course c;
        int next = 0;
        QCOMPARE(c.store->getSeedIds(), QString());
        QCOMPARE(c.bankQuestions(&next).size(), 82);
        QCOMPARE(next, 83);
        // Listing the bank and asking for the selected ids must work for a course without a
        // database, and must not create one.
        QVERIFY(!QFileInfo::exists(c.database()));

        QVERIFY(DemographicsFixture::select(*c.store, c.bankRows("WHERE ROWID IN (1, 40) ORDER BY ROWID")));
        QCOMPARE(c.store->getSeedIds(), QString("1,40"));
        const QList<DemographicsQuestion> left = c.bankQuestions();
        // The bank holds 82 questions and the course now has two of them, which leaves 80 to
        // offer.
        QCOMPARE(left.size(), 80);
        QVERIFY(!ids(left).contains("1") && !ids(left).contains("40"));
        // Titles come from the course list and not from the bank: question 3 exists in the bank
        // but is not selected, so its title is empty. The keys come back as they were passed.
        QCOMPARE(c.store->getQuestionTitle({"40", "3"}),
                 (QMap<QString, QString>{{"40", "Gender"}, {"3", ""}}));
        // An id compares with the integer column as SQLite compares it.
        QCOMPARE(c.store->getQuestionTitle({"040", " 40", "40.0", "4e1", "0x28", "Gender"}),
                 (QMap<QString, QString>{{"040", "Gender"},
                                         {" 40", "Gender"},
                                         {"40.0", "Gender"},
                                         {"4e1", "Gender"},
                                         {"0x28", ""},
                                         {"Gender", ""}}));
        QCOMPARE(c.store->getQuestionTitle({}), (QMap<QString, QString>{}));

        // C, A, B back in that order, each row above every earlier one.
        const auto earlier =
            rows(c.database(), "SELECT MAX(ROWID) FROM demographicsPoll").value(0).value(0).toInt();
        // Descending titles give the ids 15, 10 and 1, so a store that returned the list in id
        // order or alphabetically would fail below.
        const QList<DemographicsQuestion> cab = c.bankRows("WHERE ROWID IN (15, 1, 10) ORDER BY TITLE DESC");
        QVERIFY(c.store->saveSelectedQuestions(cab, {{"EnableAutoAdvance", "TRUE"}}));
        QMap<QString, QString> values{{"EnableAutoAdvance", ""}};
        const QList<DemographicsQuestion> back = c.store->getSelectedQuestions(values);
        QCOMPARE(titles(back), (QStringList{"Commute Time", "Children", "Age"}));
        QCOMPARE(back.at(0).captions, cab.at(0).captions);
        QCOMPARE(values.value("EnableAutoAdvance"), QString("TRUE"));
        // Even the smallest new ROWID lies above the largest old one, which shows both that the
        // old selection is gone and that its row numbers were not used again.
        QVERIFY(rows(c.database(), "SELECT MIN(ROWID) FROM demographicsPoll").value(0).value(0).toInt() >
                earlier);

        // A flag-deleted question leaves the bank list, not the course list;
        // the next id still counts it.
        QVERIFY(c.store->saveSeedQuestionChanges({}, {}, {{"1", c.bankRows("WHERE ROWID = 1").at(0)}}));
        // Deleting only sets the flag and leaves the row in place, which is why the highest id,
        // and with it the next one, stays the same.
        QCOMPARE(rows(c.bank(), "SELECT DELETE_FLAG FROM seedQuestions WHERE ROWID = 1"),
                 QList<QStringList>{{"TRUE"}});
        // Empties the course list first. A selected question is missing from the bank list anyway,
        // so only now does the absence of question 1 prove that the flag works.
        QVERIFY(DemographicsFixture::select(*c.store, {}));
        QVERIFY(!ids(c.bankQuestions(&next)).contains("1"));
        QCOMPARE(next, 83);
        QVERIFY(DemographicsFixture::select(*c.store, cab));
        QCOMPARE(titles(c.store->getAllQuestions()).last(), QString("Age"));

        // Found by exact title, the lower id of a doubled one; a new title is added.
        QCOMPARE(c.store->getSeedId(DemographicsFixture::question("", " Gender ", {})), QString("40"));
        // putSeedQuestion adds without looking for the title, so a second Gender gets id 83. The
        // lookup still answers 40, the lower of the two, while "gender" differs in case, matches
        // nothing and is added as 84.
        QVERIFY(c.store->putSeedQuestion(DemographicsFixture::question("", "Gender", {"Other"})));
        c.store->closeDbConnections();
        QCOMPARE(c.store->getSeedId(DemographicsFixture::question("", "Gender", {})), QString("40"));
        QCOMPARE(c.store->getSeedId(DemographicsFixture::question("", "gender", {})), QString("84"));
        c.store->closeDbConnections();
    }

    void addedIdsAndEdits()
    {
        Course c;
        QVERIFY(exec(c.bank(), {"INSERT INTO seedQuestions (ROWID, TITLE) VALUES (98, 'Highest')"}));
        int next = 0;
        c.bankQuestions(&next);
        // The next id is the highest one plus one, here 98 + 1. The gap from 83 to 97 is not
        // filled.
        QCOMPARE(next, 99);
        DemographicsQuestion edited = c.bankRows("WHERE ROWID = 2").at(0);
        edited.title = "  Region ";
        edited.captions[3] = "Island";
        // The arguments are additions, edits and deletions, each keyed by id. Additions keep the
        // id they are given, and titles and captions lose surrounding spaces.
        QVERIFY(c.store->saveSeedQuestionChanges(
            {{"100", DemographicsFixture::question("100", "Second", {"B"})},
             {"99", DemographicsFixture::question("99", " First ", {" A "})}},
            {{"2", edited}}, {}));
        QCOMPARE(rows(c.bank(), "SELECT ROWID, TITLE, CAPTION_A FROM seedQuestions WHERE ROWID > 98"),
                 (QList<QStringList>{{"99", "First", "A"}, {"100", "Second", "B"}}));
        QCOMPARE(rows(c.bank(), "SELECT TITLE, CAPTION_D FROM seedQuestions WHERE ROWID = 2"),
                 (QList<QStringList>{{"Region", "Island"}}));

        // All or nothing: a failing edit takes the additions with it.
        QVERIFY(exec(c.bank(), {"CREATE TRIGGER refuse BEFORE UPDATE ON seedQuestions BEGIN "
                                "SELECT RAISE(ABORT, 'injected'); END"}));
        QVERIFY(!c.store->saveSeedQuestionChanges(
            {{"101", DemographicsFixture::question("101", "Third", {})}}, {{"2", edited}}, {}));
        // The 82 shipped questions plus 98, 99 and 100 make 85. Question 101 would be the 86th if
        // the addition had survived the refused edit.
        QCOMPARE(rows(c.bank(), "SELECT COUNT(*) FROM seedQuestions"), QList<QStringList>{{"85"}});
    }

    void hostileTexts_data()
    {
        // Texts that would end a string, begin a comment or split a list if they were pasted into
        // a statement. They must come back unchanged.
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "It's";
        QTest::newRow("double quote") << "Say \"yes\"";
        QTest::newRow("comment") << "a -- b";
        QTest::newRow("injection") << "'); DROP TABLE seedQuestions; --";
        QTest::newRow("comma") << "one, two";
    }
    void hostileTexts()
    {
        QFETCH(QString, text);
        Course c;
        const DemographicsQuestion q = DemographicsFixture::question("83", text, {text, "B"});
        QVERIFY(c.store->saveSeedQuestionChanges({{"83", q}}, {}, {}));
        QCOMPARE(c.bankRows("WHERE ROWID = 83").value(0).title, text);
        QVERIFY(DemographicsFixture::select(*c.store, {q}));
        QCOMPARE(c.store->getAllQuestions().value(0).captions.value(0), text);
        // An unknown title would be added under the next id, so 83 shows that the text was matched
        // and not stored a second time.
        QCOMPARE(c.store->getSeedId(DemographicsFixture::question("", text, {})), QString("83"));
        c.store->closeDbConnections();
        // The bank now has 83 questions and the selected one is left out, which gives 82. The
        // count also shows that the table still exists.
        QCOMPARE(c.bankQuestions().size(), 82);
    }

    void seedIdsAreBoundAsNumbers()
    {
        Course c;
        QVERIFY(DemographicsFixture::select(*c.store, {DemographicsFixture::question("1) OR (1=1", "Odd", {}),
                                                       DemographicsFixture::question("2", "Area", {})}));
        QCOMPARE(c.store->getSeedIds(), QString("1) OR (1=1,2"));
        // Only question 2 is left out: 82 - 1 = 81. Bound as a value, the odd id equals no ROWID,
        // so it does not even hide question 1; as statement text it would have changed the
        // condition.
        QCOMPARE(c.bankQuestions().size(), 81);
        QVERIFY(!ids(c.bankQuestions()).contains("2"));
    }

    // The exporter's ten-field line, field by field.
    void answerLine()
    {
        Course c;
        // The id loses its spaces, the remote loses the # and its space, and the answer becomes
        // upper case. The second and the tenth field are not stored. The sixth field, 00:12, goes
        // to FIRST_RESPONSE_TIME and is read back as voteTime; the ninth, 00:07, goes to
        // TIME_TAKEN and is read back as firstVoteTime.
        QVERIFY(c.saveLines(" 40 ", {"#1A2B3C4D , unused,12.5,b,0.5,00:12,3,A,00:07,tail"}));
        const auto table =
            rows(c.database(), "SELECT QUESTION_ID, TITLE, CAPTION_B, REMOTEID, VOTE, TOTAL_SCORE, "
                               "SCORE_FOR_VOTE, FIRST_RESPONSE_TIME, TOTAL_ATTEMPTS, FIRST_VOTE, "
                               "TIME_TAKEN FROM demographicsResponse");
        QCOMPARE(table.size(), 1);
        QStringList row = table.at(0);
        // Taken out of the row because its cipher text is checked for its form and not against a
        // fixed value.
        const QString cipher = row.takeAt(3);
        QCOMPARE(row,
                 (QStringList{"40", "Gender", "Female", "B", "12.5", "0.5", "00:12", "3", "A", "00:07"}));
        // fromHex skips characters that are not hex digits, so the size check demands hex text for
        // at least 16 bytes.
        QVERIFY(!cipher.contains("1A2B3C4D") && QByteArray::fromHex(cipher.toLatin1()).size() >= 16);

        const QList<DemographicsResponse> back = c.store->getResponses("40");
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.at(0).remoteId, QString("1A2B3C4D"));
        QCOMPARE(back.at(0).vote, QString("B"));
        QCOMPARE(back.at(0).firstVote, QString("A"));
        QCOMPARE(back.at(0).attempts, 3);
        QCOMPARE(back.at(0).score, 0.5);
        QCOMPARE(back.at(0).totalScore, 12.5);
        QCOMPARE(back.at(0).voteTime, QString("00:12"));
        QCOMPARE(back.at(0).firstVoteTime, QString("00:07"));
        QCOMPARE(back.at(0).title, QString("Gender"));

        // The same remote encrypts alike in every course.
        c.use("Chemistry");
        QVERIFY(c.saveLines("40", {line("1A2B3C4D", "A")}));
        // Because the encryption gives the same text each time, a remote can be recognised by
        // comparing stored values.
        QCOMPARE(rows(c.database(), stored).value(0).value(1), cipher);
    }

    void answersReplaced()
    {
        Course c;
        QVERIFY(c.saveLines("40", {line("11111111", "A"), line("22222222", "A")}));
        // Second answer replaces; no answer keeps the old row; upper case.
        QVERIFY(c.saveLines("40", {line("11111111", "b"), line("22222222", " ", " ")}));
        QMap<QString, QString> votes;
        for (const DemographicsResponse &r : c.store->getResponses("40"))
            votes.insert(r.remoteId, r.vote);
        QCOMPARE(votes, (QMap<QString, QString>{{"11111111", "B"}, {"22222222", "A"}}));
        // The map above would hide a duplicate, since a later row for the same remote overwrites
        // the earlier one. The row count rules that out.
        QCOMPARE(rows(c.database(), "SELECT COUNT(*) FROM demographicsResponse"), QList<QStringList>{{"2"}});

        // These lines have six fields instead of ten, so the save fails and stores neither of
        // them. An empty list of lines counts as a failure too.
        QVERIFY(!c.saveLines("40", {"#33333333,,0,A,0,00:01", "#44444444,,0,A,0,00:01"}));
        QVERIFY(!c.saveLines("40", {}));
        // An empty question id asks for the answers to all questions.
        QCOMPARE(c.store->getResponses(QString()).size(), 2);

        // All questions, ordered by id as text.
        QVERIFY(c.saveLines("2", {line("11111111", "C")}));
        QVERIFY(c.saveLines("10", {line("11111111", "D")}));
        QCOMPARE(
            column(rows(c.database(), "SELECT QUESTION_ID FROM demographicsResponse ORDER BY QUESTION_ID")),
            (QStringList{"10", "2", "40", "40"}));
        QStringList order;
        for (const DemographicsResponse &r : c.store->getResponses(QString()))
            order << r.questionId;
        QCOMPARE(order, (QStringList{"10", "2", "40", "40"}));
    }

    void answersAllOrNothing()
    {
        Course c;
        QVERIFY(c.saveLines("40", {line("11111111", "A")}));
        const auto before = rows(c.database(), stored);
        {
            ReadOnlyFolder readOnly(c.coursePath, {c.folder.path(), c.folder.path() + "/Classes"});
            // The lines hold one new remote and one changed answer, so a partial save would show
            // up either as an extra row or as a changed vote.
            QVERIFY(!c.saveLines("40", {line("22222222", "A"), line("11111111", "B")}));
        }
        QCOMPARE(rows(c.database(), stored), before);
        // A journal left behind would mean that a transaction was not finished properly.
        QVERIFY(!QFileInfo::exists(c.database() + "-journal"));

        // A refused cipher text stores nothing: all remotes would share it.
        const QString broken = c.folder.filePath("broken-keys.csv");
        writeFile(broken, "\"1\",\"short\"\r\n");
        QVERIFY(!SchoolCryptKey::loadKeyTable(broken));
        DemographicsSettings fresh(c.settings.get());
        DemographicsQuestion q = DemographicsFixture::question("40", "G", {});
        QStringList lines{line("33333333", "A")};
        QVERIFY(!fresh.saveVotes(q, lines));
        // The key table is shared by the whole process, not held by a store, so it has to be
        // loaded again or later tests could not save answers.
        QVERIFY(SchoolCryptKey::loadKeyTable(SchoolCryptKey::defaultKeyTablePath()));
        QCOMPARE(rows(c.database(), stored), before);
    }

    void clearIdsConvertedOnce()
    {
        Course c;
        QVERIFY(c.store->openDbConnection());
        c.store->closeDbConnections();
        // Removing the flag and inserting plain IDs imitates a file from before encryption. The
        // missing flag is what makes the next reading convert the rows.
        const QStringList clear{"DELETE FROM demographicsSettings",
                                "INSERT INTO demographicsResponse (QUESTION_ID, REMOTEID, VOTE) VALUES "
                                "('40', '11111111', 'A'), ('40', '22222222', 'B'), ('1', '33333333', 'C')"};
        // The trigger refuses the second of three rows, so the first one has already been changed
        // when the conversion fails.
        QVERIFY(exec(c.database(),
                     clear + QStringList{"CREATE TRIGGER refuse BEFORE UPDATE ON demographicsResponse "
                                         "WHEN NEW.ROWID = 2 BEGIN SELECT RAISE(ABORT, 'x'); END"}));
        // An interrupted conversion leaves every ID clear and no flag.
        QVERIFY(c.store->getResponses("40").isEmpty());
        // The first ID is clear again as well, so the whole conversion was rolled back. With no
        // flag written either, the next reading can start over.
        QCOMPARE(column(rows(c.database(), stored), 1), (QStringList{"11111111", "22222222", "33333333"}));
        QCOMPARE(rows(c.database(), "SELECT COUNT(*) FROM demographicsSettings"), QList<QStringList>{{"0"}});

        QVERIFY(exec(c.database(), {"DROP TRIGGER refuse"}));
        QStringList remotes;
        for (const DemographicsResponse &r : c.store->getResponses(QString()))
            remotes << r.remoteId;
        QCOMPARE(remotes.value(0), QString("33333333")); // question "1" first
        remotes.sort();
        QCOMPARE(remotes, (QStringList{"11111111", "22222222", "33333333"}));
        const auto converted = rows(c.database(), stored);
        QVERIFY(!column(converted, 1).contains("11111111"));
        QCOMPARE(
            rows(c.database(), "SELECT Value FROM demographicsSettings WHERE NAME = 'isRemoteIdEncrypted'"),
            QList<QStringList>{{"True"}});
        // With the flag set, reading again must leave the rows alone. A second conversion would
        // encrypt the cipher text and the ID would no longer come back as 33333333.
        QCOMPARE(c.store->getResponses("1").value(0).remoteId, QString("33333333"));
        QCOMPARE(rows(c.database(), stored), converted);
    }

    void import_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<QStringList>("list"); // seed id:title
        QTest::addColumn<int>("added");        // bank rows the import adds
        // Covers the matching rules: ' TRUE ' counts as selected, 'false' is skipped and an XML
        // comment does no harm. Age is found in the bank as question 1, whereas age differs in
        // case and is added as 83.
        const QByteArray three = "<Q Selected=' TRUE ' Title='Age' Descrip='How old?' A='young' B='old'/>"
                                 "<Q Selected='false' Title='Area' Descrip='d'/><!-- note -->"
                                 "<Q Selected='true' Title='age' Descrip='lower case' A='x'/>";
        // A time in AutoAdvance switches the feature on and becomes the timer, without its spaces.
        QTest::newRow("timer") << "<D AutoAdvance=' 00:45 '>" + three + "</D>"
                               << "TRUE"
                               << "00:45" << QStringList{"1:Age", "83:age"} << 1;
        // The value false switches the feature off and the timer falls back to 00:30. A missing
        // attribute, in the next row, gives TRUE with an empty timer, and so do files that cannot
        // be parsed.
        QTest::newRow("off") << QByteArray("<D AutoAdvance='false'/>") << "FALSE"
                             << "00:30" << QStringList() << 0;
        QTest::newRow("no attribute") << QByteArray("<D/>") << "TRUE"
                                      << "" << QStringList() << 0;
        QTest::newRow("no XML") << QByteArray("not xml") << "TRUE"
                                << "" << QStringList() << 0;
        // What parsed before the damage is not imported either.
        QTest::newRow("cut off") << "<D AutoAdvance='01:00'>" + three +
                                        "<Q Selected='TRUE' Title='New'/><Q Sel"
                                 << "TRUE"
                                 << "" << QStringList() << 0;
        // All three questions are complete here and only the closing root tag is missing, yet
        // nothing may be imported.
        QTest::newRow("unclosed") << "<D AutoAdvance='01:00'>" + three << "TRUE"
                                  << "" << QStringList() << 0;
        // Characters no XML name may hold: the file is not well-formed.
        const QList<QPair<const char *, const char *>> names{{"}", "X}"}, {"{", "X{"}, {"U+007F", "X\x7F"}};
        // Apart from the one attribute name the document is valid and would import Age, so an
        // empty list can only come from refusing that name.
        for (const auto &name : names)
            QTest::addRow("%s in an attribute name", name.first)
                << "<D AutoAdvance='00:45'><Q Selected='TRUE' Title='Age' " + QByteArray(name.second) +
                       "='x'/></D>"
                << "TRUE"
                << "" << QStringList() << 0;
    }
    void import()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, enable);
        QFETCH(QString, timer);
        QFETCH(QStringList, list);
        QFETCH(int, added);
        Course c;
        // Counted before the import, so that the expected number is a difference and does not
        // depend on the size of the shipped bank.
        const int shipped = c.bankRows(QString()).size();
        writeFile(c.coursePath + "/Demographics.xml", xml);
        // With an empty path the store looks for Demographics.xml in the course folder.
        c.store->portFromXmlToDatabase(QString());
        QCOMPARE(c.bankRows(QString()).size(), shipped + added);
        QMap<QString, QString> values{{"EnableAutoAdvance", ""}, {"AutoAdvanceTimer", ""}};
        QStringList got;
        for (const DemographicsQuestion &q : c.store->getSelectedQuestions(values))
            got << q.seedId + ":" + q.title;
        QCOMPARE(got, list);
        QCOMPARE(values.value("EnableAutoAdvance"), enable);
        QCOMPARE(values.value("AutoAdvanceTimer"), timer);
        if (!list.isEmpty()) {
            // The course list takes the captions from the file, even for Age, whose id came from a
            // match in the bank.
            QCOMPARE(c.store->getAllQuestions().at(0).captions.mid(0, 2), (QStringList{"young", "old"}));
            QCOMPARE(c.bankRows("WHERE ROWID = 83").value(0).description, QString("lower case"));
        }

        // Once: a second showing imports nothing.
        QVERIFY(DemographicsFixture::select(*c.store, {}));
        // The course database exists by now, and without a given path that alone prevents the
        // import. The list was emptied first so that imported questions would show.
        c.store->portFromXmlToDatabase(QString());
        QVERIFY(c.store->getAllQuestions().isEmpty());
    }

    // An absent Title reads as the empty title: matched in the bank like any
    // other, never as a NULL title that no lookup finds again.
    void importUntitledQuestion()
    {
        Course c;
        const int shipped = c.bankRows(QString()).size();
        const QString xml = c.coursePath + "/Demographics.xml";
        writeFile(xml,
                  "<D><Q Selected='TRUE' Descrip='no title' A='yes'/><Q Selected='TRUE' Title='Age'/></D>");
        c.store->portFromXmlToDatabase(QString());
        // The order is that of the file and not of the ids: the untitled question was added as 83,
        // then Age was found as 1.
        QCOMPARE(ids(c.store->getAllQuestions()), (QStringList{"83", "1"}));
        QCOMPARE(titles(c.store->getAllQuestions()), (QStringList{"", "Age"}));
        // The query would also return a row with a NULL title. Only one row comes back, and its
        // missing caption B is an empty string, because rows() would show NULL as a marker.
        QCOMPARE(rows(c.bank(), "SELECT ROWID, TITLE, DESCRIPTION, CAPTION_A, CAPTION_B FROM seedQuestions "
                                "WHERE TITLE IS NULL OR TITLE = ''"),
                 (QList<QStringList>{{"83", "", "no title", "yes", ""}}));
        // Importing the file again finds that row: the bank stays as it is.
        const QString wholeBank = "SELECT ROWID, * FROM seedQuestions ORDER BY ROWID";
        const auto bank = rows(c.bank(), wholeBank);
        QCOMPARE(bank.size(), shipped + 1);
        // A given path imports even though the database exists. Doing it twice would add rows 84
        // and 85 if the empty title were not found.
        c.store->portFromXmlToDatabase(xml);
        c.store->portFromXmlToDatabase(xml);
        QCOMPARE(rows(c.bank(), wholeBank), bank);
        QCOMPARE(ids(c.store->getAllQuestions()), (QStringList{"83", "1"}));
    }

    // Character references beyond U+FFFF, in hexadecimal and decimal, and a
    // character of that plane written as itself, are stored whole.
    void importOutsideBasicPlane()
    {
        Course c;
        // The title, description and caption A all hold the same character: hexadecimal 1F600 is
        // decimal 128512, and the four bytes are its UTF-8 form. Caption B uses 10FFFF, the
        // highest code point there is.
        writeFile(
            c.coursePath + "/Demographics.xml",
            "<D><Q Selected='TRUE' Title='Mood &#x1F600;' Descrip='&#128512; or not' A='\xF0\x9F\x98\x80'"
            " B='&#x10FFFF;'/></D>");
        c.store->portFromXmlToDatabase(QString());
        const QList<DemographicsQuestion> imported = c.store->getAllQuestions();
        QCOMPARE(imported.size(), 1);
        // QString holds this character as two UTF-16 units, D83D and DE00. Code that cut a
        // reference down to 16 bits would give a different text.
        const QString smile = QString::fromUcs4(U"\U0001F600");
        QCOMPARE(imported.at(0).title, QStringLiteral("Mood ") + smile);
        QCOMPARE(imported.at(0).description, smile + QStringLiteral(" or not"));
        QCOMPARE(imported.at(0).captions.mid(0, 2), (QStringList{smile, QString::fromUcs4(U"\U0010FFFF")}));
        QCOMPARE(c.bankRows("WHERE ROWID = 83").value(0).title, QStringLiteral("Mood ") + smile);
    }

    void importWhenAsked()
    {
        Course c;
        // Both files: nothing is imported.
        QVERIFY(DemographicsFixture::select(*c.store, c.bankRows("WHERE ROWID = 2")));
        // Names Gender while the course already has Area, so the title in the list shows whether
        // the import ran.
        const QByteArray xml = "<D AutoAdvance='01:00'><Q Selected='TRUE' Title='Gender'/></D>";
        writeFile(c.coursePath + "/Demographics.xml", xml);
        c.store->portFromXmlToDatabase(QString());
        QCOMPARE(titles(c.store->getAllQuestions()), QStringList{"Area"});
        // A given path imports after emptying the list.
        const QString other = c.folder.filePath("elsewhere.xml");
        writeFile(other, xml);
        // The path is trimmed before use. Gender is found in the bank as 40, and Area is gone
        // because the list was emptied first.
        c.store->portFromXmlToDatabase(" " + other + " ");
        QCOMPARE(ids(c.store->getAllQuestions()), QStringList{"40"});
        // A missing course file is no import.
        c.use("Empty");
        c.store->portFromXmlToDatabase(QString());
        QVERIFY(!QFileInfo::exists(c.database()));
    }

    // Another component's connection of the same use stays open.
    void answerKeySurvives()
    {
        Course c;
        // Stands in for the other component: a connection under a fixed name, opened on an
        // unrelated file.
        QSqlDatabase key = QSqlDatabase::addDatabase("QSQLITE", "forSQLITE");
        key.setDatabaseName(c.folder.filePath("key.sqlite"));
        QVERIFY(key.open());
        QVERIFY(c.saveLines("40", {line("11111111", "A")}));
        c.bankQuestions();
        writeFile(c.coursePath + "/Demographics.xml", "<D/>");
        // The path is given because saveLines has already created the course database, so an
        // import without one would do nothing.
        c.store->portFromXmlToDatabase(c.coursePath + "/Demographics.xml");
        // The title is unknown, so this call also writes to the bank before the connections are
        // closed.
        QVERIFY(c.store->getSeedId(DemographicsFixture::question("", "New", {})) == "83");
        c.store->closeDbConnections();
        QVERIFY(QSqlDatabase::contains("forSQLITE"));
        QVERIFY(key.isOpen());
        key.close();
        // Replaces the handle with an empty one, because Qt warns if a connection is removed while
        // a handle still refers to it.
        key = QSqlDatabase();
        QSqlDatabase::removeDatabase("forSQLITE");
    }
};

// Runs the class with a core application, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDemographicsSettings)
#include "tst_demographicssettings.moc"
