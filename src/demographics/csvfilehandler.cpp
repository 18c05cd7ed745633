/*
 * Turns comma-separated text into a table of rows and back. Reading decodes the whole file, brings
 * its line ends to one form and cuts lines and cells by plain splitting, so quotes stay in the
 * cells. Both public writers go through write(), which builds the full text in memory before it
 * touches the file. Row numbers only order the rows; they are not written out.
 */
#include "demographics/csvfilehandler.h"

#include "core/csvfields.h"
#include "core/logs.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

namespace {

const QString quotedEmpty = QStringLiteral("\"\"");

} // namespace

bool CsvFileHandler::readData(const QString &path, QMap<int, QStringList> &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data.clear();
    // UTF-8 unless a byte-order mark names another encoding.
    const QByteArray bytes = file.readAll();
    QString text = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForMib(106))->toUnicode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Cells move left over an empty one: 1,,5 gives the two cells 1 and 5. A line of commas alone
    // still takes a key, with no cells, so the rows after it keep their numbers.
    for (const QString &line : lines)
        data.insert(data.size(), line.split(QLatin1Char(','), Qt::SkipEmptyParts));
    return true;
}

bool CsvFileHandler::writeOutData(const QString &path, const QMap<int, QStringList> &data)
{
    return write(path, data, QStringLiteral(","), true);
}

bool CsvFileHandler::writeOutDataWithoutDoubleQuote(const QString &path, const QMap<int, QStringList> &data,
                                                    const QString &separator)
{
    return write(path, data, separator.isEmpty() ? QStringLiteral(",") : separator, false);
}

bool CsvFileHandler::write(const QString &path, const QMap<int, QStringList> &data, const QString &separator,
                           bool quoteAll)
{
    // CR LF stands first in the pattern so that the pair becomes one blank, not two.
    static const QRegularExpression tabsAndBreaks(QStringLiteral("\r\n|[\t\r\n]"));
    const bool tabSeparated = separator == QLatin1String("\t");
    QString text;
    for (const QStringList &row : data) {
        QStringList fields;
        fields.reserve(row.size());
        for (QString cell : row) {
            // Quoting would double these two quotes and wrap them, giving six.
            if (cell == quotedEmpty) {
                fields << cell;
                continue;
            }
            if (tabSeparated)
                cell.replace(tabsAndBreaks, QStringLiteral(" "));
            fields << csvQuoted(cell, quoteAll ? CsvQuoting::Always : CsvQuoting::WhenNeeded, separator);
        }
        text += fields.join(separator) + QLatin1Char('\n');
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        BXWARNING << "CsvFileHandler: the file cannot be opened for writing";
        return false;
    }
    // A failed write needs no check here: QSaveFile remembers it and commit() then returns false.
    file.write(text.toUtf8());
    if (!file.commit()) {
        BXWARNING << "CsvFileHandler: the file could not be written";
        return false;
    }
    BXDEBUG << "CsvFileHandler: wrote" << data.size() << "rows";
    return true;
}
