#include "engine/vote/ivotesessionstack.h"

IVoteSessionStack::~IVoteSessionStack() = default;

IVoteSession *IVoteSessionStack::getCurrentVoteSession()
{
    return nullptr;
}
