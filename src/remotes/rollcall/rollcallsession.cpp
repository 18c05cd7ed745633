/*
 * Takes each vote handed to the session, keeps the element in the inherited list and passes the
 * sender's ID and the key on to the roll-call model.
 */
#include "remotes/rollcall/rollcallsession.h"

#include "core/logs.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/totalanswers.h"
#include "remotes/rollcall/rollcallmodel.h"

RollCallSession::RollCallSession(RollCallModel *model, IVoteEvents *events)
    : IVoteSession(0, IVoteConstants::MC, false, false, 0, events, nullptr, nullptr, 0, 0, nullptr),
      model(model), tally(std::make_unique<TotalAnswers>(this, nullptr))
{
}

RollCallSession::~RollCallSession() = default;

void RollCallSession::addVote(IVoteElement *vote)
{
    if (!vote)
        return;
    VoteStatus status;
    {
        // The lock covers the append and the status read only; it is released before the model is
        // called, since the model takes a mutex of its own.
        std::lock_guard<std::mutex> guard(votesMutex);
        votes.append(vote);
        status = getVoteStatus();
    }
    const QString clickerID = QString::fromStdString(vote->getClickerID());
    const QString answer = QString::fromStdString(vote->getAnswer());
    if (answer == QLatin1String("F"))
        return;
    // This is logged only: the key still reaches the model below.
    if (status == NotStarted || status == Finished)
        BXDEBUG << "roll-call key while the session is not running" << clickerID << answer;
    if (model)
        model->insertVote(clickerID, answer);
}
