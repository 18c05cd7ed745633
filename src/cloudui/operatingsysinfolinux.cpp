/*
 * Reports a fixed platform name and Qt's product version, keeping the latter in lastVersionName.
 */
#include "cloudui/operatingsysinfolinux.h"

#include <QSysInfo>

QString OperatingSysInfoLinux::platform()
{
    return QStringLiteral("LINUX");
}

QString OperatingSysInfoLinux::platformVersion()
{
    lastVersionName = QSysInfo::productVersion();
    return lastVersionName;
}
