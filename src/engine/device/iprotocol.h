#pragma once

#include "engine/device/readeventsonebyone.h"
#include "engine/station/ballotixstation.h"
#include "engine/vote/ivoteconstants.h"

#include <string>

class ISettingsAPI;
class ISleeper;
class ISpecificationCollection;

// What one opening of the station achieved, step by step. The station is
// open (isOpen) once it opened, answered the connection test and took the
// second LCD line; a configuration step that failed leaves it open but not
// configured as the settings ask.
struct OpenBaseResult
{
    bool opened = false;
    bool connected = false;
    bool frequencies = false;      // took the configured room code
    bool votesStopped = false;     // false too when no vote was running
    bool instructorRemote = false; // set or cleared through the command table
    bool login = false;
    bool line1 = false;
    bool line2 = false;

    bool isOpen() const { return opened && connected && line2; }
    bool isConfigured() const { return isOpen() && frequencies && login && line1; }
};

// The voting engine's commands to the base station. Every operation answers
// whether it succeeded and lets no exception out.
class IProtocol
{
public:
    // None of the three is owned.
    IProtocol(ISleeper *sleeper, ISpecificationCollection *specifications, ISettingsAPI *settings)
        : sleeper(sleeper), specifications(specifications), settings(settings)
    {
    }
    virtual ~IProtocol() = default;
    IProtocol(const IProtocol &) = delete;
    IProtocol &operator=(const IProtocol &) = delete;

    virtual bool pingBasePlug() = 0;
    // See OpenBaseResult for what the answer means; the details of the last
    // opening are kept for getOpenBaseResult.
    virtual bool openBase() = 0;
    virtual bool closeBase() = 0;
    virtual bool resetBase() = 0;
    virtual bool isDeviceConnectedAndReady() = 0;
    virtual bool waitForDeviceConnectedAndReady() = 0;
    virtual bool readDeviceTimeOut(unsigned char *buffer, int size, BallotixEventData *event, bool *gotData,
                                   int timeoutMs) = 0;
    // As IHID::readDeviceEvents; by default one at a time.
    virtual int readDeviceEvents(BallotixEventData *events, int capacity, int timeoutMs)
    {
        return readEventsOneByOne(*this, events, capacity, timeoutMs);
    }
    virtual bool setFrequencies(unsigned char frequency1, unsigned char frequency2, bool flag) = 0;
    virtual bool soundFrequencies(unsigned char frequency1, unsigned char frequency2,
                                  unsigned int seconds) = 0;
    virtual bool startVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) = 0;
    virtual bool prepareStopVotes() = 0;
    virtual bool stopVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) = 0;
    virtual bool startLogin(std::string instructorRemoteId) = 0;
    virtual bool stopLogin() = 0;
    virtual bool getBaseFirmwareVersion(unsigned int &version) = 0;
    virtual bool PrintToScreenDevice(std::string text, unsigned short lineNumber) = 0;
    virtual bool setSmartInstructorRemoteId(std::string instructorRemoteId) = 0;
    virtual bool setWelcomeMessage(std::string text) = 0;
    virtual bool setInstructorRemoteId(std::string instructorRemoteId) = 0;
    virtual bool getInstructorRemoteId() = 0;
    virtual bool clearInstructorRemoteId() = 0;
    virtual bool stopRFActivity() = 0;

    virtual OpenBaseResult getOpenBaseResult() const = 0;

protected:
    ISleeper *sleeper;
    ISpecificationCollection *specifications;
    ISettingsAPI *settings;
};
