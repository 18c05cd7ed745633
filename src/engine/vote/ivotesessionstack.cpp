/*
 * Gives the answers of a stack without sessions, null, false or 0, for implementations that
 * override nothing; only hasCurrentVoteSession asks further, through the pure virtual
 * hasCurrentSession, so it follows each implementation by itself.
 */
#include "engine/vote/ivotesessionstack.h"

IVoteSessionStack::~IVoteSessionStack() = default;

IVoteSession *IVoteSessionStack::getCurrentVoteSession()
{
    return nullptr;
}

bool IVoteSessionStack::isSppSession()
{
    return false;
}

IVoteEvents *IVoteSessionStack::getVoteEvents()
{
    return nullptr;
}

bool IVoteSessionStack::hasCurrentVoteSession()
{
    return hasCurrentSession();
}

unsigned int IVoteSessionStack::getLastQuestionNumber() const
{
    return 0;
}

unsigned int IVoteSessionStack::getLastVoteSessionID() const
{
    return 0;
}

IVoteSession *IVoteSessionStack::getVoteSession(const unsigned int &)
{
    return nullptr;
}

IVoteSession *IVoteSessionStack::getVoteSessionByQuestionNumber(const int &)
{
    return nullptr;
}
