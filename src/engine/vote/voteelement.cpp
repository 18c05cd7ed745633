/*
 * Builds a vote record whose values stay fixed, moving the two strings into it, and writes a debug
 * line when it is destroyed.
 */
#include "engine/vote/voteelement.h"

#include "core/logs.h"

#include <utility>

// The bracketed names are the by-value parameters, so each move empties only the constructor's own
// copy.
VoteElement::VoteElement(boost::posix_time::ptime time, std::string clickerID, std::string answer,
                         IVoteConstants::VoteMode voteMode, unsigned char sequenceNumber, bool isVirtualKey,
                         bool isSpecialKey, int quizId, int quizQuestionNum)
    : time(time), clickerID(std::move(clickerID)), answer(std::move(answer)), voteMode(voteMode),
      sequenceNumber(sequenceNumber), virtualKey(isVirtualKey), specialKey(isSpecialKey), quizId(quizId),
      quizQuestionNum(quizQuestionNum)
{
}

VoteElement::~VoteElement()
{
    BXDEBUG << "destructor VoteElement";
}
