#include "demographics/dbconnection.h"

#include "core/logs.h"
#include "core/programmodule.h"
#include "demographics/ianswerkeyreader.h"

#include <QFileInfo>
#include <QLocale>

ProgramModule &dbConnection::readerModule()
{
    static ProgramModule module(QStringLiteral("ballotix_answerkey"),
                                QStringLiteral(BALLOTIX_ANSWERKEY_MODULE));
    return module;
}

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
    QList<IAnswerKeyReader::Row> key;
    {
        // The use keeps the module loaded until the read is over.
        ProgramModuleUse use(readerModule());
        auto *reader = qobject_cast<IAnswerKeyReader *>(use.instance());
        if (!reader) {
            BXDEBUG << "dbConnection::loadAnswerKey(): no answer-key reader for" << file;
            return rows;
        }
        switch (reader->read(file, key)) {
        case IAnswerKeyReader::Read:
            break;
        case IAnswerKeyReader::CannotOpen:
            BXDEBUG << "dbConnection::loadAnswerKey(): cannot open" << file;
            return rows;
        case IAnswerKeyReader::NoKeyTable:
            BXDEBUG << "dbConnection::loadAnswerKey(): no answer key table in" << file;
            return rows;
        }
    }
    if (opened)
        *opened = true;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    int n = 0;
    for (const IAnswerKeyReader::Row &row : qAsConst(key)) {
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
