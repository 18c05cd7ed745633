#include "core/iroster.h"

IRoster::~IRoster() = default;

QStringList RosterGeneral::parseLine(const QString &line)
{
    if (line.startsWith(QLatin1Char('!')))
        return {};
    return line.split(QLatin1Char(','));
}
