#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One roster student as the unregistered-remotes list shows it.
struct RosterStudent
{
    QString firstName;
    QString lastName;
    QString studentId;
};

// What the unregistered-remotes dialog reads of the gradebook window, which
// has loaded the course's sessions, roster and registrations.
class IUnregisteredRemotesSource
{
public:
    virtual ~IUnregisteredRemotesSource();
    // Remote IDs seen in the sessions and registered to nobody, in order.
    virtual QStringList getUnregisteredRemoteIDs() const = 0;
    // Roster students keyed by lower-cased student ID.
    virtual QMap<QString, RosterStudent> getRegisteredStudents() const = 0;
    // Student ID (lower case) to the remote IDs registered to that student.
    virtual QMap<QString, QStringList> getStudentRemoteIDs() const = 0;
};
