#pragma once

#include "engine/device/iprotocol.h"

#include <mutex>

class IHID;

// The station protocol. Operations reach the station through the HID access
// object (opening, login, voting, frequencies, LCD lines, firmware) or, for
// commands 18, 23, 24, 30, 31 and 32, through the command table and the
// output-report writer; a table operation's true means the report was
// queued. Each operation catches every exception, writes a Warning entry to
// "errorlog.txt" naming itself and answers false.
//
// Only openBase and the two reads share the protocol's mutex: an opening and
// a timed read never overlap.
class ProtocolBallotix : public IProtocol
{
public:
    ProtocolBallotix(ISleeper *sleeper, ISpecificationCollection *specifications, ISettingsAPI *settings);

    bool pingBasePlug() override;
    // Closes a station left open, opens it, then applies the settings: room
    // code, a stop of any vote, the instructor remote, login and both LCD
    // lines. True when the station is open (OpenBaseResult::isOpen); each
    // configuration step that failed is logged and recorded.
    bool openBase() override;
    bool closeBase() override;
    bool resetBase() override;
    bool isDeviceConnectedAndReady() override;
    bool waitForDeviceConnectedAndReady() override;
    bool readDeviceTimeOut(unsigned char *buffer, int size, BallotixEventData *event, bool *gotData,
                           int timeoutMs) override;
    int readDeviceEvents(BallotixEventData *events, int capacity, int timeoutMs) override;
    bool setFrequencies(unsigned char frequency1, unsigned char frequency2, bool flag) override;
    bool soundFrequencies(unsigned char frequency1, unsigned char frequency2, unsigned int seconds) override;
    bool startVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) override;
    bool prepareStopVotes() override;
    bool stopVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) override;
    bool startLogin(std::string instructorRemoteId) override;
    bool stopLogin() override;
    bool getBaseFirmwareVersion(unsigned int &version) override;
    bool PrintToScreenDevice(std::string text, unsigned short lineNumber) override;
    bool setSmartInstructorRemoteId(std::string instructorRemoteId) override;
    bool setWelcomeMessage(std::string text) override;
    bool setInstructorRemoteId(std::string instructorRemoteId) override;
    bool getInstructorRemoteId() override;
    bool clearInstructorRemoteId() override;
    bool stopRFActivity() override;
    virtual bool queryBaseFirmwareVersion();
    virtual bool clearBaseStatusInfo();

    OpenBaseResult getOpenBaseResult() const override;

private:
    IHID *device() const;
    ISettingsAPI *engineSettings() const;
    bool serialStation() const;
    bool sendCommand(int code, const unsigned char *payload, uint8_t length);
    bool sendCommand(int code);
    template <typename Body> bool guarded(const char *operation, Body body);

    std::mutex protocolMutex;
    mutable std::mutex resultMutex;
    OpenBaseResult lastOpenBaseResult;
};
