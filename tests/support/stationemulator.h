// A first-generation base station on an emulated USB bus, seen from the
// station's side: it takes the host's output reports, keeps the state they
// set, answers them (or refuses, stays silent, answers late, as a test
// chooses), sends vote reports and frequency-check messages, and logs every
// host write with a monotonic time stamp. The 2.4 GHz model is in
// g24emulator.h.
//
// StationEmulator stands in for the HID layer and the serial ports of the
// process while it exists; at most one exists at a time.
#pragma once

#include "support/votereport.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class StationEmulator;
struct EmulatedHandle;

using WireClock = std::chrono::steady_clock;

struct WireRecord
{
    WireClock::time_point at;
    std::vector<uint8_t> bytes; // as written: report ID first; a serial frame from its start byte
    size_t codeAt = 2;          // where the command code is: 2 in a report, 1 in a serial frame
    uint8_t command() const { return bytes.size() > codeAt ? bytes[codeAt] : 0; }
};

// How the station answers one of the host's commands.
enum class Answer {
    Normal, // acts on it and replies at once
    Refuse, // replies that it refuses, does nothing
    Silent, // neither acts nor replies
    Hold,   // acts, keeps the reply until releaseHeld()
    Late,   // acts, replies after a delay
};

class EmulatedStation
{
public:
    // What the host's commands have set.
    struct State
    {
        char room[2] = {'A', 'A'};
        char fixedRoom[2] = {0, 0}; // zero bytes: none
        std::string welcome;        // 8 characters once written
        std::string lcd[2];         // 16 characters each once written
        bool instructorSet = false;
        RemoteId instructor{};
        uint8_t voteMode = 102;
        uint8_t questions = 0;
        uint8_t quiz = 0;
        bool login = false;
        bool voting = false;
        bool opened = false; // the host sent its opening command
        int checksRun = 0;
        uint8_t checkSeconds = 0;
    };

    EmulatedStation(StationEmulator *bus, std::string path, uint16_t vendor, uint16_t product);
    virtual ~EmulatedStation() = default;

    const std::string &path() const { return path_; }
    uint16_t vendor() const { return vendor_; }
    uint16_t product() const { return product_; }

    // After `after` normal answers, `times` answers this way (-1: for good),
    // then normal ones again.
    void setAnswer(uint8_t command, Answer how, int times = -1, int lateMs = 0, int after = 0);
    virtual void releaseHeld();
    void setWriteFailure(bool fail);
    void setBusy(bool busy); // reported busy even when not voting
    void setFirmware(const std::array<uint8_t, 4> &rev);
    void setRoom(char first, char second);
    void setFixedRoom(char first, char second);
    // Whether a frequency check hears other stations, and how much faster
    // than real time its seconds pass.
    void setFrequencyOccupied(bool occupied);
    void setTimeScale(double scale);

    // Station-initiated input reports (padded to 64 bytes).
    void send(const std::vector<uint8_t> &report, int delayMs = 0);
    void sendVotes(const VoteReport &report) { send(report.bytes()); }

    State state() const;
    std::vector<WireRecord> wireLog() const;
    std::vector<uint8_t> commandLog() const;
    virtual void clearWireLog();
    int inputBuffers() const;
    bool nonBlocking() const;
    int openHandles() const;

protected:
    // Whether the HID layer sees the station (the 2.4 GHz station's serial
    // interface is no HID device).
    virtual bool onHid() const { return true; }
    // Back to the power-on state when plugged in again.
    virtual void powerOn() { state_ = State{}; }
    // Unplugged: handles of other kinds than HID fail from now on.
    virtual void unplugged() {}
    // Another station model overrides how it takes the host's reports.
    // Everything below runs under the bus's mutex.
    virtual void onHostReport(const uint8_t *data, size_t length);
    Answer takeAnswer(uint8_t command, int *lateMs);
    void queueInput(std::vector<uint8_t> report, WireClock::time_point due);
    std::mutex &busMutex() const;
    void wakeReaders() const;
    void logHostWrite(WireRecord record) { log_.push_back(std::move(record)); }
    bool writeFailure() const { return writeFailure_; }

private:
    friend class StationEmulator;
    friend struct EmulatedHidLayer;

    struct Policy
    {
        Answer how = Answer::Normal;
        int times = -1;
        int lateMs = 0;
        int after = 0;
    };

    StationEmulator *bus_;
    const std::string path_;
    const uint16_t vendor_;
    const uint16_t product_;
    bool plugged_ = true;
    State state_;
    std::array<uint8_t, 4> firmware_{1, 2, 3, 4};
    bool busy_ = false;
    bool writeFailure_ = false;
    bool occupied_ = false;
    double timeScale_ = 1.0;
    int inputBuffers_ = 0;
    bool nonBlocking_ = false;
    std::map<uint8_t, Policy> policies_;
    std::vector<std::vector<uint8_t>> held_;
    std::vector<WireRecord> log_;
    std::vector<EmulatedHandle *> handles_;
};

class StationEmulator
{
public:
    StationEmulator();
    ~StationEmulator();
    StationEmulator(const StationEmulator &) = delete;
    StationEmulator &operator=(const StationEmulator &) = delete;

    // Plugs in a station; an empty path gets one made up.
    std::shared_ptr<EmulatedStation> plug(const std::string &path = {}, uint16_t vendor = 0x1881,
                                          uint16_t product = 0x0150);
    // Plugs in a station made by the caller (another model), built on this bus.
    void plug(const std::shared_ptr<EmulatedStation> &station);
    // A path of its own for the next station plugged in.
    std::string makePath(const std::string &prefix);
    // Open handles of an unplugged station fail from then on, also after it
    // is plugged in again.
    void unplug(const std::shared_ptr<EmulatedStation> &station);
    void replug(const std::shared_ptr<EmulatedStation> &station);

private:
    friend class EmulatedStation;
    friend struct EmulatedHidLayer;
    friend struct EmulatedSerialLayer;

    std::mutex mutex_;
    std::condition_variable input_;
    std::vector<std::shared_ptr<EmulatedStation>> plugged_;
    int made_ = 0;
};
