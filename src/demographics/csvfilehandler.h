#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Comma-separated files as tables, row number to cells. The reader applies
// no quoting (old answer-key files rely on empty fields dropping); the
// writers quote a field by RFC 4180 where it needs it.
class CsvFileHandler
{
public:
    // The file's non-empty lines under keys 0, 1, ... (CR LF and lone CR
    // end lines too), each cut at every comma with empty fields dropped.
    // False only when the file cannot be opened; the table is then kept.
    static bool readData(const QString &path, QMap<int, QStringList> &data);

    // Each row in key order on a line of its own (LF), every cell in double
    // quotes with its own quotes doubled. UTF-8 without a byte-order mark;
    // the file is replaced whole, so a failed write keeps the old one and
    // returns false.
    static bool writeOutData(const QString &path, const QMap<int, QStringList> &data);
    // As writeOutData, cells separated by separator ("," when empty) and
    // quoted only when they hold the separator, a quote or a line break. In
    // a tab-separated file, tabs and line breaks in a cell become blanks. A
    // cell of two double quotes is a quoted empty field and is written so.
    static bool writeOutDataWithoutDoubleQuote(const QString &path, const QMap<int, QStringList> &data,
                                               const QString &separator);

private:
    static bool write(const QString &path, const QMap<int, QStringList> &data, const QString &separator,
                      bool quoteAll);
};
