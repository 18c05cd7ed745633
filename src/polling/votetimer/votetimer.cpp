#include "polling/votetimer/votetimer.h"

#include "core/ballotixsettings.h"

VoteTimer::VoteTimer(int duration, int step, QObject *parent)
    : QObject(parent), duration(duration), step(step)
{
}

void VoteTimer::setSettings(BallotixSettings *value)
{
    settings = value;
}

QString VoteTimer::toString() const
{
    const int shown = seconds < 0 ? 0 : seconds;
    return QStringLiteral("%1:%2")
        .arg(shown / 60, 2, 10, QLatin1Char('0'))
        .arg(shown % 60, 2, 10, QLatin1Char('0'));
}

void VoteTimer::retrieveSettings()
{
    if (settings)
        duration = int(settings->getTimer());
}

void VoteTimer::retrieveSppDuration(int value)
{
    duration = value;
}
