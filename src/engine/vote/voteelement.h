/*
 * Holds one received vote as values fixed at construction and read through the getters. As the
 * fields are const, a vote can be neither changed nor assigned over, so threads may read it
 * together for as long as it lives.
 */
#pragma once

#include "engine/vote/ivoteelement.h"

class VoteElement : public IVoteElement
{
public:
    // Stores the values as given; nothing is checked.
    VoteElement(boost::posix_time::ptime time, std::string clickerID, std::string answer,
                IVoteConstants::VoteMode voteMode, unsigned char sequenceNumber, bool isVirtualKey,
                bool isSpecialKey, int quizId = -1, int quizQuestionNum = 0);
    ~VoteElement() override;

    IVoteConstants::VoteMode getVoteMode() const override { return voteMode; }
    boost::posix_time::ptime getTime() const override { return time; }
    std::string getClickerID() const override { return clickerID; }
    std::string getAnswer() const override { return answer; }
    // Refers into this object and is valid only while the vote lives; getAnswer gives a copy.
    const std::string &answerText() const override { return answer; }
    unsigned char getSequenceNumber() const override { return sequenceNumber; }
    bool isVirtualKey() const override { return virtualKey; }
    bool isSpecialKey() const override { return specialKey; }
    int getQuizId() const override { return quizId; }
    int getQuizQuestionNum() const override { return quizQuestionNum; }

private:
    const boost::posix_time::ptime time;
    const std::string clickerID;
    const std::string answer;
    const IVoteConstants::VoteMode voteMode;
    const unsigned char sequenceNumber;
    const bool virtualKey;
    const bool specialKey;
    const int quizId;
    // The default 0 means no question: VoteSession::isAcceptable wants 1 or more for a self-paced
    // vote.
    const int quizQuestionNum;
};
