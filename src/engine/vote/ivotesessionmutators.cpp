/*
 * Keeps the basic data of a vote session: its identifiers, mode, two loss flags and an atomic
 * status, filled by the constructors and read through getters. The status alone is atomic; the
 * other members carry no synchronisation of their own. Derived sessions supply addVote, on which
 * the batch form here rests.
 */
#include "engine/vote/ivotesessionmutators.h"

IVoteSessionMutators::IVoteSessionMutators() = default;

// Goes through the virtual addVote in array order, so each vote passes to the session as if handed
// over singly; a count of 0 touches nothing.
void IVoteSessionMutators::addVotes(IVoteElement *const *votes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        addVote(votes[i]);
}

IVoteSessionMutators::IVoteSessionMutators(unsigned int id, IVoteConstants::VoteMode voteMode,
                                           int numOfQuestions, int quizID, ISppProgress *sppProgress)
    : voteSessionID(id), voteMode(voteMode), numOfQuestions(numOfQuestions), quizID(quizID),
      sppProgress(sppProgress)
{
}

// Written out because std::atomic cannot be copied: the status is loaded and starts the new
// object's own atomic. sppProgress is copied as a pointer, so both sessions refer to one object.
IVoteSessionMutators::IVoteSessionMutators(const IVoteSessionMutators &other)
    : voteSessionID(other.voteSessionID), voteMode(other.voteMode), numOfQuestions(other.numOfQuestions),
      quizID(other.quizID), sppProgress(other.sppProgress), voteLost(other.voteLost),
      reportLost(other.reportLost), voteStatus(other.voteStatus.load())
{
}

IVoteSessionMutators &IVoteSessionMutators::operator=(const IVoteSessionMutators &other)
{
    voteSessionID = other.voteSessionID;
    voteMode = other.voteMode;
    numOfQuestions = other.numOfQuestions;
    quizID = other.quizID;
    sppProgress = other.sppProgress;
    voteLost = other.voteLost;
    reportLost = other.reportLost;
    voteStatus.store(other.voteStatus.load());
    return *this;
}

IVoteSessionMutators::~IVoteSessionMutators() = default;

void IVoteSessionMutators::setVoteStatus(VoteStatus status)
{
    voteStatus.store(status);
}

IVoteSessionMutators::VoteStatus IVoteSessionMutators::getVoteStatus() const
{
    return voteStatus.load();
}

bool IVoteSessionMutators::isVoteFinished() const
{
    return voteStatus.load() == Finished;
}

void IVoteSessionMutators::aVoteIsLostSlot()
{
    voteLost = true;
}

void IVoteSessionMutators::aReportIsLostSlot()
{
    reportLost = true;
}

IVoteConstants::VoteMode IVoteSessionMutators::getVoteMode() const
{
    return voteMode;
}

int IVoteSessionMutators::getNumOfQuestions() const
{
    return numOfQuestions;
}

int IVoteSessionMutators::getQuizID() const
{
    return quizID;
}

unsigned int IVoteSessionMutators::getVoteSessionID() const
{
    return voteSessionID;
}
