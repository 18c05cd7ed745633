#pragma once

#include "engine/vote/ivoteconstants.h"

#include <string>

// What the voting engine reads of the application's settings: the vote mode
// of the running vote, the two frequency letters, the two LCD lines shown when
// the station is opened, the instructor remote, the remotes' welcome text, a
// scan time and a double-click time.
class ISettingsAPI
{
public:
    virtual ~ISettingsAPI() = default;

    virtual void setVoteMode(IVoteConstants::VoteMode mode) = 0;
    virtual void setFrequenciesInit(unsigned char frequency1, unsigned char frequency2) = 0;
    virtual void setWelcomeMessageScreenInit(std::string line1, std::string line2) = 0;
    virtual void setInstructorRemoteIdInit(std::string remoteId) = 0;
    virtual void setWelcomeMessageRemoteInit(std::string text) = 0;
    virtual IVoteConstants::VoteMode getVoteMode() = 0;
    // 1 or 2; any other number gives 'A'.
    virtual unsigned char getFrequencyInit(unsigned char frequencyNumber) const = 0;
    // 1 or 2; any other number gives an empty text.
    virtual std::string getWelcomeMessageScreenInit(unsigned char lineNumber) const = 0;
    virtual std::string getInstructorRemoteIdInit() const = 0;
    virtual std::string getWelcomeMessageRemoteInit() const = 0;
    virtual unsigned int getScanTime() const = 0;
    virtual unsigned int getDoubleClickTime() const = 0;
};

// A new default SettingsAPI, owned by the caller.
ISettingsAPI *getConcreteISettingsAPI();
