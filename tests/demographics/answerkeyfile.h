#pragma once

// Answer-key files written and read beside the code under test, on
// connections of the test's own.

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

struct KeyRow
{
    int question;
    QString answer;
    double points;
    bool operator==(const KeyRow &other) const
    {
        return question == other.question && answer == other.answer && points == other.points;
    }
};

Q_DECLARE_METATYPE(KeyRow)

inline char *toString(const KeyRow &row)
{
    return qstrdup(
        QStringLiteral("%1|%2|%3").arg(row.question).arg(row.answer).arg(row.points).toUtf8().constData());
}

// The demographics store's connection under its name, open while the code
// under test opens and closes keys of its own.
class StoreConnection
{
public:
    bool open(const QString &path)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forSQLITE"));
        db.setDatabaseName(path);
        return db.open();
    }
    // Still open, and no connection of the code under test is left.
    bool survivedAlone() const
    {
        return db.isOpen() && QSqlDatabase::connectionNames() == QStringList{QStringLiteral("forSQLITE")};
    }
    void close()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("forSQLITE"));
    }

private:
    QSqlDatabase db;
};

// A trigger that refuses to store the answer "Z".
const QString refuseAnswerZ =
    QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON BX_SPP_ANSWER_KEY WHEN "
                   "NEW.CorrectAnswer = 'Z' BEGIN SELECT RAISE(ABORT, 'refused'); END");

// A key file as the editor saves it (extra statements run after), rows in
// the given order.
inline bool writeKey(const QString &path, const QList<KeyRow> &rows, const QStringList &extra = {})
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keywriter"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS BX_SPP_ANSWER_KEY(RowId integer primary "
                               "key,Question integer,CorrectAnswer varchar(200),Points real)"));
            for (const KeyRow &row : rows) {
                ok = ok &&
                     query.prepare(QStringLiteral(
                         "INSERT INTO BX_SPP_ANSWER_KEY (Question, CorrectAnswer, Points) VALUES (?, ?, ?)"));
                query.addBindValue(row.question);
                query.addBindValue(row.answer);
                query.addBindValue(row.points);
                ok = ok && query.exec();
            }
            for (const QString &statement : extra)
                ok = ok && query.exec(statement);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("keywriter"));
    return ok;
}

// The rows of a table of the file in stored order.
inline QList<KeyRow> readKey(const QString &path, const QString &table = QStringLiteral("BX_SPP_ANSWER_KEY"))
{
    QList<KeyRow> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keyreader"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            const QString quoted = QLatin1Char('"') +
                                   QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                   QLatin1Char('"');
            if (query.exec(QStringLiteral("SELECT Question, CorrectAnswer, Points FROM ") + quoted +
                           QStringLiteral(" ORDER BY RowId")))
                while (query.next())
                    rows.append(
                        {query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble()});
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("keyreader"));
    return rows;
}

inline QStringList keyTables(const QString &path)
{
    QStringList tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keyreader"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(
                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
                while (query.next())
                    tables << query.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("keyreader"));
    return tables;
}
