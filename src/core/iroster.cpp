/*
 * Splits roster lines into cells and gives parsers two helpers, one for a trimmed cell and one for
 * a name.
 */
#include "core/iroster.h"

IRoster::~IRoster() = default;

QString IRoster::cellAt(const QStringList &cells, int index)
{
    return index >= 0 && index < cells.size() ? cells.at(index).trimmed() : QString();
}

void IRoster::appendName(QStringList &out, const QString &name)
{
    const QString trimmed = name.trimmed();
    const int comma = trimmed.lastIndexOf(QLatin1Char(','));
    if (comma < 0) {
        out << trimmed << QString();
        return;
    }
    // "Smith, Jr., Ann" gives "Smith, Jr." and "Ann".
    out << trimmed.left(comma).trimmed() << trimmed.mid(comma + 1).trimmed();
}

QStringList RosterGeneral::parseLine(const QString &line)
{
    if (line.startsWith(QLatin1Char('!')))
        return {};
    // An empty line gives one empty cell, not none.
    return line.split(QLatin1Char(','));
}
