// The base events of one bridge as they reach the test's thread, by name.
#pragma once

#include "engine/qt/basemanagementeventsqt.h"

#include <QObject>
#include <QStringList>

class EventRecorder : public QObject
{
public:
    // Queued: events raised on another thread arrive here in order.
    explicit EventRecorder(BaseManagementEventsQt *events, Qt::ConnectionType type = Qt::QueuedConnection)
    {
        add(events, &BaseManagementQtSignals::baseOpeningSignal, "opening", type);
        add(events, &BaseManagementQtSignals::baseIsOpenSignal, "open", type);
        add(events, &BaseManagementQtSignals::baseDisconnectedSignal, "disconnected", type);
        add(events, &BaseManagementQtSignals::basePingFailedSignal, "pingFailed", type);
        add(events, &BaseManagementQtSignals::frequenciesAreFreeSignal, "free", type);
        add(events, &BaseManagementQtSignals::frequenciesAreOccupiedSignal, "occupied", type);
        add(events, &BaseManagementQtSignals::instructorRemoteCommandReceivedSignal, "command", type);
    }

    QStringList names;

private:
    template <typename Signal>
    void add(BaseManagementEventsQt *events, Signal signal, const char *name, Qt::ConnectionType type)
    {
        connect(
            events, signal, this, [this, name] { names << QLatin1String(name); }, type);
    }
};
