/*
 * Emulates a base station together with the HID calls that reach it. A host write passes through
 * write() into onHostReport(), which updates the station's State and queues a reply in each open
 * handle; a read takes that reply out once its due time has come. Tests script the answers and
 * inject reports through the station's setters and send(). One mutex per bus guards this shared
 * data, and one condition variable wakes waiting readers. The mutex is not recursive, so code that
 * already holds it must not call a method that locks it.
 */
#include "support/stationemulator.h"

#include "engine/station/hidbackend.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Payload size without the report ID, which write() strips before the station sees the data.
// Shorter requests and replies are padded with zeros to this size.
constexpr size_t kReportSize = 64;

// What the host asks of the station (second byte of each request).
enum : uint8_t {
    kHostRequest = 0x01,
    kSetRoom = 0x10,
    kStartVote = 0x11,
    kStopVote = 0x12,
    kLcdLine1 = 0x13,
    kLcdLine2 = 0x14,
    kStatus = 0x15,
    kLogin = 0x16,
    kVoteMode = 0x19,
    kInstructor = 0x1E,
    kSetFixedRoom = 0x21,
    kGetFixedRoom = 0x22,
    kWelcome = 0x29,
    kCheckFrequency = 0x2A,
    kHello = 0x32,
};

constexpr uint8_t kAccepted = 0xAA;
constexpr uint8_t kRefused = 0x55;

// The characters a remote can show, in the order of their codes.
const char kRemoteCharset[] = " 1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-+=?_";

bool roomLetter(int c)
{
    return c >= 'A' && c <= 'D';
}

// The HID functions are static and get no bus argument, so they find the bus here. It must be set
// before a call that locks the mutex, and only one bus can be served at a time.
StationEmulator *current = nullptr;

} // namespace

// The serial ports of the bus (g24emulator.cpp).
void installEmulatedSerialPorts(StationEmulator *bus);
void removeEmulatedSerialPorts();

// One opening of a station, handed to the host as an opaque hid_device pointer. The host owns it
// until close(); the station keeps only a raw pointer in handles_. Once broken is set nothing here
// clears it, so the host has to open the station anew.
struct EmulatedHandle
{
    // Shared ownership keeps the station alive for a handle that is still open after the station
    // was unplugged.
    std::shared_ptr<EmulatedStation> station;
    bool broken = false;
    bool nonBlocking = false;
    struct Input
    {
        WireClock::time_point due;
        std::vector<uint8_t> bytes;
    };
    std::deque<Input> queue; // ordered by due time, then by arrival
};

// The HID layer's calls, answered by the emulated bus.
struct EmulatedHidLayer
{
    static int init() { return 0; }
    static int exit() { return 0; }

    static hid_device_info *enumerate(unsigned short vendor, unsigned short product)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        hid_device_info *head = nullptr;
        hid_device_info **tail = &head;
        for (const auto &s : current->plugged_) {
            // A vendor or product of 0 matches any station here, whereas open() compares both
            // numbers exactly.
            if (!s->onHid() || (vendor && s->vendor() != vendor) || (product && s->product() != product))
                continue;
            auto *info = new hid_device_info{};
            // The copy comes from strdup, so freeEnumeration() must release it with free, while
            // the node itself, made with new, needs delete.
            info->path = strdup(s->path().c_str());
            info->vendor_id = s->vendor();
            info->product_id = s->product();
            *tail = info;
            // tail points at the link to fill next, so stations are appended in plug order and
            // head stays null when none matches.
            tail = &info->next;
        }
        return head;
    }

    static void freeEnumeration(hid_device_info *list)
    {
        while (list) {
            // The link is read before the node is deleted, because it is gone afterwards. No lock
            // is needed: the list holds copies and nothing of the bus.
            hid_device_info *next = list->next;
            free(list->path);
            delete list;
            list = next;
        }
    }

    // The caller must hold the bus mutex, since handles_ changes. The new handle starts with an
    // empty queue and so receives only reports queued after it was opened.
    static hid_device *openHandle(const std::shared_ptr<EmulatedStation> &s)
    {
        auto *h = new EmulatedHandle;
        h->station = s;
        s->handles_.push_back(h);
        return reinterpret_cast<hid_device *>(h);
    }

    static hid_device *open(unsigned short vendor, unsigned short product, const wchar_t *)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        for (const auto &s : current->plugged_) {
            if (s->onHid() && s->vendor() == vendor && s->product() == product)
                return openHandle(s);
        }
        return nullptr;
    }

    static hid_device *openPath(const char *path)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        for (const auto &s : current->plugged_) {
            if (path && s->onHid() && s->path() == path)
                return openHandle(s);
        }
        return nullptr;
    }

    static EmulatedHandle *handle(hid_device *device) { return reinterpret_cast<EmulatedHandle *>(device); }

    static int setNonBlocking(hid_device *device, int nonblock)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        EmulatedHandle *h = handle(device);
        if (h->broken)
            return -1;
        h->nonBlocking = nonblock != 0;
        // The flag on the handle steers read(); the copy on the station only lets a test see what
        // was set last, by whichever handle.
        h->station->nonBlocking_ = h->nonBlocking;
        return 0;
    }

    // Returns the number of bytes read, 0 on timeout or -1 once the handle is broken. A timeout of
    // 0 polls, a positive one waits that many milliseconds, and a negative one waits until input
    // arrives.
    static int readTimeout(hid_device *device, unsigned char *data, size_t length, int milliseconds)
    {
        std::unique_lock<std::mutex> lock(current->mutex_);
        EmulatedHandle *h = handle(device);
        const auto deadline = WireClock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            // Tested before the queue, so reports still queued are no longer delivered once the
            // station is unplugged.
            if (h->broken)
                return -1;
            const auto now = WireClock::now();
            // Looking at the front is enough because the queue is sorted by due time: if the first
            // report is not due, none is.
            if (!h->queue.empty() && h->queue.front().due <= now) {
                const std::vector<uint8_t> bytes = std::move(h->queue.front().bytes);
                h->queue.pop_front();
                // A buffer smaller than the report gets its beginning; the rest is dropped, as the
                // report has already left the queue.
                const size_t n = std::min(length, bytes.size());
                memcpy(data, bytes.data(), n);
                return static_cast<int>(n);
            }
            if (milliseconds == 0 || (milliseconds > 0 && now >= deadline))
                return 0;
            // An endless wait is cut into hours; waking up then merely runs the loop again.
            auto wake = milliseconds > 0 ? deadline : now + std::chrono::hours(1);
            // A report due later causes no notification when its time comes, so the wait must end
            // at that time by itself. With a deadline in 500 ms and a report due in 50 ms, the
            // reader wakes after 50 ms.
            if (!h->queue.empty())
                wake = std::min(wake, h->queue.front().due);
            // Waiting releases the mutex, which lets other threads write, send or unplug
            // meanwhile. The loop then checks everything again, which also covers wake-ups meant
            // for another handle.
            current->input_.wait_until(lock, wake);
        }
    }

    static int read(hid_device *device, unsigned char *data, size_t length)
    {
        bool nonBlocking;
        {
            // The lock covers only the flag and is released before readTimeout(), which takes the
            // same mutex and would otherwise block forever.
            std::lock_guard<std::mutex> lock(current->mutex_);
            nonBlocking = handle(device)->nonBlocking;
        }
        return readTimeout(device, data, length, nonBlocking ? 0 : -1);
    }

    static int write(hid_device *device, const unsigned char *data, size_t length)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        EmulatedHandle *h = handle(device);
        EmulatedStation &s = *h->station;
        // A failed write returns before the log entry, so wireLog() holds only writes that were
        // taken.
        if (h->broken || s.writeFailure_)
            return -1;
        s.log_.push_back({WireClock::now(), std::vector<uint8_t>(data, data + length)});
        // Byte 0 is the report ID; the station sees what follows.
        if (length > 1 && data[0] == 0)
            s.onHostReport(data + 1, length - 1);
        return static_cast<int>(length);
    }

    static void close(hid_device *device)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        EmulatedHandle *h = handle(device);
        auto &list = h->station->handles_;
        // The handle leaves the station's list before it is deleted, as queueInput() and unplug()
        // follow the pointers in that list.
        list.erase(std::remove(list.begin(), list.end(), h), list.end());
        delete h;
    }

    static int setNumInputBuffers(hid_device *device, int count)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        // The count is only stored for inputBuffers() to report; it does not limit the queues.
        handle(device)->station->inputBuffers_ = count;
        return 1;
    }

    static int getNumInputBuffers(hid_device *device, int *count)
    {
        std::lock_guard<std::mutex> lock(current->mutex_);
        *count = handle(device)->station->inputBuffers_;
        return 1;
    }
};

namespace {

// The entries are matched by position, so their order must follow the members of
// ballotix_hid_backend.
const ballotix_hid_backend emulatedLayer = {
    EmulatedHidLayer::init,
    EmulatedHidLayer::exit,
    EmulatedHidLayer::enumerate,
    EmulatedHidLayer::freeEnumeration,
    EmulatedHidLayer::open,
    EmulatedHidLayer::openPath,
    EmulatedHidLayer::setNonBlocking,
    EmulatedHidLayer::read,
    EmulatedHidLayer::readTimeout,
    EmulatedHidLayer::write,
    EmulatedHidLayer::close,
    EmulatedHidLayer::setNumInputBuffers,
    EmulatedHidLayer::getNumInputBuffers,
};

} // namespace

StationEmulator::StationEmulator()
{
    if (current)
        throw std::logic_error("only one station emulator at a time");
    // Set before the table is installed, because the functions in the table dereference it.
    current = this;
    ballotix_hid_backend_set(&emulatedLayer);
    installEmulatedSerialPorts(this);
}

StationEmulator::~StationEmulator()
{
    ballotix_hid_backend_set(nullptr);
    removeEmulatedSerialPorts();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto &s : plugged_) {
        for (EmulatedHandle *h : s->handles_)
            h->broken = true;
        s->unplugged();
    }
    // Cleared at the end; from then on the constructor accepts a new bus.
    current = nullptr;
}

std::string StationEmulator::makePath(const std::string &prefix)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return prefix + std::to_string(made_++);
}

std::shared_ptr<EmulatedStation> StationEmulator::plug(const std::string &path, uint16_t vendor,
                                                       uint16_t product)
{
    // makePath() locks the mutex itself, so it has to run before the lock below is taken.
    const std::string p = path.empty() ? makePath("/dev/hidraw-emulated-") : path;
    auto s = std::make_shared<EmulatedStation>(this, p, vendor, product);
    std::lock_guard<std::mutex> lock(mutex_);
    plugged_.push_back(s);
    return s;
}

void StationEmulator::plug(const std::shared_ptr<EmulatedStation> &station)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (station->bus_ != this)
        throw std::logic_error("a station belongs to the bus it was made for");
    station->plugged_ = true;
    plugged_.push_back(station);
}

void StationEmulator::unplug(const std::shared_ptr<EmulatedStation> &station)
{
    std::lock_guard<std::mutex> lock(mutex_);
    plugged_.erase(std::remove(plugged_.begin(), plugged_.end(), station), plugged_.end());
    station->plugged_ = false;
    // Broken handles stay in handles_ until the host closes them, so openHandles() still counts
    // them.
    for (EmulatedHandle *h : station->handles_)
        h->broken = true;
    station->unplugged();
    // Wakes readers that wait without a deadline, so that they notice the broken flag and return
    // -1 at once.
    input_.notify_all();
}

void StationEmulator::replug(const std::shared_ptr<EmulatedStation> &station)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (station->plugged_)
        return;
    station->plugged_ = true;
    // A station plugged in again starts from its power-on state.
    station->powerOn();
    plugged_.push_back(station);
}

EmulatedStation::EmulatedStation(StationEmulator *bus, std::string path, uint16_t vendor, uint16_t product)
    : bus_(bus), path_(std::move(path)), vendor_(vendor), product_(product)
{
}

void EmulatedStation::setAnswer(uint8_t command, Answer how, int times, int lateMs, int after)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    // Replaces an earlier policy for the same command, including its remaining counts.
    policies_[command] = {how, times, lateMs, after};
}

void EmulatedStation::releaseHeld()
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    for (auto &reply : held_)
        queueInput(std::move(reply), WireClock::now());
    held_.clear();
}

void EmulatedStation::setWriteFailure(bool fail)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    writeFailure_ = fail;
}

void EmulatedStation::setBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    busy_ = busy;
}

void EmulatedStation::setFirmware(const std::array<uint8_t, 4> &rev)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    firmware_ = rev;
}

void EmulatedStation::setRoom(char first, char second)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    state_.room[0] = first;
    state_.room[1] = second;
}

void EmulatedStation::setFixedRoom(char first, char second)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    state_.fixedRoom[0] = first;
    state_.fixedRoom[1] = second;
}

void EmulatedStation::setFrequencyOccupied(bool occupied)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    occupied_ = occupied;
}

void EmulatedStation::setTimeScale(double scale)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    timeScale_ = scale;
}

void EmulatedStation::send(const std::vector<uint8_t> &report, int delayMs)
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    std::vector<uint8_t> padded = report;
    // Also cuts a report that is longer than 64 bytes.
    padded.resize(kReportSize, 0);
    queueInput(std::move(padded), WireClock::now() + std::chrono::milliseconds(delayMs));
}

EmulatedStation::State EmulatedStation::state() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    return state_;
}

std::vector<WireRecord> EmulatedStation::wireLog() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    return log_;
}

std::vector<uint8_t> EmulatedStation::commandLog() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    std::vector<uint8_t> out;
    for (const auto &r : log_)
        out.push_back(r.command());
    return out;
}

void EmulatedStation::clearWireLog()
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    log_.clear();
}

int EmulatedStation::inputBuffers() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    return inputBuffers_;
}

bool EmulatedStation::nonBlocking() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    return nonBlocking_;
}

int EmulatedStation::openHandles() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex_);
    return static_cast<int>(handles_.size());
}

std::mutex &EmulatedStation::busMutex() const
{
    return bus_->mutex_;
}

void EmulatedStation::wakeReaders() const
{
    bus_->input_.notify_all();
}

void EmulatedStation::queueInput(std::vector<uint8_t> report, WireClock::time_point due)
{
    report.resize(kReportSize, 0);
    // Every open handle gets its own copy, as with a real HID device.
    for (EmulatedHandle *h : handles_) {
        // upper_bound finds the place behind reports with the same due time, which keeps them in
        // arrival order. A reply due now still overtakes a message queued earlier for a later
        // time.
        auto at = std::upper_bound(
            h->queue.begin(), h->queue.end(), due,
            [](WireClock::time_point t, const EmulatedHandle::Input &in) { return t < in.due; });
        h->queue.insert(at, {due, report});
    }
    bus_->input_.notify_all();
}

// Uses up one step of the command's policy. With after = 1 and times = 2, the first request is
// answered normally, the next two as scripted, and from the fourth on normally again. lateMs is
// written only when a scripted answer applies, so the caller must initialise it.
Answer EmulatedStation::takeAnswer(uint8_t command, int *lateMs)
{
    auto it = policies_.find(command);
    if (it == policies_.end())
        return Answer::Normal;
    Policy &p = it->second;
    if (p.after > 0) {
        --p.after;
        return Answer::Normal;
    }
    // Copied before the erase below, which destroys the policy that p refers to.
    const Answer how = p.how;
    *lateMs = p.lateMs;
    // A negative times skips the countdown, so the policy stays in place.
    if (p.times > 0 && --p.times == 0)
        policies_.erase(it);
    return how;
}

// Acts on one host request as the station does and queues its reply.
void EmulatedStation::onHostReport(const uint8_t *data, size_t length)
{
    std::vector<uint8_t> req(data, data + std::min(length, kReportSize));
    // The zero padding lets the cases below read fixed positions even when the request is short.
    req.resize(kReportSize, 0);
    if (req[0] != kHostRequest)
        return;
    const uint8_t command = req[1];
    int lateMs = 0;
    // Taken for any command, even an unknown one, before the request is checked; an invalid
    // request therefore uses up a scripted answer too.
    const Answer how = takeAnswer(command, &lateMs);
    if (how == Answer::Silent)
        return;

    std::vector<uint8_t> reply(kReportSize, 0);
    reply[0] = kHostRequest;
    reply[1] = command;
    // A scripted refusal skips the whole switch and so leaves the state untouched.
    bool accepted = how != Answer::Refuse;
    bool answers = true;
    const auto now = WireClock::now();

    if (accepted) {
        switch (command) {
        case kSetRoom: {
            // The first letter travels lowered by 0x20, the second as it is, followed by the XOR
            // of both bytes. Room AB is 0x21 0x42 with check byte 0x63.
            const int first = req[2] + 0x20;
            accepted = (req[2] ^ req[3]) == req[4] && roomLetter(first) && roomLetter(req[3]);
            if (accepted) {
                state_.room[0] = static_cast<char>(first);
                state_.room[1] = static_cast<char>(req[3]);
            }
            break;
        }
        case kStartVote:
            state_.voting = true;
            break;
        case kStopVote:
            state_.voting = false;
            // Ending the vote ends the login as well.
            state_.login = false;
            break;
        case kLcdLine1:
        case kLcdLine2:
            state_.lcd[command == kLcdLine1 ? 0 : 1] =
                std::string(reinterpret_cast<const char *>(&req[2]), 16);
            // An accepted display line gets no reply, so Hold and Late have nothing to act on; a
            // scripted refusal still sends one.
            answers = false;
            break;
        case kStatus:
            std::copy(firmware_.begin(), firmware_.end(), reply.begin() + 2);
            // The same lowering by 0x20 as in kSetRoom, so the host reads back the bytes it sent.
            reply[6] = static_cast<uint8_t>(state_.room[0] - 0x20);
            reply[7] = static_cast<uint8_t>(state_.room[1]);
            reply[9] = (state_.voting || busy_) ? 1 : 0;
            break;
        case kLogin:
            state_.login = true;
            break;
        case kVoteMode:
            accepted = req[2] >= 102 && req[2] <= 106;
            if (accepted) {
                state_.voteMode = req[2];
                state_.questions = req[3];
                state_.quiz = req[4];
            }
            break;
        case kInstructor:
            // An ID of three zero bytes counts as no instructor.
            state_.instructorSet = req[2] || req[3] || req[4];
            state_.instructor = {req[2], req[3], req[4]};
            break;
        case kSetFixedRoom: {
            // Both letters share one byte, sent twice as a check. Each half is the letter minus
            // 0x37: 0xAB gives 0x41 and 0x42, room AB, and 0x00 removes the fixed room.
            const int hi = req[2] >> 4, lo = req[2] & 0x0F;
            if (req[2] != req[3]) {
                accepted = false;
            } else if (req[2] == 0) {
                state_.fixedRoom[0] = state_.fixedRoom[1] = 0;
            } else if (hi >= 0xA && hi <= 0xD && lo >= 0xA && lo <= 0xD) {
                state_.fixedRoom[0] = static_cast<char>(hi + 0x37);
                state_.fixedRoom[1] = static_cast<char>(lo + 0x37);
            } else {
                accepted = false;
            }
            break;
        }
        case kGetFixedRoom:
            reply[2] =
                state_.fixedRoom[0]
                    ? static_cast<uint8_t>((state_.fixedRoom[0] - 0x37) << 4 | (state_.fixedRoom[1] - 0x37))
                    : 0;
            break;
        case kWelcome: {
            uint8_t check = 0;
            std::string text;
            for (int k = 0; k < 8; ++k) {
                const uint8_t code = req[2 + k];
                check ^= code;
                const int index = code - 0x80;
                // sizeof counts the terminating zero, hence the minus one. The loop goes on after
                // a bad code, but the text is then not stored.
                if (index < 0 || index >= static_cast<int>(sizeof kRemoteCharset - 1))
                    accepted = false;
                else
                    text += kRemoteCharset[index];
            }
            accepted = accepted && check == req[10];
            if (accepted)
                state_.welcome = text;
            break;
        }
        case kCheckFrequency: {
            const int first = req[2] + 0x20;
            const uint8_t seconds = req[4];
            // The check byte covers the duration too: room AB for 10 seconds is 0x21 ^ 0x42 ^ 0x0A
            // = 0x69.
            accepted = (req[2] ^ req[3] ^ seconds) == req[5] && roomLetter(first) && roomLetter(req[3]) &&
                       seconds >= 1 && seconds <= 30;
            if (accepted) {
                ++state_.checksRun;
                state_.checkSeconds = seconds;
                // With a time scale of 0.01 a check of 10 seconds lasts 100 ms; an occupied
                // frequency is reported after 50 ms and the end after 100 ms. Hold and Late do not
                // delay these two messages, only the reply.
                const auto length = std::chrono::duration_cast<WireClock::duration>(
                    std::chrono::duration<double, std::milli>(seconds * 1000.0 * timeScale_));
                if (occupied_)
                    queueInput({0x02, 0x2B}, now + length / 2);
                queueInput({0x02, 0x2C}, now + length);
            }
            break;
        }
        case kHello:
            accepted = req[2] == 0x00 && req[3] == 0x04;
            // Once set it stays set, even if a later opening command is refused.
            state_.opened = state_.opened || accepted;
            break;
        default:
            accepted = false;
            break;
        }
    }
    if (!answers)
        return;
    // These two replies carry data from byte 2 on, so there is no room for an accept or refuse
    // code; a refusal shows as zeros instead.
    const bool dataReply = command == kStatus || command == kGetFixedRoom;
    if (!dataReply)
        reply[2] = accepted ? kAccepted : kRefused;
    else if (!accepted)
        std::fill(reply.begin() + 2, reply.end(), 0);
    // The state has already changed at this point; only the reply waits for releaseHeld().
    if (how == Answer::Hold) {
        held_.push_back(reply);
        return;
    }
    const auto due = how == Answer::Late ? now + std::chrono::milliseconds(lateMs) : now;
    queueInput(std::move(reply), due);
}
