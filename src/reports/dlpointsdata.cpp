#include "reports/dlpointsdata.h"

#include "gradebook/model/coursegradebook.h"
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
    if (!lectures || lectures->sessions.isEmpty()) {
        performanceText = participationText = DLExportData::formatPoints(0);
        return DLExportData::formatPoints(0);
    }
    clsSession *session = lectures->sessions.at(sessionIndex);
    auto absent = [&] {
        performanceText = participationText = absentText;
        return absentText;
    };
    auto take = [&](const QString &id) {
        const double performance = session->getStudentPerfPoints(id);
        const double participation = session->getStudentPartPoints(id);
        performanceSum += performance;
        participationSum += participation;
        performanceText = DLExportData::formatPoints(performance);
        participationText = DLExportData::formatPoints(participation);
        return DLExportData::formatPoints(session->getStudentTotalScore(id));
    };

    if (name.isEmpty() && studentId.isEmpty())
        return session->studentScores.contains(remoteId) ? take(remoteId) : absent();
    if (!reserved.isEmpty())
        return QString();

    QStringList registered;
    if (registrations)
        registrations->getRemoteIDsOfStudent(studentId, registered);
    const QMap<QString, QStringList> &loans = session->getLoanedClickersByBorrower();
    const auto lent = loans.constFind(studentId);
    if (registered.isEmpty() && lent == loans.cend())
        return absent();
    // Registered remotes first, so a loan for the session is the latest.
    QStringList order = registered;
    if (lent != loans.cend())
        order += lent.value();
    QStringList candidates = order;
    candidates.removeDuplicates();
    QString chosen = candidates.size() == 1
                         ? candidates.first()
                         : CourseGradebook::findLastUsedRemoteIDs(order, candidates, session);
    if (!chosen.contains(QLatin1Char('#')))
        chosen.prepend(QLatin1Char('#'));
    if (!session->studentScores.contains(chosen))
        return absent();
    if (usedRemoteId.isEmpty())
        usedRemoteId = QString(chosen).remove(QLatin1Char('#'));
    return take(chosen);
}
