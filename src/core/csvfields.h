#pragma once

#include <QString>
#include <QStringList>

// Splits one line of a comma-separated file into its fields (RFC 4180):
// a field in double quotes may hold commas, and a doubled quote inside it
// stands for one quote. Empty fields are kept, unquoted fields come back as
// written (blanks included).
//
// Files written by hand or by older exports are read leniently: blanks
// around a quoted field are dropped, a quote inside a quoted field that is
// neither doubled nor followed by the comma (a name like O"Brien written
// unescaped) is kept as text, and a quote left open runs to the line's end.
QStringList splitCsvFields(const QString &line);

enum class CsvCell { Text, Number };
enum class CsvQuoting { WhenNeeded, Always };

// A text a spreadsheet would run as a formula (starting with =, +, -, @,
// tab or CR) gets a leading "'"; any other text comes back as it is.
QString csvFormulaGuarded(const QString &text);

// A field as RFC 4180 writes it: in quotes, quotes doubled, when it holds the
// separator, a quote, CR or LF (or always); otherwise as it is.
QString csvQuoted(const QString &field, CsvQuoting quoting = CsvQuoting::WhenNeeded,
                  const QString &separator = QStringLiteral(","));

// One field of a comma-separated line to write: a text guarded against
// formulas, then quoted where needed (or always); a number is written as it
// is, minus sign and all.
QString csvField(const QString &value, CsvCell kind = CsvCell::Text,
                 CsvQuoting quoting = CsvQuoting::WhenNeeded);
