#pragma once

#include "gradebook/model/sessionpoints.h"

#include <QObject>
#include <QString>

class BallotixSettings;
class BallotixVariables;
class clsLectures;
class CourseGradebook;
class RemoteIDFileHandler;

// A student's (or an unregistered remote's) points in one session, through
// the one remote that counts for the student in that session.
class DLPointsData : public QObject
{
    Q_OBJECT
public:
    static const QString absentText;

    DLPointsData(BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook);

    void setCourseData(clsLectures *lectures, RemoteIDFileHandler *registrations);

    // The session's total text; performanceText and participationText are set
    // with it, "Ab" all three without a score. A score adds to the two sums
    // and fills an empty usedRemoteId with the remote (without "#") that gave
    // it. With name and studentId empty, remoteId (as the session files key
    // it) is looked up as it is.
    QString getStudentSessionPoints(const QString &name, const QString &studentId, const QString &remoteId,
                                    const QString &reserved, int sessionIndex, double &performanceSum,
                                    double &participationSum, QString &performanceText,
                                    QString &participationText, QString &usedRemoteId) const;

    // The same points unformatted: present false where the text would be
    // "Ab". The session index must be valid.
    SessionPoints sessionPoints(const QString &name, const QString &studentId, const QString &remoteId,
                                int sessionIndex) const;

private:
    clsLectures *lectures = nullptr;
    RemoteIDFileHandler *registrations = nullptr;
};
