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
