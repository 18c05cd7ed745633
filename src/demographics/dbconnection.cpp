#include "demographics/dbconnection.h"

#include "core/logs.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A connection of its own per call, removed afterwards: other connections of
// the program (the demographics store's) stay open.
QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("forSave-%1").arg(counter.fetchAndAddRelaxed(1));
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
    const QString name = uniqueConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral(
                    "SELECT Question, CorrectAnswer, Points FROM BX_SPP_ANSWER_KEY ORDER BY Question ASC"))) {
                if (opened)
                    *opened = true;
                const QLocale english(QLocale::English, QLocale::UnitedStates);
                int n = 0;
                while (query.next()) {
                    ++n;
                    const QString answers = query.value(1).toString();
                    // No group separator: 1234.5 points stay a number.
                    const QString points =
                        english.toString(query.value(2).toDouble(), 'f', 2).remove(english.groupSeparator());
                    rows.append({answers.trimmed(), points});
                    if (!buildMap || !map)
                        continue;
                    const QString upper = answers.toUpper();
                    if (upper.isEmpty() || upper == QLatin1String("BLANK"))
                        continue;
                    map->insert(n, qMakePair(upper.split(QLatin1Char(',')), english.toDouble(points)));
                }
            } else {
                BXDEBUG << "dbConnection::loadAnswerKey(): no answer key table in" << file;
            }
            db.close();
        } else {
            BXDEBUG << "dbConnection::loadAnswerKey(): cannot open" << file;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
