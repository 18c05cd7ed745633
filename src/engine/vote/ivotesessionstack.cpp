#include "sessions/stack/ivotesessionstack.h"

IVoteSessionStack::~IVoteSessionStack() = default;

IVoteSession *IVoteSessionStack::getCurrentVoteSession()
{
    return nullptr;
}
