// Storing and reading a demographic question's answers through the store
// against bare inserts (one transaction) and a select of the same rows, on
// a course database already holding 20 questions of 400 answers each.
#include "../support/besttime.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "demographics/demographicssettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

namespace {

// Eight upper-case hex digits, distinct for each index: 0 gives 10000000, 10 gives 1000000A.
QString remoteAt(int i)
{
    return QString::number(0x10000000 + i, 16).toUpper();
}

// Index 0 with offset 0 gives "#10000000,x,3,B,1,00:09,2,A,00:04,". The votes, counts and times
// are the same values bareInserts binds, so both sides carry like data.
QStringList lines(int count, int offset)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("#%1,x,3,%2,1,00:09,2,A,00:04,").arg(remoteAt(i + offset), QStringLiteral("B"));
    return out;
}

// The caption list has five entries even though two are filled, matching the five caption columns
// of the table.
DemographicsQuestion question(int id)
{
    DemographicsQuestion q;
    q.seedId = QString::number(id);
    q.title = QStringLiteral("Question %1").arg(id);
    q.description = QStringLiteral("What is it?");
    q.captions = QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QString(), QString(), QString()};
    return q;
}

// The same rows written without the store: bound inserts in one transaction.
void bareInserts(const QString &path, int questionId, int count)
{
    {
        // The inner block ends the life of the query and the connection handle before
        // removeDatabase runs; Qt warns that the connection is still in use if either outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        // Without the explicit transaction SQLite would commit after each insert, and the loop
        // would mostly time those commits.
        db.transaction();
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO demographicsResponse (QUESTION_ID, TITLE, DESCRIPTION, CAPTION_A, CAPTION_B, "
            "CAPTION_C, "
            "CAPTION_D, CAPTION_E, REMOTEID, VOTE, FIRST_VOTE, TOTAL_ATTEMPTS, TOTAL_SCORE, SCORE_FOR_VOTE, "
            "TIME_TAKEN, FIRST_RESPONSE_TIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const DemographicsQuestion q = question(questionId);
        for (int i = 0; i < count; ++i) {
            // Values bind by position, so this list must keep the column order of the statement:
            // 16 values for 16 placeholders. After exec the next addBindValue starts again at the
            // first placeholder, which lets one prepared statement serve all rows.
            for (const QString &v :
                 {q.seedId, q.title, q.description, q.captions.at(0), q.captions.at(1), QString(), QString(),
                  QString(), QStringLiteral("%1").arg(remoteAt(i)).repeated(4), QStringLiteral("B"),
                  QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"),
                  QStringLiteral("00:04"), QStringLiteral("00:09")})
                query.addBindValue(v);
            query.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

// Returns the number of rows read. The connection name "bare" can be used again because
// bareInserts has removed it.
int bareSelect(const QString &path, int questionId)
{
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        // Forward-only lets the driver drop rows already passed instead of caching them.
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT QUESTION_ID, REMOTEID, VOTE, FIRST_VOTE, TOTAL_ATTEMPTS, TOTAL_SCORE, "
                           "SCORE_FOR_VOTE, TIME_TAKEN, FIRST_RESPONSE_TIME, TITLE, DESCRIPTION, "
                           "CAPTION_A, CAPTION_B, CAPTION_C, CAPTION_D, CAPTION_E FROM "
                           "demographicsResponse WHERE QUESTION_ID = ? ORDER BY QUESTION_ID ASC"));
        query.addBindValue(QString::number(questionId));
        query.exec();
        while (query.next()) {
            // Converts all 16 selected columns to text, so the time includes fetching the values
            // and not just stepping through rows.
            for (int c = 0; c < 16; ++c)
                query.value(c).toString();
            ++rows;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false\nbx7Category.warning=false"));
    QTemporaryDir dir;
    // Relative paths now resolve inside the temporary folder, which is deleted when main returns.
    QDir::setCurrent(dir.path());
    clsGlobalSettingsXml::resetFirstRead();
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    const QString course = dir.filePath(QStringLiteral("Classes/Course"));
    QDir().mkpath(course);
    settings.setCurrentCoursePath(course);
    DemographicsSettings store(&settings);

    for (int q = 1; q <= 20; ++q) {
        DemographicsQuestion qq = question(q);
        QStringList some = lines(400, 0);
        store.saveVotes(qq, some);
    }
    const QString path = store.databasePath();

    for (const int count : {400, 2000}) {
        const double saveMs = bestMillisOf(5, [&] {
            // The question and its lines are built inside the timed call, so their cost counts in
            // saveMs. The 400-line case saves to question 1, the 2000-line case to question 2.
            DemographicsQuestion q = question(count == 400 ? 1 : 2);
            QStringList l = lines(count, 0);
            store.saveVotes(q, l);
        });
        int read = 0;
        const double readMs =
            bestMillisOf(5, [&] { read = store.getResponses(QString::number(count == 400 ? 1 : 2)).size(); });
        // Gives each insert run a question ID of its own: from 5000 up for 400 rows, from 21000 up
        // for 2000, clear of the seeded 1 to 20.
        int base = 0;
        const double bareInsertMs =
            bestMillisOf(5, [&] { bareInserts(path, 1000 + count * 10 + base++, count); });
        int bareRead = 0;
        // Reads the ID of the first insert run, so it has to come after the inserts and finds one
        // run's rows.
        const double bareReadMs = bestMillisOf(5, [&] { bareRead = bareSelect(path, 1000 + count * 10); });

        std::printf("lines_%d_saveVotes_ms: %.2f\n", count, saveMs);
        std::printf("lines_%d_bare_inserts_ms: %.2f\n", count, bareInsertMs);
        std::printf("rows_%d_getResponses_ms: %.2f\n", read, readMs);
        std::printf("rows_%d_bare_select_ms: %.2f\n", bareRead, bareReadMs);
        // Above 1 the store is slower than the bare SQL; 6 ms against 4 ms prints 1.50.
        std::printf("ratio: %.2f (saveVotes over bare inserts, %d lines)\n", saveMs / bareInsertMs, count);
        std::printf("ratio: %.2f (getResponses over bare select, %d rows)\n", readMs / bareReadMs, read);
    }
    return 0;
}
