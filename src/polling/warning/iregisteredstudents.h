#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The course's roster and its remote registrations as the duplicate-remote
// warning reads them; the registration and roster libraries, built later,
// implement these and start-up hands them over.
class IRemoteIDRegistrations
{
public:
    virtual ~IRemoteIDRegistrations() = default;
    // Forgets every registration and student card.
    virtual void clear() = 0;
    // Reads the course's "RemoteID.csv".
    virtual void loadRegisteredStudents(const QString &courseFolder) = 0;
    virtual void addRosterStudent(const QString &firstName, const QString &lastName,
                                  const QString &studentId) = 0;
    // The remote IDs registered to the student (ID in lower case); true when
    // there is at least one.
    virtual bool getRemoteIDsOfStudent(const QString &studentId, QStringList *remoteIds) = 0;
};

struct RosterStudent
{
    QString firstName;
    QString lastName;
    QString studentId;
};

class IRosterSource
{
public:
    virtual ~IRosterSource() = default;
    // The entries of the course's roster file of that LMS type; empty when it
    // is missing or unreadable.
    virtual QList<RosterStudent> rosterStudents(const QString &courseFolder, unsigned lmsType) = 0;
};
