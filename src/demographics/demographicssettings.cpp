/*
 * Keeps a course's demographic questions, settings and answers in an SQLite database in the
 * course's folder, and reads and changes a separate question bank under ./Resources. The load,
 * save and import operations open the connection they need and close both when done, while
 * getSeedId() and putSeedQuestion() leave the bank open. Opening the course database also creates
 * its tables and encrypts remote IDs still stored clear, so that has to happen before a caller
 * starts its own transaction. Helpers such as getSetting(), putSettings() and readCourseList()
 * count on an open connection. Saves of several rows run in one transaction, which finish()
 * commits or rolls back.
 */
#include "demographics/demographicssettings.h"

#include "core/ballotixsettings.h"
#include "core/decryption.h"
#include "core/encryption.h"
#include "core/guardedxml.h"
#include "core/logs.h"
#include "core/schoolcryptkey.h"
#include "demographics/dbconnection.h"

#include <QAtomicInt>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QXmlStreamReader>

#include <cmath>

// The SQL below spells both table names out, so changing a constant alone does not change which
// table is read or written.
const QString DemographicsSettings::pollTable = QStringLiteral("demographicsPoll");
const QString DemographicsSettings::responseTable = QStringLiteral("demographicsResponse");

namespace {

// The key-table entry that encrypts stored remote IDs: the same in every
// course, so one remote's rows match across polls.
const char remoteIdKeyEntry[] = "13";

// Qt registers connections by name for the whole process, and adding one under a name in use
// replaces the older one. The number keeps two stores apart: a first call with "forSQLITE" gives
// "forSQLITE-store-0", the next call ends in 1 whatever its prefix.
QString connectionName(const char *use)
{
    // Atomic, so that stores built in different threads do not draw the same number.
    static QAtomicInt counter;
    return QStringLiteral("%1-store-%2").arg(QLatin1String(use)).arg(counter.fetchAndAddRelaxed(1));
}

// Executes a prepared query with the values bound so far. Executing also resets the bind position,
// so a loop can call addBindValue() again from the first placeholder without preparing anew.
bool run(QSqlQuery &query, const char *what)
{
    if (query.exec())
        return true;
    BXWARNING << "DemographicsSettings:" << what << "failed:" << query.lastError().text().trimmed();
    return false;
}

// Executes the given SQL text directly, for statements without bound values.
bool run(QSqlQuery &query, const QString &statement, const char *what)
{
    if (query.exec(statement))
        return true;
    BXWARNING << "DemographicsSettings:" << what << "failed:" << query.lastError().text().trimmed();
    return false;
}

// The text an id compares as against the integer SEEDID column: SQLite
// reads a number written otherwise (" 40", "040", "40.0") as that integer.
QString integerColumnText(const QString &id)
{
    // "040" and " 40" both parse here as base 10 and come back as "40".
    bool isInteger = false;
    const qlonglong whole = id.trimmed().toLongLong(&isInteger);
    if (isInteger)
        return QString::number(whole);
    bool isNumber = false;
    // "40.0" fails the integer parse but equals its truncation, so it becomes "40"; "40.5" does
    // not and stays as it is. The bound of 9.0e18 lies below the largest qlonglong, about 9.22e18,
    // so the cast cannot overflow.
    const double number = id.trimmed().toDouble(&isNumber);
    if (isNumber && std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e18)
        return QString::number(qlonglong(number));
    return id;
}

// This order is a contract: questionFrom() and getResponses() read the columns by position,
// bindTexts() binds in the same sequence, and the INSERT statements carry seven placeholders for
// them. A column added or moved here has to change in all of those.
const char questionColumns[] = "TITLE, DESCRIPTION, CAPTION_A, CAPTION_B, CAPTION_C, CAPTION_D, CAPTION_E";

// Seed id (column 0) and the seven texts after it.
DemographicsQuestion questionFrom(const QSqlQuery &query)
{
    DemographicsQuestion q;
    q.seedId = query.value(0).toString().trimmed();
    q.title = query.value(1).toString().trimmed();
    q.description = query.value(2).toString().trimmed();
    // Five captions are appended even when columns are NULL or empty, so a caption's index keeps
    // matching its letter: 0 is CAPTION_A, 4 is CAPTION_E.
    for (int i = 0; i < 5; ++i)
        q.captions << query.value(3 + i).toString().trimmed();
    return q;
}

// An absent text is stored as the empty text: a NULL title matches no
// title, so a bank lookup of it would never find the row it added.
QString storedText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Qt binds a null QString as SQL NULL but an empty one as '', hence the explicit empty
    // literal.
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}

// Appends seven values after whatever is already bound. A caller binds an id before or after this
// call according to where its placeholder stands: first in the course's INSERT, last in the bank's
// UPDATE.
void bindTexts(QSqlQuery &query, const DemographicsQuestion &q)
{
    query.addBindValue(storedText(q.title));
    query.addBindValue(storedText(q.description));
    for (int i = 0; i < 5; ++i)
        query.addBindValue(storedText(q.caption(i)));
}

// Accepts plain digits that fit 64 bits. toLongLong() alone would also take a sign or leading
// blanks, so "-5" and "+5" are turned down by the first-character test, which is reached only when
// the text is not empty.
bool isDecimal(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok && !text.isEmpty() && text.at(0).isDigit();
}

// Commits or, when anything failed, rolls back.
bool finish(QSqlDatabase db, bool ok)
{
    // Expects a transaction already begun on this connection.
    if (ok && db.commit())
        return true;
    if (ok)
        BXWARNING << "DemographicsSettings: commit failed:" << db.lastError().text().trimmed();
    // Reached after a failed commit too, so the connection is not left inside the old transaction,
    // where the next transaction() would fail.
    db.rollback();
    return false;
}

} // namespace

// Opens nothing; the two names are registered with Qt at the first open. Each store has its own
// pair, so closing one store's connections leaves another's alone.
DemographicsSettings::DemographicsSettings(BallotixSettings *settings, QObject *parent)
    : QObject(parent), settings(settings), courseConnection(connectionName("forSQLITE")),
      seedConnection(connectionName("forSEEDSQLITE")), encryptor(new Encryption(this)),
      decryptor(new Decryption(this))
{
}

// Taken at the first use: a store that never touches an answer never reads
// the key table.
const QString &DemographicsSettings::cipherKey()
{
    // The key is kept for the store's lifetime once it is not empty; an empty result is asked for
    // again at the next use.
    if (key.isEmpty())
        key = SchoolCryptKey().getKey(QLatin1String(remoteIdKeyEntry));
    return key;
}

DemographicsSettings::~DemographicsSettings()
{
    // The bank may still be open here after getSeedId() or putSeedQuestion().
    closeDbConnections();
}

QString DemographicsSettings::databasePath() const
{
    const QString folder = settings ? settings->getCurrentCoursePath() : QString();
    return QString(folder + QStringLiteral("/Demographics.sqlite")).trimmed();
}

QString DemographicsSettings::seedDatabasePath()
{
    // Relative to the working directory, not to the program's own folder.
    return QStringLiteral("./Resources/seedDemographics.sqlite");
}

QSqlDatabase DemographicsSettings::courseDb() const
{
    // Passing false stops Qt from opening the connection as a side effect. For a name not yet
    // registered this returns an invalid database whose isOpen() is false, which is what
    // openDbConnection() tests.
    return QSqlDatabase::database(courseConnection, false);
}

QSqlDatabase DemographicsSettings::seedDb() const
{
    return QSqlDatabase::database(seedConnection, false);
}

// True means that the file is open, its tables exist and its remote IDs are encrypted. The last
// two steps also run on a connection already open and then change nothing. Call it before
// transaction(): encryptPreviousVotingData() may begin its own, and SQLite does not nest them.
bool DemographicsSettings::openDbConnection()
{
    if (!courseDb().isOpen()) {
        // Without a course the path would name the root folder.
        if (!settings || settings->getCurrentCoursePath().trimmed().isEmpty()) {
            BXWARNING << "DemographicsSettings: no current course";
            return false;
        }
        // The path is fixed at this moment. If the current course changes while the connection is
        // open, work continues on the old course's file until closeDbConnections().
        m_databasePath = databasePath();
        QSqlDatabase db = QSqlDatabase::contains(courseConnection)
                              ? QSqlDatabase::database(courseConnection, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), courseConnection);
        db.setDatabaseName(m_databasePath);
        const bool opened = db.open();
        BXDEBUG << "m_db.open()=" << opened;
        if (!opened) {
            BXWARNING << "DemographicsSettings: the course database does not open:" << db.lastError().text();
            return false;
        }
    }
    return createTables() && checkVotingTable();
}

// Can be called repeatedly, since an open bank is simply kept. It creates no tables: the bank file
// has to bring seedQuestions with it.
bool DemographicsSettings::openSeedDbConnection()
{
    if (seedDb().isOpen())
        return true;
    // SQLite would make an empty file; the bank comes with the program.
    if (!QFileInfo::exists(seedDatabasePath())) {
        BXWARNING << "DemographicsSettings: no question bank at" << seedDatabasePath();
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(seedConnection)
                          ? QSqlDatabase::database(seedConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), seedConnection);
    db.setDatabaseName(seedDatabasePath());
    if (!db.open()) {
        BXWARNING << "DemographicsSettings: the question bank does not open:" << db.lastError().text();
        return false;
    }
    return true;
}

void DemographicsSettings::closeDbConnections()
{
    for (const QString &name : {courseConnection, seedConnection}) {
        if (!QSqlDatabase::contains(name))
            continue;
        // The handle is a temporary, gone before removeDatabase() on the next line; Qt warns and
        // breaks queries if a handle or QSqlQuery still uses the connection then. For the same
        // reason callers keep their queries in an inner block that ends before this method is
        // called.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

bool DemographicsSettings::createTables()
{
    // SEEDID has integer affinity, so an id bound as the text "040" is stored as 40. Polling order
    // is the order of insertion, since readCourseList() sorts by ROWID. Inserts leave DELETE_FLAG
    // out and rely on its default 'FALSE', the value that list filters on.
    QSqlQuery query(courseDb());
    return run(query,
               QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS demographicsPoll(ROWID integer primary key "
                   "AUTOINCREMENT,SEEDID integer,TITLE varchar(30),DESCRIPTION varchar(300),CAPTION_A "
                   "varchar(80),CAPTION_B varchar(80),CAPTION_C varchar(80),CAPTION_D "
                   "varchar(80),CAPTION_E varchar(80),DELETE_FLAG TEXT NOT NULL DEFAULT 'FALSE')"),
               "creating the question list") &&
           run(query,
               QStringLiteral("CREATE TABLE IF NOT EXISTS demographicsSettings (ROWID\tINTEGER PRIMARY KEY "
                              "AUTOINCREMENT UNIQUE,NAME\tvarchar(300) UNIQUE, Value\tvarchar(300))"),
               "creating the settings");
}

bool DemographicsSettings::checkVotingTable()
{
    QSqlQuery query(courseDb());
    // QUESTION_ID is text here, unlike SEEDID in the question list, so ids compare character by
    // character. The index covers the pair by which saveVotes() looks for the row to replace.
    const QStringList statements{
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS demographicsResponse (ROWID INTEGER PRIMARY KEY "
            "AUTOINCREMENT,QUESTION_ID VARCHAR(50),TITLE VARCHAR(30),DESCRIPTION "
            "VARCHAR(300),CAPTION_A VARCHAR(80),CAPTION_B VARCHAR(80),CAPTION_C VARCHAR(80),CAPTION_D "
            "VARCHAR(80),CAPTION_E VARCHAR(80),REMOTEID VARCHAR(100),VOTE VARCHAR(20),FIRST_VOTE "
            "VARCHAR(50),TOTAL_ATTEMPTS VARCHAR(50),TOTAL_SCORE VARCHAR(50),SCORE_FOR_VOTE "
            "VARCHAR(50),TIME_TAKEN VARCHAR(50),FIRST_RESPONSE_TIME VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS DEMOGRAPHICS_RESPONSE_INDEX_01 ON  demographicsResponse ( "
                       "QUESTION_ID ASC,REMOTEID)")};
    for (const QString &statement : statements) {
        const bool ok = query.exec(statement);
        BXDEBUG << statement;
        BXDEBUG << query.lastError().text().trimmed();
        if (!ok) {
            BXWARNING << "DemographicsSettings: creating the answers table failed";
            return false;
        }
    }
    // Comes last because it reads the answers table just made and a flag in demographicsSettings,
    // which createTables() must have created before.
    return encryptPreviousVotingData();
}

// A missing name, an empty value and a failed read all give empty text, so a caller cannot tell
// them apart.
QString DemographicsSettings::getSetting(const QString &name)
{
    QSqlQuery query(courseDb());
    query.prepare(QStringLiteral("SELECT Value FROM demographicsSettings WHERE NAME = ?"));
    query.addBindValue(name.trimmed());
    if (run(query, "reading a setting") && query.next())
        return query.value(0).toString().trimmed();
    return QString();
}

// Begins no transaction of its own; callers wrap it in theirs so that the settings stand or fall
// with the rows they belong to. A failure part way leaves earlier values written until the caller
// rolls back.
bool DemographicsSettings::putSettings(const QMap<QString, QString> &values)
{
    QSqlQuery update(courseDb());
    QSqlQuery insert(courseDb());
    update.prepare(QStringLiteral("UPDATE demographicsSettings SET Value = ? WHERE NAME = ?"));
    insert.prepare(QStringLiteral("INSERT INTO demographicsSettings (NAME, Value) VALUES (?, ?)"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        update.addBindValue(it.value().trimmed());
        update.addBindValue(it.key().trimmed());
        if (!run(update, "updating a setting"))
            return false;
        // SQLite counts the rows an UPDATE matched, even if the value stayed the same. Zero
        // therefore means that the name is missing, and the INSERT below cannot collide with the
        // UNIQUE NAME.
        if (update.numRowsAffected() > 0)
            continue;
        insert.addBindValue(it.key().trimmed());
        insert.addBindValue(it.value().trimmed());
        if (!run(insert, "adding a setting"))
            return false;
    }
    return true;
}

QString DemographicsSettings::getSeedIds()
{
    // Opening would create the file, and portFromXmlToDatabase() takes an existing database as a
    // sign that there is nothing left to import.
    if (!QFileInfo::exists(databasePath()))
        return QString();
    QStringList ids;
    if (openDbConnection()) {
        QSqlQuery query(courseDb());
        // Reads rows whatever their DELETE_FLAG. A NULL id adds an empty part to the joined text,
        // which getSeedQuestions() skips.
        if (run(query, QStringLiteral("SELECT SEEDID FROM demographicsPoll"), "reading the seed ids"))
            while (query.next())
                ids << query.value(0).toString().trimmed();
    }
    closeDbConnections();
    return ids.join(QLatin1Char(',')).trimmed();
}

// Lists the bank questions that the course does not use yet, sorted by title, and gives in nextId
// the id the next new bank row should get.
QList<DemographicsQuestion> DemographicsSettings::getSeedQuestions(int &nextId)
{
    // Stays 1 if the bank cannot be opened or read. Otherwise it becomes the highest ROWID plus
    // one, counting deleted and excluded rows too: with rows 1 to 57 it is 58, even if 57 is
    // flagged deleted.
    nextId = 1;
    // Only decimal ids can name bank rows; anything else excludes nothing.
    QStringList exclude;
    // getSeedIds() closes both connections before it returns, so it has to run before the bank is
    // opened below.
    for (const QString &id : getSeedIds().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (isDecimal(id.trimmed()))
            exclude << id.trimmed();

    QList<DemographicsQuestion> list;
    if (openSeedDbConnection()) {
        // One statement whatever the course holds, the course's ids looked
        // up in a set: a placeholder per id would run into SQLite's limit.
        QSet<qlonglong> excluded;
        for (const QString &id : qAsConst(exclude))
            excluded.insert(id.toLongLong());
        QSqlQuery query(seedDb());
        query.setForwardOnly(true);
        if (run(query,
                QStringLiteral(
                    "SELECT ROWID, %1 FROM seedQuestions WHERE DELETE_FLAG = 'FALSE' ORDER BY TITLE ASC")
                    .arg(QLatin1String(questionColumns)),
                "reading the bank"))
            while (query.next())
                if (!excluded.contains(query.value(0).toLongLong()))
                    list << questionFrom(query);
        // An empty bank starts at 1, the id SQLite gives its first row.
        if (run(query, QStringLiteral("SELECT COALESCE(MAX(ROWID), 0) + 1 FROM seedQuestions"),
                "reading the next bank id") &&
            query.next())
            nextId = query.value(0).toString().trimmed().toInt();
    }
    closeDbConnections();
    return list;
}

// A failed read and an empty course both return an empty list; pass ok to tell them apart.
QList<DemographicsQuestion> DemographicsSettings::readCourseList(bool *ok)
{
    QList<DemographicsQuestion> list;
    QSqlQuery query(courseDb());
    const bool read =
        run(query,
            QStringLiteral("SELECT SEEDID, %1 FROM demographicsPoll WHERE DELETE_FLAG = 'FALSE' "
                           "ORDER BY ROWID ASC")
                .arg(QLatin1String(questionColumns)),
            "reading the course's questions");
    while (read && query.next())
        list << questionFrom(query);
    if (ok)
        *ok = read;
    return list;
}

// The caller supplies the setting names as the keys of values, and the method fills in what is
// stored under each.
QList<DemographicsQuestion> DemographicsSettings::getSelectedQuestions(QMap<QString, QString> &values)
{
    QList<DemographicsQuestion> list;
    const bool opened = openDbConnection();
    if (opened)
        list = readCourseList();
    // When the database did not open, the values are blanked rather than left, so nothing the
    // caller put there passes for a stored setting.
    for (auto it = values.begin(); it != values.end(); ++it)
        it.value() = opened ? getSetting(it.key()) : QString();
    closeDbConnections();
    return list;
}

// Rows whose DELETE_FLAG is not 'FALSE' are left out by readCourseList().
QList<DemographicsQuestion> DemographicsSettings::getAllQuestions()
{
    QList<DemographicsQuestion> list;
    if (openDbConnection())
        list = readCourseList();
    closeDbConnections();
    return list;
}

QMap<QString, QString> DemographicsSettings::getQuestionTitle(const QStringList &ids)
{
    QMap<QString, QString> titles;
    // Each requested id gets an entry up front, so an id that is not found still appears in the
    // result, with an empty title.
    for (const QString &id : ids)
        titles.insert(id, QString());
    if (ids.isEmpty())
        return titles;
    // One pass over the list instead of a scan of the unindexed column per
    // id: each stored id to the title of its first row.
    QHash<QString, QString> firstTitles;
    if (openDbConnection()) {
        QSqlQuery query(courseDb());
        query.setForwardOnly(true);
        const QString statement = QStringLiteral(
            "SELECT SEEDID, TITLE FROM demographicsPoll WHERE SEEDID IS NOT NULL ORDER BY ROWID");
        BXDEBUG << statement << ids;
        if (run(query, statement, "reading the titles")) {
            while (query.next()) {
                const QString key = query.value(0).toString();
                // Rows arrive in ROWID order, so the first title wins: if id 7 occurs twice, the
                // later row is ignored.
                if (!firstTitles.contains(key))
                    firstTitles.insert(key, query.value(1).toString());
            }
        }
    }
    closeDbConnections();
    for (auto it = titles.begin(); it != titles.end(); ++it) {
        // A chart without an id names no question, as the query by id found
        // none for it before.
        if (it.key().isEmpty())
            continue;
        // The text as given is tried first and its integer form second, so "040" finds the row
        // stored as 40.
        auto found = firstTitles.constFind(it.key());
        if (found == firstTitles.cend())
            found = firstTitles.constFind(integerColumnText(it.key()));
        if (found != firstTitles.cend())
            it.value() = *found;
    }
    return titles;
}

// Empties the question list only; settings and stored answers stay.
bool DemographicsSettings::deleteAllQuestions()
{
    bool ok = openDbConnection();
    if (ok) {
        QSqlQuery query(courseDb());
        ok = run(query, QStringLiteral("DELETE FROM demographicsPoll"), "emptying the course's list");
    }
    closeDbConnections();
    return ok;
}

// Replaces the whole list instead of comparing old and new. Because rows are inserted in the order
// of questions, their rising ROWIDs record the polling order. An empty list is valid and leaves
// the course without questions.
bool DemographicsSettings::saveSelectedQuestions(QList<DemographicsQuestion> questions,
                                                 QMap<QString, QString> values)
{
    // Everything up to finish() is one transaction, so a failed insert or setting brings the old
    // list back rather than leaving it emptied.
    bool ok = openDbConnection() && courseDb().transaction();
    if (ok) {
        QSqlQuery query(courseDb());
        ok = run(query, QStringLiteral("DELETE FROM demographicsPoll"), "emptying the course's list");
        query.prepare(
            QStringLiteral("INSERT INTO demographicsPoll (SEEDID, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(QLatin1String(questionColumns)));
        for (int i = 0; ok && i < questions.size(); ++i) {
            // The seed id fills the first of the eight placeholders, the texts the other seven.
            query.addBindValue(questions.at(i).seedId.trimmed());
            bindTexts(query, questions.at(i));
            ok = run(query, "adding a question to the course's list");
        }
        ok = ok && putSettings(values);
        ok = finish(courseDb(), ok);
    }
    closeDbConnections();
    return ok;
}

// The keys of added are the ids the page handed out. For edited and deleted the row is found by
// the question's own seedId, not by the map key. One failure undoes all three groups.
bool DemographicsSettings::saveSeedQuestionChanges(QMap<QString, DemographicsQuestion> added,
                                                   QMap<QString, DemographicsQuestion> edited,
                                                   QMap<QString, DemographicsQuestion> deleted)
{
    bool ok = openSeedDbConnection() && seedDb().transaction();
    if (ok) {
        // New rows in the order of the ids the page gave them, so that each
        // gets its own (SQLite counts on from the highest).
        QMap<qlonglong, DemographicsQuestion> byNumber;
        // As text "10" would sort before "9"; as numbers 9 is inserted first and gets the lower
        // ROWID. The keys have to be distinct numbers, since two that parse to the same value
        // leave one entry.
        for (auto it = added.cbegin(); it != added.cend(); ++it)
            byNumber.insert(it.key().trimmed().toLongLong(), it.value());
        QSqlQuery query(seedDb());
        query.prepare(QStringLiteral("INSERT INTO seedQuestions (%1) VALUES (?, ?, ?, ?, ?, ?, ?)")
                          .arg(QLatin1String(questionColumns)));
        for (auto it = byNumber.cbegin(); ok && it != byNumber.cend(); ++it) {
            bindTexts(query, it.value());
            ok = run(query, "adding a bank question");
        }
        query.prepare(
            QStringLiteral("UPDATE seedQuestions SET TITLE = ?, DESCRIPTION = ?, CAPTION_A = ?, "
                           "CAPTION_B = ?, CAPTION_C = ?, CAPTION_D = ?, CAPTION_E = ? WHERE ROWID = ?"));
        for (auto it = edited.cbegin(); ok && it != edited.cend(); ++it) {
            bindTexts(query, it.value());
            query.addBindValue(it.value().seedId.trimmed());
            // An id that matches no row is not an error: the UPDATE succeeds and changes nothing.
            ok = run(query, "editing a bank question");
        }
        // Deleting only sets the flag. The row keeps its ROWID, so courses that already use the
        // question still refer to an existing id and the number is not handed out again.
        query.prepare(QStringLiteral("UPDATE seedQuestions SET DELETE_FLAG = 'TRUE' WHERE ROWID = ?"));
        for (auto it = deleted.cbegin(); ok && it != deleted.cend(); ++it) {
            query.addBindValue(it.value().seedId.trimmed());
            ok = run(query, "deleting a bank question");
        }
        ok = finish(seedDb(), ok);
    }
    closeDbConnections();
    return ok;
}

// Finds the bank id for a title, adding the question if the bank lacks it. The lookup ignores
// DELETE_FLAG and takes the lowest id when a title occurs more than once. An empty result means
// that it was neither found nor added.
QString DemographicsSettings::getSeedId(DemographicsQuestion question)
{
    const QString title = question.title.trimmed();
    BXDEBUG << title;
    auto find = [this, &title]() -> QString {
        if (!openSeedDbConnection())
            return QString();
        QSqlQuery query(seedDb());
        query.prepare(QStringLiteral("SELECT ROWID FROM seedQuestions WHERE TITLE = ? ORDER BY ROWID ASC"));
        query.addBindValue(title);
        if (run(query, "finding a bank title") && query.next())
            return query.value(0).toString().trimmed();
        return QString();
    };
    QString id = find();
    // Looks the title up again after adding, because putSeedQuestion() reports success but not the
    // new row's id.
    if (id.isEmpty() && putSeedQuestion(question))
        id = find();
    if (id.isEmpty())
        BXDEBUG << "Error importing title " + title + " will be <<skipped>>";
    return id;
}

// Adds a row without checking for an equal title; getSeedId() does that first. The question's
// seedId is not used, as SQLite assigns the ROWID.
bool DemographicsSettings::putSeedQuestion(DemographicsQuestion question)
{
    if (!openSeedDbConnection())
        return false;
    QSqlQuery query(seedDb());
    query.prepare(QStringLiteral("INSERT INTO seedQuestions (%1) VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(QLatin1String(questionColumns)));
    bindTexts(query, question);
    const bool ok = query.exec();
    BXDEBUG << query.lastQuery();
    BXDEBUG << query.lastError().text().trimmed();
    return ok;
}

// Stores one remote's line for the question, replacing that remote's earlier row. The two queries
// come prepared from saveVotes(), which also owns the transaction; false makes it roll back the
// lines before this one as well.
bool DemographicsSettings::storeAnswer(const DemographicsQuestion &question, const QStringList &fields,
                                       QSqlQuery &remove, QSqlQuery &insert)
{
    const int n = fields.size();
    // Field numbers count from 1. Most are taken from the end, so the middle of a line may vary in
    // length. With n = 10 the answer is field 4, its score 5, the first response time 6, the
    // attempts 7, the first vote 8 and the time taken 9; field 10 is what follows the closing
    // comma.
    auto field = [&fields](int number) { return fields.at(number - 1).trimmed(); };
    // Each '#' is dropped, so "#1A2B" and "1A2B" count as the same remote.
    const QString remoteId = field(1).remove(QLatin1Char('#')).trimmed();
    const QString answer = field(n - 6);
    const QString firstVote = field(n - 2);
    const QString seedId = question.seedId.trimmed();
    // Skipping counts as success, otherwise one remote that did not vote would undo the whole
    // poll.
    if ((answer.isEmpty() && firstVote.isEmpty()) || remoteId.isEmpty() || seedId.isEmpty())
        return true; // nothing to store
    bool encrypted = false;
    const QString cipherText = encryptor->aes256CBCEncode(cipherKey(), remoteId, &encrypted);
    // Every remote would share the empty text and replace the others' rows.
    if (!encrypted || cipherText.isEmpty()) {
        BXWARNING << "DemographicsSettings: a remote ID could not be encrypted; the answers are not stored";
        return false;
    }
    // The old row is found by comparing cipher texts, which works only as long as the same ID and
    // key encrypt to the same text. Removing it first keeps one row per question and remote when a
    // poll is saved again.
    remove.addBindValue(seedId);
    remove.addBindValue(cipherText);
    if (!run(remove, "replacing a stored answer"))
        return false;
    insert.addBindValue(seedId);
    bindTexts(insert, question);
    insert.addBindValue(cipherText);
    // Only the current vote is upper-cased; the first vote is stored as it came.
    insert.addBindValue(answer.toUpper());
    insert.addBindValue(firstVote);
    // From here the binding order follows the columns TOTAL_ATTEMPTS, TOTAL_SCORE, SCORE_FOR_VOTE,
    // TIME_TAKEN and FIRST_RESPONSE_TIME, not the order of the fields in the line.
    insert.addBindValue(field(n - 3));
    insert.addBindValue(field(3));
    insert.addBindValue(field(n - 5));
    insert.addBindValue(field(n - 1));
    insert.addBindValue(field(n - 4));
    return run(insert, "storing an answer");
}

// True needs both a successful commit and at least one line with enough fields. A line that
// storeAnswer() skips as empty still counts, while an empty list of lines returns false.
bool DemographicsSettings::saveVotes(DemographicsQuestion &question, QStringList &lines)
{
    bool any = false;
    bool ok = openDbConnection() && courseDb().transaction();
    if (ok) {
        QSqlQuery remove(courseDb());
        QSqlQuery insert(courseDb());
        remove.prepare(
            QStringLiteral("DELETE FROM demographicsResponse WHERE QUESTION_ID = ? AND REMOTEID = ?"));
        // Sixteen placeholders: the question id, the seven question texts, then the remote ID and
        // seven answer values, bound in that order by storeAnswer().
        insert.prepare(
            QStringLiteral("INSERT INTO demographicsResponse (QUESTION_ID, %1, REMOTEID, VOTE, "
                           "FIRST_VOTE, TOTAL_ATTEMPTS, TOTAL_SCORE, SCORE_FOR_VOTE, TIME_TAKEN, "
                           "FIRST_RESPONSE_TIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(QLatin1String(questionColumns)));
        for (int i = 0; ok && i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).split(QLatin1Char(','));
            // storeAnswer() reads field n - 6, which with fewer than seven fields would be number
            // 0 or below.
            if (fields.size() < 7)
                continue;
            any = true;
            ok = storeAnswer(question, fields, remove, insert);
        }
        ok = finish(courseDb(), ok);
    }
    closeDbConnections();
    return ok && any;
}

// Takes the texts to store with the answers from the course's own list, so the question must be in
// it. getAllQuestions() closes the connection again, and saveVotes() reopens it for the write.
bool DemographicsSettings::saveDemographicVotes(const QString &seedId, const QList<QStringList> &remoteRows)
{
    DemographicsQuestion question;
    bool known = false;
    for (const DemographicsQuestion &q : getAllQuestions()) {
        if (q.seedId == seedId.trimmed()) {
            question = q;
            known = true;
            break;
        }
    }
    if (!known) {
        BXWARNING << "DemographicsSettings::saveDemographicVotes(): question" << seedId
                  << "is not in the course's list";
        return false;
    }
    // The exporter's cells are a vote line without its closing separator.
    QStringList lines;
    // The added comma yields the empty last field that storeAnswer() counts from: nine cells
    // become ten fields. A cell must not contain a comma itself, or the fields after it would
    // shift.
    for (const QStringList &row : remoteRows)
        lines << row.join(QLatin1Char(',')) + QLatin1Char(',');
    return saveVotes(question, lines);
}

// An empty seedId returns the answers to all questions. A given one is compared as text, so it has
// to be written as stored: "040" does not find "40".
QList<DemographicsResponse> DemographicsSettings::getResponses(const QString &seedId)
{
    QList<DemographicsResponse> list;
    if (openDbConnection()) {
        QSqlQuery query(courseDb());
        QString statement = QStringLiteral("SELECT QUESTION_ID, REMOTEID, VOTE, FIRST_VOTE, TOTAL_ATTEMPTS, "
                                           "TOTAL_SCORE, SCORE_FOR_VOTE, "
                                           "TIME_TAKEN, FIRST_RESPONSE_TIME, %1 FROM demographicsResponse")
                                .arg(QLatin1String(questionColumns));
        query.setForwardOnly(true);
        if (!seedId.isEmpty())
            statement += QStringLiteral(" WHERE QUESTION_ID = ?");
        // QUESTION_ID is text, so the order is that of strings: "10" comes before "9".
        query.prepare(statement + QStringLiteral(" ORDER BY QUESTION_ID ASC"));
        if (!seedId.isEmpty())
            query.addBindValue(seedId);
        if (run(query, "reading the stored answers")) {
            // A fixed locale keeps the point as the decimal mark whatever the system uses: "1.5"
            // reads as 1.5. Text that is no number gives 0.
            const QLocale english(QLocale::English, QLocale::UnitedStates);
            while (query.next()) {
                DemographicsResponse r;
                r.questionId = query.value(0).toString();
                r.remoteId = decryptor->aes256CBCDecode(cipherKey(), query.value(1).toString());
                r.vote = query.value(2).toString();
                r.firstVote = query.value(3).toString();
                r.attempts = query.value(4).toString().toInt();
                r.totalScore = english.toDouble(query.value(5).toString());
                r.score = english.toDouble(query.value(6).toString());
                // Filled from TIME_TAKEN, and voteTime below from FIRST_RESPONSE_TIME.
                r.firstVoteTime = query.value(7).toString();
                r.voteTime = query.value(8).toString();
                r.title = query.value(9).toString();
                r.description = query.value(10).toString();
                // Nine answer columns take positions 0 to 8, title and description 9 and 10, so
                // the captions run from 11 to 15.
                for (int i = 0; i < 5; ++i)
                    r.captions << query.value(11 + i).toString();
                list << r;
            }
        }
    }
    closeDbConnections();
    return list;
}

// Encrypts remote IDs stored before the flag was set, once per course database. It runs at every
// open, so the flag is checked first. A new database has no rows and merely gets its flag.
bool DemographicsSettings::encryptPreviousVotingData()
{
    const QString flag = getSetting(QStringLiteral("isRemoteIdEncrypted"));
    // An absent flag or FALSE in any case means still to do; any other value counts as done.
    if (!flag.isEmpty() && flag.toUpper() != QLatin1String("FALSE"))
        return true;
    QSqlDatabase db = courseDb();
    bool ok = db.transaction();
    if (ok) {
        // Read all first: an update moves its row within the index the
        // select walks, which would then meet it again and encrypt it twice.
        QList<QPair<QVariant, QString>> clear;
        QSqlQuery select(db);
        ok = run(select, QStringLiteral("SELECT ROWID, REMOTEID FROM demographicsResponse"),
                 "reading clear remote IDs");
        while (ok && select.next())
            clear.append(qMakePair(select.value(0), select.value(1).toString()));
        // Ends the read before the updates start on the same table.
        select.finish();
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE demographicsResponse SET REMOTEID = ? WHERE ROWID = ?"));
        for (int i = 0; ok && i < clear.size(); ++i) {
            bool encrypted = false;
            const QString cipherText =
                encryptor->aes256CBCEncode(cipherKey(), clear.at(i).second, &encrypted);
            // Stops at the first failure and rolls back, so the table does not end up partly clear
            // and partly encrypted.
            if (!encrypted || cipherText.isEmpty()) {
                BXWARNING << "DemographicsSettings: a stored remote ID could not be encrypted";
                ok = false;
                break;
            }
            update.addBindValue(cipherText);
            update.addBindValue(clear.at(i).first);
            ok = run(update, "encrypting a stored remote ID");
        }
        // The flag is written in the same transaction as the rows. Otherwise an interruption
        // between the two could leave encrypted IDs without a flag, and the next open would
        // encrypt them again.
        ok = ok && putSettings({{QStringLiteral("isRemoteIdEncrypted"), QStringLiteral("True")}});
        ok = finish(db, ok);
    }
    return ok;
}

// The bank's titles read once for an import, each to its first id, as
// getSeedId finds them: a lookup per question would scan the bank each time.
// Questions the bank lacks are added in one transaction.
class DemographicsSettings::SeedTitles
{
public:
    // If the bank does not open or its titles cannot be read, read stays false and idOf() returns
    // an empty id for each question.
    explicit SeedTitles(DemographicsSettings *store) : store(store)
    {
        if (!store->openSeedDbConnection())
            return;
        QSqlQuery query(store->seedDb());
        query.setForwardOnly(true);
        read = run(query, QStringLiteral("SELECT ROWID, TITLE FROM seedQuestions ORDER BY ROWID ASC"),
                   "reading the bank's titles");
        while (read && query.next()) {
            const QString title = query.value(1).toString();
            // Ascending ROWID order makes the lowest id win for a repeated title. Rows without a
            // title are left out, since no lookup could mean them.
            if (!query.value(1).isNull() && !ids.contains(title))
                ids.insert(title, query.value(0).toString().trimmed());
        }
    }

    QString idOf(const DemographicsQuestion &question)
    {
        // The same normalisation that bindTexts() applies, so the key remembered here equals the
        // title written to the bank.
        const QString title = storedText(question.title);
        BXDEBUG << title;
        if (!read)
            return QString();
        const auto known = ids.constFind(title);
        if (known != ids.cend())
            return *known;
        // The transaction starts at the first title the bank lacks; an import that finds all its
        // titles writes nothing to the bank. If it cannot be started, adding stays false and each
        // insert commits by itself.
        if (!adding)
            adding = store->seedDb().transaction();
        QSqlQuery insert(store->seedDb());
        insert.prepare(QStringLiteral("INSERT INTO seedQuestions (%1) VALUES (?, ?, ?, ?, ?, ?, ?)")
                           .arg(QLatin1String(questionColumns)));
        bindTexts(insert, question);
        if (!run(insert, "adding a question to the bank")) {
            BXDEBUG << "Error importing title " + title + " will be <<skipped>>";
            return QString();
        }
        const QString id = insert.lastInsertId().toString().trimmed();
        // A second question with the same title in this import then gets this id instead of
        // another row.
        ids.insert(title, id);
        return id;
    }

    // Commits the added questions; false when they could not be kept.
    bool finish() { return !adding || ::finish(store->seedDb(), true); }

private:
    // Not owned. Its bank connection has to stay open until finish() has run.
    DemographicsSettings *store;
    QHash<QString, QString> ids;
    bool read = false;
    // True while added rows wait in an open transaction for finish() to commit them.
    bool adding = false;
};

// Imports the older XML set-up and replaces the course's question list with it. With an empty path
// it takes Demographics.xml from the course's folder, and only if there is no database yet; an
// explicit path is imported whether or not one exists.
void DemographicsSettings::portFromXmlToDatabase(const QString &path)
{
    QString file = path.trimmed();
    if (file.isEmpty()) {
        const QString folder = settings ? settings->getCurrentCoursePath() : QString();
        const bool xmlExists = QFileInfo::exists(folder + QStringLiteral("/Demographics.xml"));
        const bool dbExists = QFileInfo::exists(folder + QStringLiteral("/Demographics.sqlite"));
        BXDEBUG << "Demographics.xml exists:" << xmlExists;
        BXDEBUG << "Demographics.sqlite exists:" << dbExists;
        if (!xmlExists || dbExists)
            return;
        file = folder + QStringLiteral("/Demographics.xml");
    }
    if (!QFileInfo::exists(file)) {
        closeDbConnections();
        return;
    }
    QDomDocument document;
    QFile xml(file);
    if (xml.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // What parsed before an error is no set-up: a damaged file imports
        // as one that cannot be read.
        QString error;
        const QByteArray bytes = xml.readAll();
        // Read through the stream reader: the DOM's own reader keeps only
        // the low 16 bits of a character reference beyond U+FFFF
        // ("&#x1F600;"). The stream reader takes names no XML name may be
        // ("X}"), so the DOM's reader still decides what is well-formed.
        QXmlStreamReader reader(bytes);
        QDomDocument check;
        // The size limits are checked before either parser sees the bytes, and the document is
        // filled only after the stricter check has passed.
        if (!GuardedXml::withinLimits(bytes, &error) || !check.setContent(bytes, false, &error) ||
            !document.setContent(&reader, false, &error)) {
            BXWARNING << "DemographicsSettings: the older demographics file does not parse:" << error;
            document = QDomDocument();
        }
        xml.close();
    }
    // An unreadable or damaged file leaves a null root without attributes or children. The steps
    // below still run, so the course ends up with an empty list.
    const QDomElement root = document.documentElement();
    const QDomNodeList children = root.childNodes();

    const QString autoAdvance = root.attribute(QStringLiteral("AutoAdvance")).trimmed().toUpper();
    QMap<QString, QString> values;
    // The attribute holds either FALSE or the time itself. "false" stores FALSE with the timer
    // 00:30, "01:00" stores TRUE with 01:00, and an absent attribute stores TRUE with an empty
    // timer.
    const bool off = autoAdvance == QLatin1String("FALSE");
    values.insert(QStringLiteral("EnableAutoAdvance"),
                  off ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
    values.insert(QStringLiteral("AutoAdvanceTimer"), off ? QStringLiteral("00:30") : autoAdvance);

    bool ok = openDbConnection() && courseDb().transaction();
    if (ok) {
        QSqlQuery query(courseDb());
        ok = run(query, QStringLiteral("DELETE FROM demographicsPoll"), "emptying the course's list") &&
             putSettings(values);
        BXDEBUG << file << children.size();
        query.prepare(
            QStringLiteral("INSERT INTO demographicsPoll (SEEDID, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(QLatin1String(questionColumns)));
        SeedTitles bank(this);
        for (int i = 0; ok && i < children.size(); ++i) {
            // Comments and text between elements convert to a null element, whose Selected
            // attribute is empty, so the next test skips them.
            const QDomElement element = children.at(i).toElement();
            if (element.attribute(QStringLiteral("Selected")).trimmed().toUpper() != QLatin1String("TRUE"))
                continue;
            DemographicsQuestion q;
            q.title = storedText(element.attribute(QStringLiteral("Title")));
            q.description = storedText(element.attribute(QStringLiteral("Descrip")));
            for (const char *letter : {"A", "B", "C", "D", "E"})
                q.captions << storedText(element.attribute(QLatin1String(letter)));
            const QString id = bank.idOf(q);
            // A question without a bank id is left out and the import goes on; only a failed write
            // to the course's list stops it.
            if (id.isEmpty()) {
                BXDEBUG << q.title + QStringLiteral(" << NOT FOUND IN SEED FILE >> ");
                continue;
            }
            query.addBindValue(id);
            bindTexts(query, q);
            ok = run(query, "importing a question");
        }
        // The two databases share no transaction, so the bank commits first: if the course then
        // fails, the bank merely has extra questions, whereas the reverse could leave course rows
        // naming ids the bank lacks. finish() stands before ok so that the bank's transaction is
        // ended even after a failure.
        ok = bank.finish() && ok;
        ok = finish(courseDb(), ok);
    }
    if (!ok)
        BXWARNING << "DemographicsSettings: the older demographics file was not imported";
    closeDbConnections();
}

// The result tells whether the file could be opened, so true with empty rows means a file without
// entries. Earlier content of rows is dropped in either case.
bool DemographicsSettings::loadAnswerKey(const QString &path, QList<QPair<QString, QString>> &rows)
{
    rows.clear();
    bool opened = false;
    const QList<QStringList> answerKey = dbConnection::loadAnswerKey(path, false, nullptr, &opened);
    // value() gives empty text for a missing cell, so a row with one column becomes a pair with an
    // empty second part.
    for (const QStringList &row : answerKey)
        rows.append(qMakePair(row.value(0), row.value(1)));
    return opened;
}
