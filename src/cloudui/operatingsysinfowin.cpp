/*
 * Names the Windows version from a numeric code that is fixed at construction. platformVersion()
 * looks the code up in versionName() and falls back on the inherited lastVersionName, so an
 * unknown code does not wipe out a name found before.
 */
#include "cloudui/operatingsysinfowin.h"

#include <QSysInfo>

OperatingSysInfoWin::OperatingSysInfoWin(int winVersion, QObject *parent)
    : IOperatingSysInfo(parent), winVersion(winVersion)
{
}

QString OperatingSysInfoWin::versionName(int winVersion)
{
    // The values of QSysInfo::WinVersion, which exists on Windows only.
    switch (winVersion) {
    case 0x0001:
        return QStringLiteral("32s");
    case 0x0002:
        return QStringLiteral("95");
    case 0x0003:
        return QStringLiteral("98");
    case 0x0004:
        return QStringLiteral("Me");
    case 0x0010:
        return QStringLiteral("NT");
    case 0x0020:
        return QStringLiteral("2000");
    case 0x0030:
        return QStringLiteral("XP");
    case 0x0040:
        return QStringLiteral("2003");
    case 0x0080:
        return QStringLiteral("VISTA");
    case 0x0090:
        return QStringLiteral("7");
    case 0x00A0:
        return QStringLiteral("8");
    case 0x00B0:
        return QStringLiteral("8.1");
    case 0x00C0:
        return QStringLiteral("10");
    case 0x0100:
        return QStringLiteral("CE");
    case 0x0200:
        return QStringLiteral("CENET");
    case 0x0300:
        return QStringLiteral("CE_5");
    case 0x0400:
        return QStringLiteral("CE_6");
    default:
        return QString();
    }
}

int OperatingSysInfoWin::systemWinVersion()
{
#ifdef Q_OS_WIN
    return int(QSysInfo::windowsVersion());
#else
    // No case in versionName() has the value 0, so the default code yields an empty name here.
    return 0;
#endif
}

QString OperatingSysInfoWin::platform()
{
    return QStringLiteral("WIN");
}

// With code 0x00A0 this stores and returns "8". With 0x00D0, which is not in the table, it returns
// whatever lastVersionName already holds.
QString OperatingSysInfoWin::platformVersion()
{
    const QString name = versionName(winVersion);
    if (!name.isEmpty())
        lastVersionName = name;
    return lastVersionName;
}
