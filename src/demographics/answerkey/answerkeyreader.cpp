#include "demographics/answerkey/answerkeyreader.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A connection of its own per read, removed before the read returns: other
// connections of the process (the demographics store's) stay open, and the
// connection registry, which lives in Qt SQL, never holds one of ours while
// this module could be unloaded.
QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("forSave-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

IAnswerKeyReader::Outcome AnswerKeyReader::read(const QString &path, QList<Row> &rows)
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
