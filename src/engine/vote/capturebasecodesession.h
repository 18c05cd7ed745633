#pragma once

#include "engine/vote/votesession.h"

#include <QString>

class CaptureBaseCodeModel;

// The vote session current while a remote's ID is captured from the base
// station. Only a remote's log-in press goes on, to the capture model; no
// key is kept or counted. The report parser tells it apart at run time.
class CaptureBaseCodeSession : public VoteSession
{
public:
    // The key text the engine gives a remote's log-in press.
    static const char *const loginAnswer;

    CaptureBaseCodeSession(unsigned int id, IVoteEvents *events, BallotixSettings *settings,
                           IVoteSessionStack *stack, CaptureBaseCodeModel *model = nullptr);

    void addVote(IVoteElement *vote) override;

private:
    CaptureBaseCodeModel *model;
};
