#pragma once

// A strict RFC 4180 reader for checking written files: a quote opens a field
// only at its start, a quote inside a quoted field is doubled, and any other
// quote is an error. Records end at LF (the files are written with LF).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Rfc4180 {

// The records, or false in ok on a malformed file.
inline QList<QStringList> parse(const QByteArray &bytes, QChar separator, bool *ok)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    *ok = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
                // Only a separator or the record's end may follow.
                if (i + 1 < text.size() && text.at(i + 1) != separator && text.at(i + 1) != QLatin1Char('\n'))
                    *ok = false;
            }
        } else if (c == QLatin1Char('"')) {
            if (fieldStarted)
                *ok = false;
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r')) {
            *ok = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted || fieldStarted || !record.isEmpty())
        *ok = false;
    return records;
}

} // namespace Rfc4180
