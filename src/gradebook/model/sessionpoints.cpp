/*
 * Works out the points of one gradebook row in one session. For a student, the registered and lent
 * remotes are narrowed down to a single one; an unregistered remote is first checked against the
 * session's own counting. Either way the remote ends in ofRemote, which copies the session's
 * scores for it. A default-built result, with present false, stands for no score.
 */
#include "gradebook/model/sessionpoints.h"

#include "gradebook/model/coursegradebook.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clssession.h"

#include <algorithm>

SessionPoints SessionPoints::ofRemote(const clsSession *session, const QString &remote)
{
    SessionPoints points;
    if (!session || !session->studentScores.contains(remote))
        return points;
    points.present = true;
    points.total = session->getStudentTotalScore(remote);
    points.performance = session->getStudentPerfPoints(remote);
    points.participation = session->getStudentPartPoints(remote);
    points.remote = remote;
    return points;
}

SessionPoints SessionPoints::ofUnregistered(const clsSession *session, const QString &remote)
{
    if (!session || !session->isClickerCounted(remote))
        return SessionPoints();
    return ofRemote(session, remote);
}

SessionPoints SessionPoints::ofStudent(clsSession *session, const RemoteIDFileHandler *registrations,
                                       const QString &studentId)
{
    if (!session)
        return SessionPoints();
    QStringList registered;
    if (registrations)
        registrations->getRemoteIDsOfStudent(studentId, registered);
    // Done before a remote is chosen, so that a borrower's answers are not credited to the owner
    // as well.
    registered.erase(
        std::remove_if(registered.begin(), registered.end(),
                       [&](const QString &remote) { return isLentToAnother(session, remote, studentId); }),
        registered.end());
    const QMap<QString, QStringList> &loans = session->getLoanedClickersByBorrower();
    const auto lent = loans.constFind(studentId);
    if (registered.isEmpty() && lent == loans.cend())
        return SessionPoints();
    // Registered remotes first, so a loan for the session is the latest.
    QStringList order = registered;
    if (lent != loans.cend())
        order += lent.value();
    // order keeps repeats while candidates drops them: registered A and B with B lent as well give
    // order A, B, B and candidates A, B.
    QStringList candidates = order;
    candidates.removeDuplicates();
    QString chosen = candidates.size() == 1
                         ? candidates.first()
                         : CourseGradebook::findLastUsedRemoteIDs(order, candidates, session);
    if (chosen.isEmpty())
        return SessionPoints();
    // The scores are looked up by the "#" form, so a bare 12AB34 becomes #12AB34 first.
    if (!chosen.contains(QLatin1Char('#')))
        chosen.prepend(QLatin1Char('#'));
    return ofRemote(session, chosen);
}

bool SessionPoints::isLentToAnother(const clsSession *session, const QString &remote,
                                    const QString &studentId)
{
    if (!session || remote.trimmed().isEmpty())
        return false;
    // The session keys its loans by the remote's long form.
    const QHash<QString, QString> &loans = session->loanedClickers;
    // A remote without a loan entry is not lent, and a loan to the student personally does not
    // count as one to another.
    const auto loan = loans.constFind(clsSession::formatClickerId(remote.trimmed()));
    return loan != loans.cend() && loan.value().trimmed().toLower() != studentId.trimmed().toLower();
}
