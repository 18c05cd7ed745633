#pragma once

#include "engine/vote/ivoteconstants.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <string>

// One received vote, immutable once built. The session it is handed to owns it.
class IVoteElement
{
public:
    IVoteElement() = default;
    IVoteElement(const IVoteElement &) = default;
    IVoteElement &operator=(const IVoteElement &) = default;
    IVoteElement(boost::posix_time::ptime, std::string, std::string, IVoteConstants::VoteMode, unsigned char,
                 bool, bool)
    {
    }
    virtual ~IVoteElement() = default;

    virtual IVoteConstants::VoteMode getVoteMode() const = 0;
    virtual boost::posix_time::ptime getTime() const = 0;
    virtual std::string getClickerID() const = 0;
    virtual std::string getAnswer() const = 0;
    // The answer as the vote holds it, for readers of many votes that would
    // only compare or convert a copy; valid while the vote lives.
    virtual const std::string &answerText() const = 0;
    virtual unsigned char getSequenceNumber() const = 0;
    virtual bool isVirtualKey() const = 0;
    virtual bool isSpecialKey() const = 0;
    virtual int getQuizId() const = 0;
    virtual int getQuizQuestionNum() const = 0;
};
