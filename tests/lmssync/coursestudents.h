/*
 * Puts one remote-ID file handler behind both the registration and the roster interface. Loaded
 * registrations and added roster students go into that handler, and ID lookups are answered from
 * it. The roster listing goes past it to the static LMSManagement list.
 */
#pragma once

// The course's registrations and roster for the duplicate-remote warning,
// read from its files by the real readers, counting the checks.

#include "core/lmsmanagement.h"
#include "polling/warning/iregisteredstudents.h"
#include "remotes/remoteidfilehandler.h"

class CourseStudents : public IRemoteIDRegistrations, public IRosterSource
{
public:
    void clear() override { handler.clear(); }
    void loadRegisteredStudents(const QString &course) override
    {
        // Counted before the read, so a load that finds nothing counts too; clear() leaves the
        // count alone.
        ++loads;
        handler.loadRegisteredStudents(course);
    }
    void addRosterStudent(const QString &first, const QString &last, const QString &id) override
    {
        handler.addRosterStudent(CardData(first, last, id));
    }
    bool getRemoteIDsOfStudent(const QString &id, QStringList *ids) override
    {
        return ids && handler.getRemoteIDsOfStudent(id, *ids);
    }
    QList<RosterStudent> rosterStudents(const QString &course, unsigned type) override
    {
        // Refresh first: the list read below is shared, not kept per course.
        LMSManagement::updateLoanClickerStudentList(course, type);
        QList<RosterStudent> students;
        for (const LMSEntry &e : LMSManagement::getLoanClickerStudentList())
            students << RosterStudent{e.firstName, e.lastName, e.studentId};
        return students;
    }
    int loads = 0;

private:
    RemoteIDFileHandler handler;
};
