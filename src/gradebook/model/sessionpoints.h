#pragma once

#include <QString>

class clsSession;
class RemoteIDFileHandler;

// A row's points in one session as the gradebook counts them: the session's
// own scoring (its cap and participation rule included) of the one remote
// that counts. CourseGradebook's scores (and so the gradebook's cells), the
// reports and the score exports all take their points from here.
struct SessionPoints
{
    bool present = false; // false: no score in the session ("Ab")
    double total = 0;
    double performance = 0;
    double participation = 0;
    QString remote; // the remote that gave them, as the session keys it (with "#")

    // The scores the session holds for remote (as the session keys it),
    // whoever it was lent to.
    static SessionPoints ofRemote(const clsSession *session, const QString &remote);
    // An unregistered remote's own row: nothing in a session it was lent in,
    // since there the points are the borrower's.
    static SessionPoints ofUnregistered(const clsSession *session, const QString &remote);
    // A roster student (ID in lower case): through the registered remote or
    // the remote lent to the student for the session that answered, a
    // handheld remote before an app ID, the latest registered or lent first.
    // A registered remote the session lent to another student is not the
    // owner's there: its points are the borrower's alone.
    static SessionPoints ofStudent(clsSession *session, const RemoteIDFileHandler *registrations,
                                   const QString &studentId);
    // Whether the session records remote (with or without "#") as lent to
    // someone other than the student (ID compared in lower case). Every
    // view that lists a student's remotes for a session takes this rule.
    static bool isLentToAnother(const clsSession *session, const QString &remote, const QString &studentId);
};
