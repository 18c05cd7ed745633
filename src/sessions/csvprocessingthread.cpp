/*
 * Converts one CSV session log to session XML and then renames the log out of the way. The log is
 * read whole, its lines are sorted by their leading word into a LogTable, and ClsXml builds and
 * saves the document once the table is complete, so the table rows may stand in any order.
 * convertAndRetire() chains the two steps.
 */
#include "sessions/csvprocessingthread.h"

#include "core/logs.h"
#include "sessions/clsxml.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

CsvProcessingThread::CsvProcessingThread(QWidget *messageParent, QObject *parent)
    : QThread(parent), messageParent(messageParent)
{
}

// Only "/" separates folders. "logs/L1309231102.csv" with ".xml" gives "logs/L1309231102.xml"; a
// name not ending in lower-case ".csv" keeps its ending and gets the suffix after it.
QString CsvProcessingThread::companionPath(const QString &path, const QString &suffix)
{
    const QString trimmed = path.trimmed();
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    const QString folder = trimmed.left(slash + 1);
    QString name = trimmed.mid(slash + 1);
    if (name.endsWith(QLatin1String(".csv")))
        name.chop(4);
    return folder + name + suffix;
}

bool CsvProcessingThread::convertCsvToXml(QString path)
{
    const QString xmlPath = companionPath(path, QStringLiteral(".xml"));
    const QString rawPath = companionPath(path, QStringLiteral(".raw"));
    if (QFileInfo::exists(xmlPath)) {
        BXDEBUG << "CsvProcessingThread::convertCsvToXml():" << xmlPath << "exists, left as it is";
        return true;
    }

    QDomDocument doc;
    QDomElement root = doc.createElement(sessionfile::tagSsn);
    ClsXml writer;
    writer.writeNamingConvention(doc);

    QFile log(path.trimmed());
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) {
        BXWARNING << "CsvProcessingThread::convertCsvToXml(): cannot read" << log.fileName();
        return false;
    }
    QTextStream in(&log);
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd())
        lines.append(in.readLine().trimmed());
    log.close();
    // Appended after the naming comments so these stand above it, and before the final call, which
    // saves the document and would miss a detached root.
    doc.appendChild(root);

    ClsXml::LogTable table;
    for (const QString &line : qAsConst(lines)) {
        if (line.isEmpty())
            continue;
        // A quoted first cell (a response holding ",") still names its kind.
        const QString kind = line.startsWith(QLatin1Char('"')) ? line.mid(1) : line;
        if (kind.startsWith(QLatin1String("Scoring"))) {
            writer.formatRootNode(root, ClsXml::splitLogLine(line), QString(), path.trimmed(), QString(),
                                  false, QString(), QString());
        } else if (kind.startsWith(QLatin1String("Question"))) {
            table.questionCells = ClsXml::splitLogLine(line);
        } else if (kind.startsWith(QLatin1String("Start Time"))) {
            table.startCells = ClsXml::splitLogLine(line);
        } else if (kind.startsWith(QLatin1String("Stop Time"))) {
            table.stopCells = ClsXml::splitLogLine(line);
        } else if (kind.startsWith(QLatin1String("Correct Answer"))) {
            table.correctCells = ClsXml::splitLogLine(line);
        } else if (kind.startsWith(QLatin1String("Response"))) {
            // Response and "#" lines accumulate as rows, whereas a repeated question, time or
            // answer line replaces the one before.
            table.responseRows.append(ClsXml::splitLogLine(line));
        } else if (kind.startsWith(QLatin1Char('#'))) {
            table.remoteRows.append(ClsXml::splitLogLine(line));
        }
    }
    return writer.formatPollingAndVotes(doc, root, table, xmlPath, rawPath);
}

bool CsvProcessingThread::retireCsv(const QString &path)
{
    const QString backup = companionPath(path, QStringLiteral(".bak"));
    // rename() does not overwrite, so an older backup has to go first.
    if (QFileInfo::exists(backup))
        QFile::remove(backup);
    if (!QFile::rename(path.trimmed(), backup)) {
        BXWARNING << "CsvProcessingThread::retireCsv(): cannot rename" << path;
        return false;
    }
    return true;
}

bool CsvProcessingThread::convertAndRetire(const QString &path)
{
    // A failed conversion leaves the log in place. An existing session file counts as converted,
    // so a second try after a failed rename just retires the log.
    return convertCsvToXml(path) && retireCsv(path);
}
