#pragma once

#include <QString>
#include <QStringList>

class ErrResp;
class QObject;

// What the registration download needs of the legacy web-voting manager: the
// student registered to a web-voting ID. The web-voting subsystem implements it.
class IWebClickerRegistrations
{
public:
    virtual ~IWebClickerRegistrations();
    // False when nothing is registered or the service cannot be asked.
    virtual bool getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId,
                                              QString &lastName, QString &firstName, QString &middleName) = 0;
};

// What the registration download needs of the Controller for cloud IDs: the
// cloud client's request object, which emits
// on_courseRosterReceived(QString, ErrResp), and the roster request itself.
// The start-up assembly hands over the Controller's side.
class ICloudRosterSource
{
public:
    virtual ~ICloudRosterSource();
    // Null while no cloud source is registered.
    virtual QObject *getNimbProtocolObject() = 0;
    // Asks for the current course's roster; the reply comes through the
    // request object's signal.
    virtual QString askOneNimbCourseRoster(QStringList &details, bool flag, ErrResp &error) = 0;
};
