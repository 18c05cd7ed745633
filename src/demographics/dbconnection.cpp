#include "demographics/dbconnection.h"

#include "core/logs.h"
#include "demographics/csvfilehandler.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

enum Outcome { Read, CannotOpen, NoKeyTable };

struct Row
{
    QString answers;
    double points = 0;
};

// Every connection has a name of its own and is removed by its owner only:
// other connections of the process (the demographics store's, other open
// keys) stay open, and reads on different threads share nothing.
QString uniqueConnectionName(const char *use)
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(QLatin1String(use)).arg(counter.fetchAndAddRelaxed(1));
}

// Opens the file at path read-only and gives the key table's rows in
// ascending Question order.
Outcome readKeyTable(const QString &path, QList<Row> &rows)
{
    const QString name = uniqueConnectionName("forSave");
    Outcome outcome = CannotOpen;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // SQLite would create a missing file; a key is only ever read.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral(
                    "SELECT Question, CorrectAnswer, Points FROM BX_SPP_ANSWER_KEY ORDER BY Question ASC"))) {
                outcome = Read;
                while (query.next())
                    rows.append({query.value(1).toString(), query.value(2).toDouble()});
            } else {
                outcome = NoKeyTable;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

} // namespace

QList<QStringList> dbConnection::loadAnswerKey(const QString &file, bool buildMap, KeyMap *map, bool *opened)
{
    QList<QStringList> rows;
    if (map && buildMap)
        map->clear();
    if (opened)
        *opened = false;
    // SQLite would create a missing file; a key is only ever read here.
    if (!QFileInfo(file).isFile()) {
        BXDEBUG << "dbConnection::loadAnswerKey(): no key file" << file;
        return rows;
    }
    QList<Row> key;
    switch (readKeyTable(file, key)) {
    case Read:
        break;
    case CannotOpen:
        BXDEBUG << "dbConnection::loadAnswerKey(): cannot open" << file;
        return rows;
    case NoKeyTable:
        BXDEBUG << "dbConnection::loadAnswerKey(): no answer key table in" << file;
        return rows;
    }
    if (opened)
        *opened = true;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    int n = 0;
    for (const Row &row : qAsConst(key)) {
        ++n;
        // No group separator: 1234.5 points stay a number.
        const QString points = english.toString(row.points, 'f', 2).remove(english.groupSeparator());
        rows.append({row.answers.trimmed(), points});
        if (!buildMap || !map)
            continue;
        const QString upper = row.answers.toUpper();
        if (upper.isEmpty() || upper == QLatin1String("BLANK"))
            continue;
        map->insert(n, qMakePair(upper.split(QLatin1Char(',')), english.toDouble(points)));
    }
    return rows;
}

namespace {

const char keyTable[] = "BX_SPP_ANSWER_KEY";
const char workingFileName[] = "ballotixsqldb.sqlite";

QString quotedIdentifier(QString identifier)
{
    return QLatin1Char('"') + identifier.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    BXDEBUG << "answer key statement failed:" << statement << query.lastError().text();
    return false;
}

bool tableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(table);
    return query.exec() && query.next();
}

// Creates the key table when missing and drops rows without an answer.
void createTable(QSqlDatabase &db)
{
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS BX_SPP_ANSWER_KEY(RowId integer primary "
                           "key,Question integer,CorrectAnswer varchar(200),Points real)"));
    run(db, QStringLiteral("DELETE FROM BX_SPP_ANSWER_KEY WHERE CorrectAnswer  IS NULL OR "
                           "TRIM(CorrectAnswer) = '' OR LENGTH(CorrectAnswer) = 0"));
}

bool dropBackupTable(QSqlDatabase &db)
{
    return run(db, QStringLiteral("DROP TABLE IF EXISTS BX_SPP_ANSWER_KEY_BACKUP"));
}

// Keeps an earlier import under a dated name and starts a fresh table. Two
// imports within one second would meet the same name; the later one then
// gets a numbered suffix. False when the earlier table could not be kept.
bool renameTableToDated(QSqlDatabase &db)
{
    if (tableExists(db, QLatin1String(keyTable))) {
        const QString dated =
            QLatin1String(keyTable) + QLatin1Char('_') +
            QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("MMM_dd_yyyy_hh_mm_ss"));
        QString target = dated;
        for (int n = 2; tableExists(db, target); ++n)
            target = dated + QStringLiteral("_%1").arg(n);
        if (!run(db, QStringLiteral("ALTER TABLE BX_SPP_ANSWER_KEY RENAME TO ") + quotedIdentifier(target)))
            return false;
    }
    createTable(db);
    return true;
}

// A field of an old key as its text shows: a byte-order mark inside the file
// or a control character is no part of an answer. SQLite counts a text only
// up to a NUL, so such a field would read as empty, and the opening's
// cleanup would drop its row and move every later question up one.
QString visibleText(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c != QChar(0xFEFF) && c.category() != QChar::Other_Control)
            out += c;
    }
    return out.trimmed();
}

// The canonical form of a path that may not exist yet: its folder resolved,
// its name as given.
QString canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

SqlTableModel::SqlTableModel(QObject *parent, QSqlDatabase db) : QSqlTableModel(parent, db) {}

Qt::ItemFlags SqlTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags base = QSqlTableModel::flags(index);
    if (index.column() == 1 && !questionEditable)
        base &= ~Qt::ItemIsEditable;
    return base;
}

void SqlTableModel::enableQuestionEditing()
{
    questionEditable = true;
}

void SqlTableModel::disableQuestionEditing()
{
    questionEditable = false;
}

dbConnection::dbConnection(const QString &path, bool openExisting, QObject *parent)
    : QObject(parent), openExisting(openExisting), name(uniqueConnectionName("forSQLITE"))
{
    if (openExisting) {
        dbFile = path;
        const QFileInfo info(path);
        if (info.suffix().trimmed().toUpper() == QLatin1String("SPP"))
            parseV6SppFile(info.absolutePath().trimmed());
    } else {
        dbFile = path + QLatin1Char('/') + QLatin1String(workingFileName);
    }
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(dbFile);
    if (db.open())
        createTable(db);
    else
        BXDEBUG << "dbConnection: cannot open" << dbFile << db.lastError().text();
}

dbConnection::~dbConnection()
{
    // The owner's connection goes with it, never another one.
    closeDatabase();
}

SqlTableModel *dbConnection::model()
{
    if (tableModel)
        return tableModel;
    tableModel = new SqlTableModel(this, db);
    tableModel->setTable(QLatin1String(keyTable));
    tableModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    if (openExisting)
        tableModel->select();
    tableModel->setHeaderData(0, Qt::Horizontal, tr("RowId"));
    tableModel->setHeaderData(1, Qt::Horizontal, tr("Question"));
    tableModel->setHeaderData(2, Qt::Horizontal, tr("CorrectAnswer"));
    tableModel->setHeaderData(3, Qt::Horizontal, tr("Points"));
    return tableModel;
}

void dbConnection::closeDatabase()
{
    if (name.isEmpty())
        return;
    delete tableModel;
    tableModel = nullptr;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    name.clear();
}

// A model reads its rows in batches; statements on the table need them all
// read (and the model's own statement finished).
void dbConnection::fetchAllRows()
{
    if (!tableModel)
        return;
    while (tableModel->canFetchMore())
        tableModel->fetchMore();
}

bool dbConnection::insertModelRows()
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral(
            "INSERT INTO BX_SPP_ANSWER_KEY (Question, CorrectAnswer, Points) VALUES (?, ?, ?)")))
        return false;
    for (int r = 0; r < tableModel->rowCount(); ++r) {
        // A row removed but not yet submitted is marked "!" and stays out.
        if (tableModel->headerData(r, Qt::Vertical).toString() == QLatin1String("!"))
            continue;
        const QString points = tableModel->index(r, 3).data().toString().trimmed();
        const QString answer = tableModel->index(r, 2).data().toString().trimmed();
        const QString question = tableModel->index(r, 1).data().toString().trimmed();
        query.addBindValue(question);
        query.addBindValue(answer);
        query.addBindValue(points);
        if (!query.exec()) {
            BXDEBUG << "dbConnection::insertModelRows(): row" << r << query.lastError().text();
            return false;
        }
    }
    return true;
}

dbConnection::dbSaveStatus dbConnection::save(const QString &destination)
{
    if (!db.isOpen())
        return SaveRecordsFailed;
    // Without an editor's model the key is saved as the file holds it.
    model();
    fetchAllRows();
    // One transaction: the key is replaced whole or not at all.
    bool written = db.transaction();
    written = written && run(db, QStringLiteral("DELETE FROM BX_SPP_ANSWER_KEY"));
    written = written && dropBackupTable(db);
    written = written && insertModelRows();
    written = written && db.commit();
    if (!written) {
        db.rollback();
        BXDEBUG << "Source File Name: " + dbFile << "Destination File Name: " + destination
                << "Error Text: " + db.lastError().text();
        return SaveRecordsFailed;
    }
    BXDEBUG << "Source File Name: " + dbFile << "Destination File Name: " + destination << "Error Text: ";

    if (canonicalPath(dbFile) == canonicalPath(destination)) {
        closeDatabase();
        return SaveOk;
    }
    db.close();
    // rename() replaces an existing destination in one step, so a failure
    // leaves both files as they were.
    const bool replacing = QFileInfo::exists(destination);
    const bool renamed =
        std::rename(QFile::encodeName(dbFile).constData(), QFile::encodeName(destination).constData()) == 0;
    const int error = errno;
    if (renamed) {
        BXDEBUG << "Rename Result: "
                << "File Rename succeeded";
        closeDatabase();
        return SaveOk;
    }
    BXDEBUG << "Rename Result: "
            << "File Rename failed" << std::strerror(error);
    // Keep the key open, so Save can be tried again.
    if (db.open() && tableModel)
        tableModel->select();
    return replacing ? OverwriteFailed : RenameFailed;
}

void dbConnection::backupAnswerKey()
{
    fetchAllRows();
    dropBackupTable(db);
    run(db, QStringLiteral("CREATE TABLE BX_SPP_ANSWER_KEY_BACKUP AS SELECT * FROM BX_SPP_ANSWER_KEY"));
}

void dbConnection::restoreAnswerKey()
{
    fetchAllRows();
    // Without a backup nothing is deleted.
    if (!tableExists(db, QStringLiteral("BX_SPP_ANSWER_KEY_BACKUP")))
        return;
    bool restored = db.transaction();
    restored = restored && run(db, QStringLiteral("DELETE FROM BX_SPP_ANSWER_KEY"));
    restored =
        restored &&
        run(db, QStringLiteral("INSERT INTO BX_SPP_ANSWER_KEY SELECT * FROM BX_SPP_ANSWER_KEY_BACKUP"));
    restored = restored && dropBackupTable(db);
    if (!restored || !db.commit())
        db.rollback();
}

void dbConnection::parseV6SppFile(const QString &folder)
{
    QMap<int, QStringList> lines;
    const bool read = CsvFileHandler::readData(dbFile, lines);
    dbFile = folder + QLatin1Char('/') + QLatin1String(workingFileName);

    const QString csvName = uniqueConnectionName("forCSV");
    {
        QSqlDatabase csv = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), csvName);
        csv.setDatabaseName(dbFile);
        if (!csv.open()) {
            BXDEBUG << "Cannot open the working file" << dbFile;
        } else if (!renameTableToDated(csv)) {
            BXDEBUG << "Cannot keep the earlier import; import ended";
        } else if (!read) {
            BXDEBUG << "Error reading SPP file";
        } else if (lines.isEmpty()) {
            BXDEBUG << "SPP file is empty.";
            BXDEBUG << "Not a valid v6 format spp file";
        } else if (lines.value(0).value(0).trimmed().toUpper().remove(QLatin1Char('"')) !=
                   QLatin1String("AKCSV")) {
            BXDEBUG << "Not a valid SPP file";
            BXDEBUG << "Not a valid v6 format spp file";
        } else {
            csv.transaction();
            QSqlQuery insert(csv);
            insert.prepare(QStringLiteral(
                "INSERT INTO BX_SPP_ANSWER_KEY (Question, CorrectAnswer, Points) VALUES (?, ?, ?)"));
            for (int q = 1; q < lines.size(); ++q) {
                const QStringList fields = lines.value(q);
                // A line without an answer keeps its question as BLANK, so
                // later answers stay at their numbers.
                QString answer = QStringLiteral("BLANK");
                QString points = QStringLiteral("0");
                if (fields.size() >= 3) {
                    points = visibleText(fields.at(2));
                    const QString given = visibleText(fields.at(1));
                    if (!given.isEmpty())
                        answer = given;
                }
                insert.addBindValue(q);
                insert.addBindValue(answer);
                insert.addBindValue(points);
                if (!insert.exec())
                    BXDEBUG << "SPP import: question" << q << insert.lastError().text();
            }
            csv.commit();
        }
        csv.close();
    }
    QSqlDatabase::removeDatabase(csvName);
}
