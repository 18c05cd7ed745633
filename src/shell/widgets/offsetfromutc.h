#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The local time's offset from UTC as "+hh:mm" or "-hh:mm", for the cloud
// service's session requests.
class OffsetFromUtc : public QObject
{
    Q_OBJECT
public:
    static QString getHourMinuteStringOfOffsetFromUtc();
    // The same for a given moment and its zone; seconds are dropped.
    static QString getHourMinuteStringOfOffsetFromUtc(const QDateTime &moment);
};
