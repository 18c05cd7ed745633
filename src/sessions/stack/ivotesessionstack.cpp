/*
 * Gives the IVoteSessionStack destructor its one out-of-line, defaulted definition.
 */
#include "sessions/stack/ivotesessionstack.h"

IVoteSessionStack::~IVoteSessionStack() = default;
