#include "demographics/dbconnection.h"

#include "core/logs.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

enum Outcome { Read, CannotOpen, NoKeyTable };

struct Row
{
    QString answers;
    double points = 0;
};

// A connection of its own per read, removed before the read returns: other
// connections of the process (the demographics store's) stay open, and
// reads on different threads share nothing.
QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("forSave-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Opens the file at path read-only and gives the key table's rows in
// ascending Question order.
Outcome readKeyTable(const QString &path, QList<Row> &rows)
{
    const QString name = uniqueConnectionName();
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
