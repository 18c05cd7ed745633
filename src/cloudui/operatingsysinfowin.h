#pragma once

#include "cloudui/ioperatingsysinfo.h"

// Windows by the version code Qt reports there (QSysInfo::WinVersion).
class OperatingSysInfoWin : public IOperatingSysInfo
{
    Q_OBJECT
public:
    // The code is the system's own unless one is given.
    explicit OperatingSysInfoWin(int winVersion = systemWinVersion(), QObject *parent = nullptr);

    // "32s", "95", ... "10", "CE_6"; empty for a code not in the table.
    static QString versionName(int winVersion);
    // QSysInfo::windowsVersion() on Windows, 0 elsewhere.
    static int systemWinVersion();

public slots:
    QString platform() override;
    // The table's name, kept; an unknown code keeps the last name found.
    QString platformVersion() override;

private:
    int winVersion;
};
