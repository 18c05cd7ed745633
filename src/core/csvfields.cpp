/*
 * Reads and writes single lines of comma-separated text. splitCsvFields walks the line with one
 * index, taking a quoted or an unquoted field per round until the line ends. For writing, csvField
 * first guards text against formulas and then quotes it.
 */
#include "core/csvfields.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList splitCsvFields(const QString &line)
{
    const QChar comma(QLatin1Char(','));
    const QChar quote(QLatin1Char('"'));
    const QChar *text = line.constData();
    const int n = line.size();
    QStringList fields;
    int i = 0;
    while (true) {
        int start = i;
        while (start < n && isBlank(text[start]))
            ++start;
        // Example: "a ""b""" , c gives the field a "b" and then " c" with its blank.
        if (start < n && text[start] == quote) {
            QString field;
            int j = start + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] != quote) {
                    const int from = j;
                    while (j < n && text[j] != quote)
                        ++j;
                    field.append(text + from, j - from);
                    continue;
                }
                if (j + 1 < n && text[j + 1] == quote) {
                    field.append(quote);
                    j += 2;
                    continue;
                }
                // A lone quote closes the field only if a comma or the line's end follows, blanks
                // aside.
                int after = j + 1;
                while (after < n && isBlank(text[after]))
                    ++after;
                if (after == n || text[after] == comma) {
                    j = after;
                    closed = true;
                    break;
                }
                field.append(quote);
                ++j;
            }
            fields.append(field);
            if (!closed || j == n)
                return fields;
            // After a final comma i equals n, and the next round adds the empty last field.
            i = j + 1;
            continue;
        }
        // Searches from i, not start, so leading blanks stay in the field.
        const int end = line.indexOf(comma, i);
        if (end < 0) {
            fields.append(line.mid(i));
            return fields;
        }
        fields.append(line.mid(i, end - i));
        i = end + 1;
    }
}

QString csvFormulaGuarded(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.at(0)) ? QLatin1Char('\'') + text : text;
}

QString csvQuoted(const QString &field, CsvQuoting quoting, const QString &separator)
{
    const bool quote = quoting == CsvQuoting::Always || field.contains(separator) ||
                       field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\r')) ||
                       field.contains(QLatin1Char('\n'));
    if (!quote)
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The guard must come before quoting, while the formula sign is still the first character: =A1,B1
// becomes '=A1,B1 and is then quoted for its comma. The text -5 becomes '-5, the number stays -5.
QString csvField(const QString &value, CsvCell kind, CsvQuoting quoting)
{
    return csvQuoted(kind == CsvCell::Text ? csvFormulaGuarded(value) : value, quoting);
}
