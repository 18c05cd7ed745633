#pragma once

#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivoteevents.h"
#include "engine/vote/votesession.h"

#include <QString>

// The vote session current while a remote's ID is captured from the base
// station: every key press goes on to the capture as (answer, remote ID); no
// vote is kept or counted. The report parser tells it apart at run time; the
// remote-ID capture above the engine creates it.
class CaptureBaseCodeSession : public VoteSession
{
public:
    CaptureBaseCodeSession(unsigned int id, IVoteEvents *events, BallotixSettings *settings,
                           IVoteSessionStack *stack)
        : VoteSession(id, IVoteConstants::MC, false, false, 0, events, settings, stack), captureEvents(events)
    {
    }

    void addVote(IVoteElement *vote) override
    {
        if (!vote)
            return;
        const QString clickerID = QString::fromStdString(vote->getClickerID());
        const QString answer = QString::fromStdString(vote->getAnswer());
        delete vote;
        if (captureEvents)
            captureEvents->captureRemoteID(answer, clickerID);
    }

private:
    IVoteEvents *captureEvents;
};
