#pragma once

#include "engine/vote/ivoteconstants.h"

#include <atomic>
#include <cstddef>

class IVoteElement;
class ISppProgress;

// The part of a vote session the engine's exported interface sees.
class IVoteSessionMutators
{
public:
    enum VoteStatus { NotStarted = 0, Starting = 1, Running = 2, Stopping = 3, Finished = 4 };

    IVoteSessionMutators();
    IVoteSessionMutators(unsigned int id, IVoteConstants::VoteMode voteMode, int numOfQuestions, int quizID,
                         ISppProgress *sppProgress);
    IVoteSessionMutators(const IVoteSessionMutators &other);
    IVoteSessionMutators &operator=(const IVoteSessionMutators &other);
    virtual ~IVoteSessionMutators();

    // The session owns the vote from the call on, counted or not.
    virtual void addVote(IVoteElement *vote) = 0;
    // Votes of one source in the order received, as addVote one by one; a
    // session may take its locks once for all of them.
    virtual void addVotes(IVoteElement *const *votes, size_t count);
    // True when addVotes takes a run at once, so that a source may hold its
    // votes back to hand them over together; a source hands the others each
    // vote as it comes.
    virtual bool takesVoteRuns() const { return false; }
    virtual void setVoteStatus(VoteStatus status);
    virtual VoteStatus getVoteStatus() const;
    virtual bool isVoteFinished() const;
    virtual void aVoteIsLostSlot();
    virtual void aReportIsLostSlot();
    virtual IVoteConstants::VoteMode getVoteMode() const;
    virtual int getNumOfQuestions() const;
    virtual int getQuizID() const;
    virtual unsigned int getVoteSessionID() const;

protected:
    unsigned int voteSessionID = 0;
    IVoteConstants::VoteMode voteMode = IVoteConstants::MC;
    int numOfQuestions = 0;
    int quizID = 0;
    ISppProgress *sppProgress = nullptr;
    bool voteLost = false;
    bool reportLost = false;
    // Written on the GUI thread, read on the vote sources' threads.
    std::atomic<VoteStatus> voteStatus{NotStarted};
};
