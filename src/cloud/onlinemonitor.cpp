#include "cloud/onlinemonitor.h"

#include "core/logs.h"

#include <QNetworkConfigurationManager>

OnlineMonitor::OnlineMonitor(QObject *parent) : QObject(parent)
{
    // Qt 5.15 deprecates the bearer classes, with no replacement before
    // Qt 6; this is their one use.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    manager = new QNetworkConfigurationManager(this);
    connect(manager, &QNetworkConfigurationManager::onlineStateChanged, this,
            &OnlineMonitor::onlineStateChanged);
    QT_WARNING_POP
}

void OnlineMonitor::onlineStateChanged(bool isOnline)
{
    online.store(isOnline);
    BXDEBUG << (isOnline ? "Online" : "Offline");
}
