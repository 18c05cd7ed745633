/*
 * Formats a moment's distance from UTC, taking the current local time when no moment is given.
 */
#include "shell/widgets/offsetfromutc.h"

#include "core/logs.h"

QString OffsetFromUtc::getHourMinuteStringOfOffsetFromUtc()
{
    return getHourMinuteStringOfOffsetFromUtc(QDateTime::currentDateTime());
}

QString OffsetFromUtc::getHourMinuteStringOfOffsetFromUtc(const QDateTime &moment)
{
    const int offset = moment.offsetFromUtc();
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The sign is split off first because -1800 seconds has zero hours and would lose it: the
    // result is "-00:30". Zero gives "+00:00".
    const int a = offset < 0 ? -offset : offset;
    const int hours = a / 3600;
    const int minutes = (a - hours * 3600) / 60;
    const QString text =
        QString(sign) +
        QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
    BXDEBUG << "offset from UTC" << text;
    return text;
}
