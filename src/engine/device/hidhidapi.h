#pragma once

#include "engine/device/deviceidhid.h"
#include "engine/device/eventring.h"
#include "engine/device/ihid.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

struct hid_device_;
struct ballotix_hid_backend;

// The engine's device, served by the station driver library for everything
// the station does. Raw output reports of the command table go to a direct
// HID device: the first-generation station opened by ballotixBaseOpen is
// opened a second time by its own path, and that handle lives and dies with
// the station handle.
//
// Every station operation, the direct device's use and the open and close
// paths are serialised by one lock, so the station handle is never closed
// while another thread is inside an operation on it, and a raw report never
// lands between one of the library's requests and its reply. The station's
// events are queued by the library's reader thread and taken by
// readDeviceTimeOut or readDeviceEvents, which never touch the station handle
// and so never wait for a station operation.
class HIDHIDAPI : public IHID
{
public:
    // The direct device's IDs; null or an identity of another kind stands for
    // the first-generation station. Not owned.
    explicit HIDHIDAPI(const IDeviceID *deviceID);
    ~HIDHIDAPI() override;
    HIDHIDAPI(const HIDHIDAPI &) = delete;
    HIDHIDAPI &operator=(const HIDHIDAPI &) = delete;

    bool isDeviceConnected(bool &found) override;
    bool init() override;
    bool closeDevice() override;
    bool isDeviceOpen() override;
    bool setNonBlocking() override;
    bool readReport(unsigned char *report) override;
    // Waits for the caller's time-out, at most longestReadWaitMs, woken at
    // once by an event, by the station going away and by an open or close.
    // Events that arrived before the station went away are handed out first.
    bool readDeviceTimeOut(unsigned char *buffer, int length, BallotixEventData *event, bool *gotData,
                           int timeoutMs) override;
    // The same wait; then every queued event up to `capacity` under one lock.
    int readDeviceEvents(BallotixEventData *events, int capacity, int timeoutMs) override;
    // Written as the 65 bytes the HID driver takes: report ID and 64 bytes.
    bool writeReport(const unsigned char *report) override;
    bool setNumInputBuffers(int count) override;
    bool getNumInputBuffers(int &count) override;
    unsigned defaultNumInputBuffers() override;

    bool ballotixBaseOpen() override;
    bool ballotixBaseIsConnected() override;
    bool ballotixBaseClose() override;
    bool ballotixBaseEnterLogin(const unsigned char *remoteId) override;
    bool ballotixBaseExitLogin() override;
    bool ballotixBaseStartVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) override;
    bool ballotixBaseStopVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId) override;
    // True only when the station took the room code.
    bool ballotixBaseSetFrequencies(uint8_t frequency1, uint8_t frequency2, bool flag) override;
    bool ballotixBaseSoundFrequencies(uint8_t frequency1, uint8_t frequency2, unsigned seconds) override;
    // False without a station and when the station refused the text.
    bool ballotixBaseSetWelcomeMessageForRemote(const char *text) override;
    bool ballotixBaseGetWelcomeMessageForRemote(char *text, size_t capacity) override;
    bool ballotixBaseSetFrontDisplay(const char *line1, const char *line2) override;
    bool ballotixBaseSetFrontDisplayLine(const char *text, int lineNumber) override;
    bool ballotixBaseGetFrontDisplay(char *line1, char *line2, size_t capacity) override;
    bool ballotixBaseFirmwareVersion(unsigned &version) override;

    // The instructor remote is set by ballotixBaseEnterLogin; this one only
    // answers false.
    virtual bool ballotixBaseSetInstructorRemoteId(const unsigned char *remoteId, unsigned length);

    // The status of the last station operation that stores one.
    ballotix_status getLastStatus() const;

    static constexpr int longestReadWaitMs = 100;

private:
    static void onStationEvent(void *user, ballotix_station *station, const BallotixEventData *event);

    // The helpers below run with deviceMutex held.
    bool openDirectDevice(const char *path);
    void closeDirectDevice();
    bool closeStation();
    void setBusy(bool value);
    ballotix_status keep(ballotix_status status);
    bool setItems(const char *const *names, const char *const *values, int count, const char *logName);

    const DeviceIDHID deviceID;
    mutable std::recursive_mutex deviceMutex;

    // Under deviceMutex.
    const ballotix_hid_backend *directHid = nullptr; // the table in force when opened
    hid_device_ *directDevice = nullptr;
    bool directFromStation = false; // opened with the station, closed with it
    unsigned numInputBuffers = 0;
    ballotix_station *station = nullptr;
    ballotix_open_desc openDesc{};
    ballotix_status lastStatus{};

    std::atomic<bool> directOpen{false};
    std::atomic<bool> stationOpen{false};
    std::atomic<bool> busy{false};

    // The station's events, from the library's reader thread to the engine's
    // device reader. In a burst the library reads faster than the engine
    // takes, so the backlog waits here: sized as the raw-report queue's
    // spares (IRawData::spareLimit), for a few thousand remotes' votes, so
    // that it is not grown, and its fresh pages faulted in, on the library's
    // thread in the middle of a burst.
    std::mutex eventMutex;
    std::condition_variable eventCondition;
    EventRing<BallotixEventData> events{16384};
    bool stationLost = false; // the station's gone event has been queued
};
