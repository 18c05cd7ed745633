#pragma once

#include "cloudui/ioperatingsysinfo.h"

// The system this program runs on here: "LINUX" and the distribution's
// version ("12" on Debian 12).
class OperatingSysInfoLinux : public IOperatingSysInfo
{
    Q_OBJECT
public:
    using IOperatingSysInfo::IOperatingSysInfo;

public slots:
    QString platform() override;
    QString platformVersion() override;
};
