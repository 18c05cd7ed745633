/*
 * Turns one student's or one unregistered remote's points in one session into cell texts.
 * setCourseData() has to run first: without lectures, or with an empty session list, the texts are
 * zeros. The text lookup rests on the number lookup, which picks the student's or the unregistered
 * count by whether name and ID are both empty. Running totals live with the caller, who passes the
 * same sums and remote string in for session after session.
 */
#include "reports/dlpointsdata.h"

#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/sessionpoints.h"
#include "remotes/remoteidfilehandler.h"
#include "reports/dlexportdata.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

const QString DLPointsData::absentText = QStringLiteral("Ab");

DLPointsData::DLPointsData(BallotixSettings *, BallotixVariables *, CourseGradebook *gradebook)
    : QObject(gradebook)
{
}

void DLPointsData::setCourseData(clsLectures *lectures, RemoteIDFileHandler *registrations)
{
    this->lectures = lectures;
    this->registrations = registrations;
}

QString DLPointsData::getStudentSessionPoints(const QString &name, const QString &studentId,
                                              const QString &remoteId, const QString &reserved,
                                              int sessionIndex, double &performanceSum,
                                              double &participationSum, QString &performanceText,
                                              QString &participationText, QString &usedRemoteId) const
{
    // No course data counts as a score of zero, not as an absence; the sums and usedRemoteId stay
    // as they were.
    if (!lectures || lectures->sessions.isEmpty()) {
        performanceText = participationText = DLExportData::formatPoints(0);
        return DLExportData::formatPoints(0);
    }
    const bool unregistered = name.isEmpty() && studentId.isEmpty();
    // A reserved text gives a roster student a null string, and the two other texts keep what the
    // caller had in them.
    if (!unregistered && !reserved.isEmpty())
        return QString();
    const SessionPoints found = sessionPoints(name, studentId, remoteId, sessionIndex);
    if (!found.present) {
        performanceText = participationText = absentText;
        return absentText;
    }
    // The sums take the unformatted values, so the rounding in the cells doesn't pile up over
    // sessions.
    performanceSum += found.performance;
    participationSum += found.participation;
    performanceText = DLExportData::formatPoints(found.performance);
    participationText = DLExportData::formatPoints(found.participation);
    // remove() edits in place, hence the copy: "#12AB" in found.remote is handed out as "12AB".
    if (!unregistered && usedRemoteId.isEmpty())
        usedRemoteId = QString(found.remote).remove(QLatin1Char('#'));
    return DLExportData::formatPoints(found.total);
}

SessionPoints DLPointsData::sessionPoints(const QString &name, const QString &studentId,
                                          const QString &remoteId, int sessionIndex) const
{
    clsSession *session = lectures ? lectures->sessions.value(sessionIndex) : nullptr;
    // The gradebook's own count (SessionPoints): a remote lent for the
    // session scores for its borrower alone, not for the student it is
    // registered to, and the session's cap holds.
    if (name.isEmpty() && studentId.isEmpty())
        return SessionPoints::ofUnregistered(session, remoteId);
    return SessionPoints::ofStudent(session, registrations, studentId);
}
