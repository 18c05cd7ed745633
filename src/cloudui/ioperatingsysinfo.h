#pragma once

#include <QObject>
#include <QString>

// The platform the registration record names: a short platform code and
// the system's version name.
class IOperatingSysInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The version name an earlier call found; empty until then.
    QString lastVersionName;

public slots:
    virtual QString platform() = 0;
    virtual QString platformVersion() = 0;
};
