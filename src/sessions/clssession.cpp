#include "sessions/clssession.h"

QString clsSession::formatClickerId(const QString &clickerId)
{
    QString id = clickerId;
    id.remove(QLatin1Char('#'));
    return QLatin1Char('#') + id.rightJustified(8, QLatin1Char('0'));
}

QString clsSession::formatClickerIdShort(const QString &clickerId)
{
    QString id = clickerId;
    id.remove(QLatin1Char('#'));
    int first = 0;
    while (first < id.size() && id.at(first) == QLatin1Char('0'))
        ++first;
    return QLatin1Char('#') + id.mid(first);
}
