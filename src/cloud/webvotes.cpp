/*
 * Passes fetched answers on to the vote session as numbered VoteElement objects, using a record of
 * each student's last answer to hold back repeats.
 */
#include "cloud/webvotes.h"

#include "core/logs.h"
#include "engine/vote/ivotesessionmutators.h"
#include "engine/vote/voteelement.h"

#include <boost/date_time/posix_time/posix_time.hpp>

WebVotes::WebVotes(IVoteSessionMutators *session) : session(session) {}

WebVotes::~WebVotes() = default;

void WebVotes::insertVote(const QString &answer, const QString &studentId)
{
    // Neither the answer nor the student goes to the log.
    if (studentId.trimmed().isEmpty()) {
        ++withoutStudent;
        BXDEBUG << "Arrived vote without a student, dropped; so far" << withoutStudent;
        return;
    }
    // Only the last answer counts as a repeat: A, A, B, A from one student passes on A, B and A.
    const auto known = lastAnswers.constFind(studentId);
    if (known != lastAnswers.constEnd() && *known == answer)
        return;
    // Recorded before the session check, so answers are remembered even without a session.
    lastAnswers.insert(studentId, answer);
    BXDEBUG << "Arrived vote: students so far" << lastAnswers.size();
    if (!session)
        return;
    // The first element gets 0, and the 257th gets 0 again.
    const unsigned char number = sequence++;
    session->addVote(new VoteElement(boost::posix_time::microsec_clock::local_time(), studentId.toStdString(),
                                     answer.toStdString(), session->getVoteMode(), number, false, false, -1,
                                     0));
}
