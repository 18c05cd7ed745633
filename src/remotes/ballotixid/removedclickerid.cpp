/*
 * Reads a course's removed remote IDs into a map, line by line, keeping the result in a member
 * that each load replaces.
 */
#include "remotes/ballotixid/removedclickerid.h"

#include "core/coursefolder.h"
#include "core/logs.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

RemovedClickerID::RemovedClickerID(QObject *parent) : QObject(parent) {}

QMap<QString, QString> RemovedClickerID::loadRemovedClickerID(const QString &coursePath)
{
    // Cleared before the file is opened, so a failed open returns an empty map and not the IDs of
    // the course loaded before.
    removed.clear();
    QFile file(CourseFolder::sessionDataPath(coursePath, fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return removed;
    // Anchored at both ends, so the whole line has to match: "#1A2B3C0D" in its quotes is taken,
    // while lower-case digits or trailing text rule a line out.
    static const QRegularExpression entry(QStringLiteral("\\A\"#[0-9A-F]{8,36}\"\\z"));
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    while (in.readLineInto(&line)) {
        if (!entry.match(line).hasMatch())
            continue;
        BXDEBUG << "Matched RemoteID!";
        // Only the quotes go; the # stays in both key and value. A repeated ID ends up as one
        // entry.
        const QString id = QString(line).remove(QLatin1Char('"'));
        removed.insert(id, id);
    }
    return removed;
}
