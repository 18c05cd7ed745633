#pragma once

#include "engine/device/readeventsonebyone.h"
#include "engine/station/ballotixstation.h"
#include "engine/vote/ivoteconstants.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The engine's device: the station protocol and the output-report writer talk
// to the base station through it. Station operations answer whether they
// succeeded; the direct HID device carries raw 64-byte output reports.
class IHID
{
public:
    enum { reportLength = 64 };

    virtual ~IHID() = default;

    // Looks for attached stations; `found` tells whether there was one. Also
    // remembers the first one found, which ballotixBaseOpen opens.
    virtual bool isDeviceConnected(bool &found) = 0;
    // Opens the direct HID device.
    virtual bool init() = 0;
    virtual bool closeDevice() = 0;
    // Whether the direct HID device is open.
    virtual bool isDeviceOpen() = 0;
    virtual bool setNonBlocking() = 0;
    // Reads one 64-byte input report from the direct HID device.
    virtual bool readReport(unsigned char *report) = 0;
    // The next station event, if one comes in time. `gotData` already set:
    // true at once, nothing taken. False once no station can deliver any.
    virtual bool readDeviceTimeOut(unsigned char *buffer, int length, BallotixEventData *event, bool *gotData,
                                   int timeoutMs) = 0;
    // Up to `capacity` queued station events in order, waiting for the first
    // as readDeviceTimeOut does: how many were taken (0 when none came in
    // time), or -1 once no station can deliver any. By default one at a time.
    virtual int readDeviceEvents(BallotixEventData *events, int capacity, int timeoutMs)
    {
        return readEventsOneByOne(*this, events, capacity, timeoutMs);
    }
    // Writes one 64-byte output report (byte 0 the report ID) to the direct
    // HID device.
    virtual bool writeReport(const unsigned char *report) = 0;
    virtual bool setNumInputBuffers(int count) = 0;
    virtual bool getNumInputBuffers(int &count) = 0;
    virtual unsigned defaultNumInputBuffers() = 0;

    virtual bool ballotixBaseOpen() = 0;
    virtual bool ballotixBaseIsConnected() = 0;
    virtual bool ballotixBaseClose() = 0;
    // `remoteId`: four bytes with check byte, or null for no instructor remote.
    virtual bool ballotixBaseEnterLogin(const unsigned char *remoteId) = 0;
    virtual bool ballotixBaseExitLogin() = 0;
    virtual bool ballotixBaseStartVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) = 0;
    virtual bool ballotixBaseStopVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) = 0;
    virtual bool ballotixBaseSetFrequencies(uint8_t frequency1, uint8_t frequency2, bool flag) = 0;
    virtual bool ballotixBaseSoundFrequencies(uint8_t frequency1, uint8_t frequency2, unsigned seconds) = 0;
    virtual bool ballotixBaseSetWelcomeMessageForRemote(const char *text) = 0;
    // `text` holds at least `capacity` (9 or more) characters.
    virtual bool ballotixBaseGetWelcomeMessageForRemote(char *text, size_t capacity) = 0;
    virtual bool ballotixBaseSetFrontDisplay(const char *line1, const char *line2) = 0;
    // Line 1 or 2.
    virtual bool ballotixBaseSetFrontDisplayLine(const char *text, int lineNumber) = 0;
    // Each buffer holds at least `capacity` (17 or more) characters.
    virtual bool ballotixBaseGetFrontDisplay(char *line1, char *line2, size_t capacity) = 0;
    virtual bool ballotixBaseFirmwareVersion(unsigned &version) = 0;

    // The ballotix_device_type of the station found last.
    virtual uint32_t getStationType() { return stationType.load(); }

protected:
    std::atomic<uint32_t> stationType{0};
};
