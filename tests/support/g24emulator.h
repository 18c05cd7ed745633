// The 2.4 GHz base station on the emulated bus, seen from the station's
// side, reached either as an HID device (one frame per 64-byte report) or
// through its serial interface (frames in a byte stream). It takes the
// host's request frames, keeps the state they set, answers with
// acknowledgements, refusals and data replies (or stays silent, answers
// late, answers something else, as a test chooses), sends votes and the
// frequency check's frames, and on the byte stream delivers whatever bytes
// a test wants: split across reads, several frames in one read, garbage,
// over-long or unterminated frames, a frame never finished. Its serial port
// can fail the DTR presence test.
#pragma once

#include "support/stationemulator.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct EmulatedSerialHandle;

enum class G24Link { Hid, Serial };

using Frame = std::vector<uint8_t>; // a frame's content: code, length byte, payload

class EmulatedG24Station : public EmulatedStation
{
public:
    struct State
    {
        uint8_t stationState = 0x00; // 0x00 idle, 0x40 login, 0x80 voting
        char room[2] = {'A', 'A'};
        char fixedRoom[2] = {'E', 'E'}; // "EE": none
        std::string welcome = "WELCOME ";
        bool instructorSet = false;
        RemoteId instructor{};
        int opened = 0; // opening requests (0x53) taken
        int checksRun = 0;
        char checkPair[2] = {0, 0};
        std::string feedback; // the four places of the last answer feedback
        int feedbackFlag = -1;
        std::vector<RemoteId> feedbackRemotes;
    };

    // The serial port as the host set it up.
    struct Port
    {
        int opens = 0;
        bool open = false;
        uint32_t baud = 9600;
        int dataBits = 7;
        char parity = 'e';
        int stopBits = 1;
        bool raw = false;
        bool dtr = false;
        bool rts = true;
        size_t inputBuffer = 0;
        size_t outputBuffer = 0;
        int purges = 0;
        int errorsCleared = 0;
    };

    // `product` 0: the model's own on that link.
    EmulatedG24Station(StationEmulator *bus, std::string path, G24Link link, uint16_t product = 0);

    G24Link link() const { return link_; }

    void setFirmware(uint8_t major, uint8_t minor);
    void setStationState(uint8_t state);
    void setRoom(char first, char second);
    void setFixedRoom(char first, char second);
    void setWelcome(const std::string &eight);
    // Whether a frequency check hears other stations, and when it ends.
    void setFrequencyOccupied(bool occupied);
    void setCheckDuration(int ms);
    // The next `times` requests with `command` get `reply` (content) instead
    // of the station's own answer, and are not acted on.
    void setReply(uint8_t command, const Frame &reply, int times = 1);

    // Frames the station sends on its own.
    void sendFrame(const Frame &content, int delayMs = 0);
    void sendVote(const RemoteId &remote, char letter, uint8_t seq, int delayMs = 0);
    // Byte stream: the bytes exactly as given, all due at once.
    void sendBytes(const std::vector<uint8_t> &bytes, int delayMs = 0);
    // Byte stream: at most `bytes` per read of the host (0: no limit).
    void setReadLimit(size_t bytes);
    // Byte stream: the host's writes take at most `bytes` each (0: no limit).
    void setWriteLimit(size_t bytes);
    // Raising DTR fails, as when the port has gone.
    void setPresenceFailure(bool fail);

    State g24State() const;
    Port port() const;
    // The contents of the host's request frames, in order.
    std::vector<Frame> requests() const;
    void clearWireLog() override; // the requests too
    void releaseHeld() override;

protected:
    bool onHid() const override { return link_ == G24Link::Hid; }
    void powerOn() override;
    void unplugged() override;
    void onHostReport(const uint8_t *data, size_t length) override;

private:
    friend struct EmulatedSerialLayer;

    struct Override
    {
        Frame reply;
        int times;
    };

    // Everything below runs under the bus's mutex.
    void onHostBytes(const uint8_t *bytes, size_t length);
    void onRequest(const Frame &content);
    bool act(const Frame &request, Frame *reply, WireClock::time_point now);
    void transmit(const Frame &content, WireClock::time_point due);
    void queueBytes(const std::vector<uint8_t> &bytes, WireClock::time_point due);

    const G24Link link_;
    State g24_;
    Port port_;
    std::vector<uint8_t> firmware_{0x24, 0x01, 0x00, 0x03, 0x07};
    bool occupied_ = false;
    int checkMs_ = 20;
    std::map<uint8_t, std::deque<Override>> overrides_;
    std::vector<Frame> requests_;
    std::vector<Frame> heldFrames_;
    std::vector<uint8_t> hostStream_; // the host's bytes not yet a whole frame
    size_t readLimit_ = 0;
    size_t writeLimit_ = 0;
    bool presenceFailure_ = false;
    std::vector<EmulatedSerialHandle *> serialHandles_;
};

// Plugs in a 2.4 GHz station on `bus`: product 0x0805 on HID, 0x0800 on its
// serial interface; an empty path gets one made up.
std::shared_ptr<EmulatedG24Station> plugG24(StationEmulator &bus, G24Link link, const std::string &path = {});
