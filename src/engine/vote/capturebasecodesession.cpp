/*
 * Filters what arrives during a capture: addVote takes the ID and answer out of the vote, frees
 * it, and forwards the pair to the model only when the answer equals loginAnswer. The vote status
 * is just logged and holds nothing back, so a log-in press is forwarded even before the session
 * starts or after it has finished.
 */
#include "engine/vote/capturebasecodesession.h"

#include "core/logs.h"
#include "engine/vote/capturebasecodemodel.h"
#include "engine/vote/ivoteelement.h"

const char *const CaptureBaseCodeSession::loginAnswer = "LOGIN";

CaptureBaseCodeSession::CaptureBaseCodeSession(unsigned int id, IVoteEvents *events,
                                               BallotixSettings *settings, IVoteSessionStack *stack,
                                               CaptureBaseCodeModel *model)
    : VoteSession(id, IVoteConstants::MC, false, false, 0, events, settings, stack), model(model)
{
}

void CaptureBaseCodeSession::addVote(IVoteElement *vote)
{
    if (!vote)
        return;
    const VoteStatus status = getVoteStatus();
    // Both texts are copied out before the delete, after which the vote must not be touched.
    const QString clickerID = QString::fromStdString(vote->getClickerID());
    const QString answer = QString::fromStdString(vote->getAnswer());
    // Nothing reads a capture session's votes back.
    delete vote;
    BXDEBUG << "Vote arrived" << clickerID << answer;
    if (answer != QLatin1String(loginAnswer))
        return;
    if (status == Finished)
        BXDEBUG << "Received votes while voteStatus == Finished !" << int(status);
    else if (status == NotStarted)
        BXDEBUG << "Received vote while voteStatus == NotStarted !";
    else if (status == Running)
        BXDEBUG << "Received vote while voteStatus == Running !";
    BXDEBUG << "Inserting vote in capture base code model:" << answer;
    if (model)
        model->insertVote(clickerID, answer);
}
