#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Plain comma-separated files: no quoting, empty fields dropped.
class CsvFileHandler
{
public:
    // The file's non-empty lines under keys 0, 1, ... (CR LF and lone CR
    // end lines too), each cut at every comma with empty fields dropped.
    // False only when the file cannot be opened.
    static bool readData(const QString &path, QMap<int, QStringList> &data);
};
