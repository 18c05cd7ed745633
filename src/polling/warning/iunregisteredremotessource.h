#pragma once

#include "polling/warning/iregisteredstudents.h"

#include <QMap>
#include <QString>
#include <QStringList>

// RosterStudent, one roster student, is the duplicate-remote warning's.

// What the unregistered-remotes dialog reads of the gradebook window, which
// has loaded the course's sessions, roster and registrations.
class IUnregisteredRemotesSource
{
public:
    virtual ~IUnregisteredRemotesSource();
    // Remote IDs seen in the sessions and registered to nobody, in order.
    virtual QStringList getUnregisteredRemoteIDs() const = 0;
    // Roster students keyed by lower-cased student ID.
    virtual QMap<QString, RosterStudent> getRosterStudents() const = 0;
    // Student ID (lower case) to the remote IDs registered to that student.
    virtual const QMap<QString, QStringList> &getStudentRemoteIDs() const = 0;
};
