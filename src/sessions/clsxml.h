#pragma once

#include "sessions/sessionfilenames.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes session XML documents from the cells of a session log: the
// naming-convention comments, the root's attributes and one question element
// per ordinary question with one vote element per remote. This is the road
// of old ".csv" logs, converted once; a live meeting's file is written from
// its records (SessionFileWriter). Holds no state between calls; every
// writer makes its own. The names it writes are sessionfile's, which the
// readers share.
class ClsXml : public QObject
{
    Q_OBJECT
public:
    // The cells of one session log, already split, so answers and names
    // holding "," or quotes stay whole.
    struct LogTable
    {
        QStringList questionCells;
        QStringList startCells;
        QStringList stopCells;
        QStringList correctCells;
        QStringList uuidCells;
        QList<QStringList> responseRows;
        QList<QStringList> remoteRows;
        QString correctPoints;
        QString anyPoints;
    };

    explicit ClsXml(QObject *parent = nullptr);

    void writeNamingConvention(QDomDocument doc);
    void formatRootNode(QDomElement root, const QString &scoringLine, QString requirement, QString logPath,
                        const QString sessionUuid, const bool selfPaced, const QString answerKeyFile,
                        const QString extra);
    void formatRootNode(QDomElement root, const QStringList &scoringCells, const QString &requirement,
                        const QString &logPath, const QString &sessionUuid, bool selfPaced,
                        const QString &answerKeyFile, const QString &extra);

    // The log-text form: response and remote lines are split as log lines.
    bool formatPollingAndVotes(QDomDocument doc, QDomElement root, const QStringList &questionCells,
                               const QString &correctPoints, const QStringList &startCells,
                               const QStringList &stopCells, const QStringList &correctCells,
                               const QStringList &responseLines, const QStringList &remoteLines,
                               const QString firstPath, const QString secondPath, const QString &anyPoints,
                               const QStringList &uuidCells);
    bool formatPollingAndVotes(QDomDocument doc, QDomElement root, const LogTable &table,
                               const QString &firstPath, const QString &secondPath);
    // Fills root with the question elements; nothing is written.
    void buildPollingAndVotes(QDomDocument doc, QDomElement root, const LogTable &table);

    // The document's file text: indent 1, CR LF line ends, UTF-8.
    static QByteArray fileText(const QDomDocument &doc);
    // Writes text to first, then to second (when given), each replaced
    // atomically, so a crash leaves either the old or the new file whole.
    // The second file is written only after the first one is in place, so
    // it always holds a complete generation; it is a file of its own, which
    // damage to the first cannot reach. failedPath names the file that
    // could not be written.
    static bool writeFiles(const QByteArray &text, const QString &firstPath, const QString &secondPath,
                           QString *failedPath = nullptr);

    // One line of a session log split into cells: a cell in double quotes
    // may hold "," and doubled quotes; other quotes are dropped, as old logs
    // carry stray ones.
    static QStringList splitLogLine(const QString &line);
    // Quotes a cell that would not read back whole.
    static QString quoteLogCell(const QString &cell);

private:
    // What the question columns share, worked out once per table: each
    // response row's label as written and lower-cased, and the rows still
    // long enough to hold the current column. Columns are taken left to
    // right, so rows that end drop out for good and no short row is walked
    // again per column.
    struct RowIndex
    {
        explicit RowIndex(const LogTable &table);
        // Keeps the rows that reach past column c.
        void narrow(int c);

        const LogTable &table;
        QVector<QString> spellings;
        QVector<QString> lowers;
        QVector<int> responseRows;
        QVector<int> remoteRows;
    };
    // The question element of the question cells' column c, written as the
    // n-th question before it (0-based), with a vote element per remote row;
    // a null element for a demographic question.
    static QDomElement questionElement(QDomDocument &doc, const RowIndex &rows, int c, int n);
};
