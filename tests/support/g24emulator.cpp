/*
 * Emulates a G24 voting station, both as a serial port behind the station library's backend table
 * and as a HID device. Host bytes arrive through onHostBytes() or onHostReport(), which cut out
 * one frame each and pass it to onRequest(). That picks a scripted reply or lets act() change the
 * station's state, and transmit() frames the reply and queues it with a due time. Serial reads
 * hand out only bytes whose time has come. The serial calls and the setters take the bus mutex
 * themselves, while the request path below them runs with it already held and must not lock again.
 */
#include "support/g24emulator.h"

#include "engine/station/serialbackend.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kReportSize = 64;
constexpr uint8_t kStart = 0x02;
constexpr uint8_t kEnd = 0x0A;
constexpr uint8_t kYes = 0xAA;
constexpr uint8_t kNo = 0xBB;

// What the host asks of the station (first byte of a request frame).
enum : uint8_t {
    kSetState = 0x10,
    kGetState = 0x11,
    kSetRoom = 0x12,
    kGetRoom = 0x13,
    kInstructor = 0x14,
    kFirmware = 0x16,
    kSetFixedRoom = 0x17,
    kGetFixedRoom = 0x18,
    kSetWelcome = 0x30,
    kGetWelcome = 0x31,
    kFeedback = 0x40,
    kFeedbackRemotes = 0x41,
    kCheck = 0x50,
    // This code and the next are sent by the station on its own after a kCheck; a host that sends
    // them is refused.
    kCheckActivity = 0x51,
    kCheckOver = 0x52,
    kHello = 0x53,
    // Goes from the station to the host only, see sendVote().
    kVote = 0x20,
};

// Takes an int so that both the bytes of a frame and plain chars can be passed.
bool roomLetter(int c)
{
    return c >= 'A' && c <= 'D';
}

// The bus whose plugged stations the serial calls search. They use it unchecked, so it must be set
// for as long as the backend table is installed.
StationEmulator *serialBus = nullptr;

} // namespace

// What the library holds as its opaque bx_serial_port pointer: made in open() and deleted in
// close().
struct EmulatedSerialHandle
{
    // Keeps the station alive after it is unplugged, until the host closes the port.
    std::shared_ptr<EmulatedG24Station> station;
    // Set by unplugged() and not set back: a station plugged in again needs a newly opened port.
    bool broken = false;
    struct Input
    {
        // Reads do not see the bytes before this time.
        WireClock::time_point due;
        std::vector<uint8_t> bytes;
    };
    std::deque<Input> inbox; // ordered by due time, then by arrival

    // The inbox is sorted by due time, so the first entry still in the future ends the count.
    size_t dueBytes(WireClock::time_point now) const
    {
        size_t n = 0;
        for (const Input &in : inbox) {
            if (in.due > now)
                break;
            n += in.bytes.size();
        }
        return n;
    }
};

// The serial-port calls of the station library, answered by the bus.
struct EmulatedSerialLayer
{
    static EmulatedSerialHandle *handle(bx_serial_port *port)
    {
        return reinterpret_cast<EmulatedSerialHandle *>(port);
    }

    // Gives null for stations of another kind and for G24 stations on HID, so the callers can skip
    // whatever has no serial port.
    static std::shared_ptr<EmulatedG24Station> serialStation(const std::shared_ptr<EmulatedStation> &s)
    {
        auto g = std::dynamic_pointer_cast<EmulatedG24Station>(s);
        return g && g->link_ == G24Link::Serial ? g : nullptr;
    }

    static bx_serial_device *enumerate(uint16_t vendor, uint16_t product)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        bx_serial_device *head = nullptr;
        // tail points at the link to fill next, so the list keeps the order of plugged_ and the
        // first node needs no special case.
        bx_serial_device **tail = &head;
        for (const auto &s : serialBus->plugged_) {
            if (!serialStation(s) || s->vendor() != vendor || s->product() != product)
                continue;
            auto *node = new bx_serial_device{nullptr, strdup(s->path().c_str())};
            *tail = node;
            tail = &node->next;
        }
        return head;
    }

    static void freeEnumeration(bx_serial_device *list)
    {
        // Mirrors enumerate(): the path came from strdup() and goes to free(), the node came from
        // new and goes to delete. next is read before its node is gone.
        while (list) {
            bx_serial_device *next = list->next;
            free(list->path);
            delete list;
            list = next;
        }
    }

    static bx_serial_port *open(const char *path)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        for (const auto &s : serialBus->plugged_) {
            auto g = serialStation(s);
            if (!g || !path || g->path() != path)
                continue;
            // Not shared: a second opener is turned away.
            if (!g->serialHandles_.empty())
                return nullptr;
            auto *h = new EmulatedSerialHandle;
            h->station = g;
            g->serialHandles_.push_back(h);
            g->port_.open = true;
            ++g->port_.opens;
            return reinterpret_cast<bx_serial_port *>(h);
        }
        return nullptr;
    }

    static void close(bx_serial_port *port)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        // The handle is deleted last, because the station is reached through it and it may hold
        // the last reference.
        auto &list = h->station->serialHandles_;
        list.erase(std::remove(list.begin(), list.end(), h), list.end());
        h->station->port_.open = false;
        delete h;
    }

    static bool getSettings(bx_serial_port *port, bx_serial_settings *out)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        if (h->broken)
            return false;
        const EmulatedG24Station::Port &p = h->station->port_;
        // Fields that the emulated port does not keep are reported as zero.
        memset(out, 0, sizeof *out);
        out->baud = p.baud;
        out->data_bits = static_cast<uint8_t>(p.dataBits);
        out->parity = p.parity;
        out->stop_bits = static_cast<uint8_t>(p.stopBits);
        out->raw = p.raw;
        return true;
    }

    // The settings are only stored, for getSettings() and port(); a wrong baud rate does not
    // garble the bytes.
    static bool setSettings(bx_serial_port *port, const bx_serial_settings *in)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        if (h->broken)
            return false;
        EmulatedG24Station::Port &p = h->station->port_;
        p.baud = in->baud;
        p.dataBits = in->data_bits;
        p.parity = in->parity;
        p.stopBits = in->stop_bits;
        p.raw = in->raw;
        return true;
    }

    static bool setDtr(bx_serial_port *port, bool on)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        // A presence failure makes this call fail on a port that otherwise still reads; setRts()
        // is not affected by it.
        if (h->broken || h->station->presenceFailure_)
            return false;
        h->station->port_.dtr = on;
        return true;
    }

    static bool setRts(bx_serial_port *port, bool on)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        if (h->broken)
            return false;
        h->station->port_.rts = on;
        return true;
    }

    static bool setBuffers(bx_serial_port *port, size_t input, size_t output)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        if (h->broken)
            return false;
        h->station->port_.inputBuffer = input;
        h->station->port_.outputBuffer = output;
        return true;
    }

    // A limit of 0 means none. With a limit of 8, 20 waiting bytes are reported and read as 8, so
    // the host has to come back for the rest.
    static size_t limited(const EmulatedSerialHandle *h, size_t n)
    {
        const size_t limit = h->station->readLimit_;
        return limit ? std::min(n, limit) : n;
    }

    // Returns -1 for an unplugged station, 0 on timeout, or else the number of bytes a read can
    // get now. Due bytes are looked at before the deadline, so a timeout of 0 still finds what is
    // ready.
    static int waitInput(bx_serial_port *port, uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        const auto deadline = WireClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (h->broken)
                return -1;
            const auto now = WireClock::now();
            const size_t n = h->dueBytes(now);
            if (n > 0)
                return static_cast<int>(limited(h, n));
            if (now >= deadline)
                return 0;
            auto wake = deadline;
            // Sleeps no longer than until the next frame falls due. After each wake the loop works
            // everything out afresh, since a frame may have been queued ahead of the old first one
            // or the station unplugged. The mutex is free during the wait, which lets other
            // threads do so.
            if (!h->inbox.empty())
                wake = std::min(wake, h->inbox.front().due);
            serialBus->input_.wait_until(lock, wake);
        }
    }

    static int read(bx_serial_port *port, uint8_t *data, size_t length)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        if (h->broken)
            return -1;
        const auto now = WireClock::now();
        // Does not wait: with nothing due the result is 0. Frames of 5 and 7 due bytes read with a
        // length of 8 give 5 + 3, and the 4 bytes left stay at the front for the next call.
        size_t want = limited(h, length);
        size_t n = 0;
        // Bytes of several frames come together when they are all due.
        while (want > 0 && !h->inbox.empty() && h->inbox.front().due <= now) {
            std::vector<uint8_t> &bytes = h->inbox.front().bytes;
            const size_t take = std::min(want, bytes.size());
            memcpy(data + n, bytes.data(), take);
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
            if (bytes.empty())
                h->inbox.pop_front();
            n += take;
            want -= take;
        }
        return static_cast<int>(n);
    }

    static int write(bx_serial_port *port, const uint8_t *data, size_t length)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        EmulatedG24Station &s = *h->station;
        if (h->broken || s.writeFailure())
            return -1;
        // The station sees just the n bytes that are reported as written, so a host that ignores a
        // short write leaves it with half a frame.
        const size_t n = s.writeLimit_ ? std::min(length, s.writeLimit_) : length;
        // The request is acted on within this call, so a reply without delay is already queued
        // when the write returns.
        s.onHostBytes(data, n);
        return static_cast<int>(n);
    }

    static bool purge(bx_serial_port *port)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        EmulatedSerialHandle *h = handle(port);
        ++h->station->port_.purges;
        // Also drops frames whose time has not come yet, such as a late reply. The host's
        // half-sent frame in hostStream_ stays.
        h->inbox.clear();
        return !h->broken;
    }

    static bool clearError(bx_serial_port *port)
    {
        std::lock_guard<std::mutex> lock(serialBus->mutex_);
        ++handle(port)->station->port_.errorsCleared;
        return true;
    }
};

namespace {

// Filled by position, so the order must follow the members of ballotix_serial_backend.
const ballotix_serial_backend emulatedPorts = {
    EmulatedSerialLayer::enumerate,   EmulatedSerialLayer::freeEnumeration,
    EmulatedSerialLayer::open,        EmulatedSerialLayer::close,
    EmulatedSerialLayer::getSettings, EmulatedSerialLayer::setSettings,
    EmulatedSerialLayer::setDtr,      EmulatedSerialLayer::setRts,
    EmulatedSerialLayer::setBuffers,  EmulatedSerialLayer::waitInput,
    EmulatedSerialLayer::read,        EmulatedSerialLayer::write,
    EmulatedSerialLayer::purge,       EmulatedSerialLayer::clearError,
};

} // namespace

void installEmulatedSerialPorts(StationEmulator *bus)
{
    // The bus is set before the table is installed, and removal goes the other way round, so no
    // call through the table meets a null bus.
    serialBus = bus;
    ballotix_serial_backend_set(&emulatedPorts);
}

void removeEmulatedSerialPorts()
{
    ballotix_serial_backend_set(nullptr);
    serialBus = nullptr;
}

std::shared_ptr<EmulatedG24Station> plugG24(StationEmulator &bus, G24Link link, const std::string &path)
{
    const bool hid = link == G24Link::Hid;
    const std::string p =
        !path.empty() ? path : bus.makePath(hid ? "/dev/hidraw-emulated-" : "/dev/ttyACM-emulated-");
    auto s = std::make_shared<EmulatedG24Station>(&bus, p, link);
    bus.plug(s);
    return s;
}

// A product of 0 selects the default for the link: 0x0805 on HID, 0x0800 on serial.
EmulatedG24Station::EmulatedG24Station(StationEmulator *bus, std::string path, G24Link link, uint16_t product)
    : EmulatedStation(bus, std::move(path), 0x1881,
                      product                ? product
                      : link == G24Link::Hid ? uint16_t(0x0805)
                                             : uint16_t(0x0800)),
      link_(link)
{
}

void EmulatedG24Station::setFirmware(uint8_t major, uint8_t minor)
{
    std::lock_guard<std::mutex> lock(busMutex());
    // The kFirmware reply sends firmware_ after its code and length, so these are the fourth and
    // fifth bytes of its payload.
    firmware_[3] = major;
    firmware_[4] = minor;
}

void EmulatedG24Station::setStationState(uint8_t state)
{
    std::lock_guard<std::mutex> lock(busMutex());
    g24_.stationState = state;
}

void EmulatedG24Station::setRoom(char first, char second)
{
    // Sets the room directly, without the checks act() makes on a host's kSetRoom; it works while
    // a vote runs or a fixed room is set.
    std::lock_guard<std::mutex> lock(busMutex());
    g24_.room[0] = first;
    g24_.room[1] = second;
}

void EmulatedG24Station::setFixedRoom(char first, char second)
{
    std::lock_guard<std::mutex> lock(busMutex());
    g24_.fixedRoom[0] = first;
    g24_.fixedRoom[1] = second;
}

void EmulatedG24Station::setWelcome(const std::string &eight)
{
    std::lock_guard<std::mutex> lock(busMutex());
    g24_.welcome = eight;
}

void EmulatedG24Station::setFrequencyOccupied(bool occupied)
{
    std::lock_guard<std::mutex> lock(busMutex());
    occupied_ = occupied;
}

void EmulatedG24Station::setCheckDuration(int ms)
{
    std::lock_guard<std::mutex> lock(busMutex());
    checkMs_ = ms;
}

void EmulatedG24Station::setReply(uint8_t command, const Frame &reply, int times)
{
    std::lock_guard<std::mutex> lock(busMutex());
    // Replies for one command queue up, and each serves its number of times before the next takes
    // over. One with a count of 0 or less still serves once.
    overrides_[command].push_back({reply, times});
}

// The content is code, length and payload; transmit() adds the start and end bytes. The length is
// not checked, so a test can send a frame that contradicts itself.
void EmulatedG24Station::sendFrame(const Frame &content, int delayMs)
{
    std::lock_guard<std::mutex> lock(busMutex());
    transmit(content, WireClock::now() + std::chrono::milliseconds(delayMs));
}

void EmulatedG24Station::sendVote(const RemoteId &remote, char letter, uint8_t seq, int delayMs)
{
    // Takes no lock, as sendFrame() locks the mutex and a second lock would hang. The length 0x05
    // covers the letter, three ID bytes and the sequence number.
    sendFrame({kVote, 0x05, static_cast<uint8_t>(letter), remote[0], remote[1], remote[2], seq}, delayMs);
}

// Sends the bytes as they are, with no framing and no padding. Calls with different delays can
// split one frame into pieces.
void EmulatedG24Station::sendBytes(const std::vector<uint8_t> &bytes, int delayMs)
{
    std::lock_guard<std::mutex> lock(busMutex());
    const auto due = WireClock::now() + std::chrono::milliseconds(delayMs);
    if (link_ == G24Link::Hid)
        queueInput(bytes, due);
    else
        queueBytes(bytes, due);
}

void EmulatedG24Station::setReadLimit(size_t bytes)
{
    std::lock_guard<std::mutex> lock(busMutex());
    readLimit_ = bytes;
}

void EmulatedG24Station::setWriteLimit(size_t bytes)
{
    std::lock_guard<std::mutex> lock(busMutex());
    writeLimit_ = bytes;
}

void EmulatedG24Station::setPresenceFailure(bool fail)
{
    std::lock_guard<std::mutex> lock(busMutex());
    presenceFailure_ = fail;
    // Lets waiting readers look at the changed flag at once.
    wakeReaders();
}

EmulatedG24Station::State EmulatedG24Station::g24State() const
{
    std::lock_guard<std::mutex> lock(busMutex());
    return g24_;
}

EmulatedG24Station::Port EmulatedG24Station::port() const
{
    std::lock_guard<std::mutex> lock(busMutex());
    return port_;
}

std::vector<Frame> EmulatedG24Station::requests() const
{
    std::lock_guard<std::mutex> lock(busMutex());
    return requests_;
}

void EmulatedG24Station::clearWireLog()
{
    // The base log and requests_ are cleared in two steps, not as one under the mutex.
    EmulatedStation::clearWireLog();
    std::lock_guard<std::mutex> lock(busMutex());
    requests_.clear();
}

void EmulatedG24Station::releaseHeld()
{
    std::lock_guard<std::mutex> lock(busMutex());
    // Only the replies were held back; the requests took effect when they arrived.
    for (const Frame &reply : heldFrames_)
        transmit(reply, WireClock::now());
    heldFrames_.clear();
}

// Clears what a station loses without power. Scripted replies, limits, check settings and held
// frames are kept, so they can be set up before a restart, while a room or state set earlier is
// lost.
void EmulatedG24Station::powerOn()
{
    g24_ = State{};
    hostStream_.clear();
}

void EmulatedG24Station::unplugged()
{
    // The handles are only marked: the host still owns them and must close them. Until then reads,
    // writes and waits on them return -1.
    for (EmulatedSerialHandle *h : serialHandles_)
        h->broken = true;
}

// One frame per report: 0x02, code, n, n payload bytes, 0x0A, then zeros.
void EmulatedG24Station::onHostReport(const uint8_t *data, size_t length)
{
    // A report that does not fit is dropped without an answer. For 02 10 01 40 0A, n is 1, the end
    // byte is looked for at index 4, and the content passed on is 10 01 40; bytes after the end
    // byte are ignored.
    if (length < 4 || data[0] != kStart)
        return;
    const size_t n = data[2];
    if (3 + n >= length || data[3 + n] != kEnd)
        return;
    onRequest(Frame(data + 1, data + 3 + n));
}

// The station's own reading of the host's byte stream: a frame is 0x02,
// code, n, n bytes and 0x0A; anything that does not fit is skipped.
void EmulatedG24Station::onHostBytes(const uint8_t *bytes, size_t length)
{
    hostStream_.insert(hostStream_.end(), bytes, bytes + length);
    for (;;) {
        // Bytes before the first start byte are thrown away, or all of them if there is none. An
        // incomplete frame stays in hostStream_ until a later write completes it.
        const auto start = std::find(hostStream_.begin(), hostStream_.end(), kStart);
        hostStream_.erase(hostStream_.begin(), start);
        if (hostStream_.size() < 3)
            return;
        const size_t n = hostStream_[2];
        if (hostStream_.size() < 4 + n)
            return;
        if (hostStream_[3 + n] != kEnd) {
            // Drops only the false start byte, so a real frame inside the rejected bytes is still
            // found. In 02 05 02 10 01 40 0A the first try takes n = 2 and finds 40 where 0A
            // should be; the search then goes on to 02 10 01 40 0A, which fits.
            hostStream_.erase(hostStream_.begin());
            continue;
        }
        WireRecord record;
        record.at = WireClock::now();
        record.bytes.assign(hostStream_.begin(), hostStream_.begin() + static_cast<std::ptrdiff_t>(4 + n));
        record.codeAt = 1;
        logHostWrite(record);
        // Copied before the erase, which makes iterators into the stream invalid.
        const Frame content(hostStream_.begin() + 1,
                            hostStream_.begin() + static_cast<std::ptrdiff_t>(3 + n));
        hostStream_.erase(hostStream_.begin(), hostStream_.begin() + static_cast<std::ptrdiff_t>(4 + n));
        onRequest(content);
    }
}

void EmulatedG24Station::onRequest(const Frame &content)
{
    // Logged first, so requests that stay unanswered are listed too.
    requests_.push_back(content);
    const uint8_t command = content[0];
    const auto now = WireClock::now();

    // A scripted reply replaces the whole handling: the station's state stays as it was, and
    // takeAnswer() is not asked.
    auto o = overrides_.find(command);
    if (o != overrides_.end() && !o->second.empty()) {
        Override &front = o->second.front();
        // Copied, because pop_front() may destroy the entry it comes from.
        const Frame reply = front.reply;
        if (--front.times <= 0)
            o->second.pop_front();
        transmit(reply, now);
        return;
    }

    int lateMs = 0;
    const Answer how = takeAnswer(command, &lateMs);
    // A silent station has not acted on the request either, unlike one that answers late or holds
    // its reply.
    if (how == Answer::Silent)
        return;
    Frame reply;
    // On Refuse act() is not called, so the state does not change. When act() itself refuses, this
    // replaces whatever it had put into the reply.
    if (how == Answer::Refuse || !act(content, &reply, now))
        reply = {kNo, 0x01, command};
    if (how == Answer::Hold) {
        heldFrames_.push_back(reply);
        return;
    }
    // Only this reply is delayed: frames that act() has queued keep their own times.
    transmit(reply, how == Answer::Late ? now + std::chrono::milliseconds(lateMs) : now);
}

// Acts on a request as the station does; false when it refuses it.
bool EmulatedG24Station::act(const Frame &req, Frame *reply, WireClock::time_point now)
{
    const uint8_t command = req[0];
    const size_t n = req.size() - 2;
    if (req[1] != n)
        return false;
    const uint8_t *p = req.data() + 2;
    const Frame ack = {kYes, 0x01, command};
    *reply = ack;
    switch (command) {
    case kSetState:
        // Of the three states accepted, only 0x00 lets the host change rooms.
        if (n != 1 || (p[0] != 0x00 && p[0] != 0x40 && p[0] != 0x80))
            return false;
        g24_.stationState = p[0];
        return true;
    case kGetState:
        *reply = {command, 0x01, g24_.stationState};
        return n == 0;
    case kSetRoom:
        // The station keeps its room while it votes or a fixed room holds it.
        if (n != 2 || !roomLetter(p[0]) || !roomLetter(p[1]) || g24_.stationState != 0x00 ||
            !(g24_.fixedRoom[0] == 'E' && g24_.fixedRoom[1] == 'E'))
            return false;
        g24_.room[0] = static_cast<char>(p[0]);
        g24_.room[1] = static_cast<char>(p[1]);
        return true;
    case kGetRoom:
        *reply = {command, 0x02, static_cast<uint8_t>(g24_.room[0]), static_cast<uint8_t>(g24_.room[1])};
        return n == 0;
    case kInstructor:
        if (n != 3)
            return false;
        // An ID of FF FF FF clears the instructor's remote instead of setting one.
        g24_.instructorSet = !(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF);
        g24_.instructor = g24_.instructorSet ? RemoteId{p[0], p[1], p[2]} : RemoteId{};
        return true;
    case kFirmware:
        *reply = {command, 0x05};
        reply->insert(reply->end(), firmware_.begin(), firmware_.end());
        return n == 0;
    case kSetFixedRoom: {
        const bool letters = roomLetter(p[0]) && roomLetter(p[1]);
        const bool none = p[0] == 'E' && (p[1] == 'E' || roomLetter(p[1]));
        if (n != 2 || (!letters && !none) || g24_.stationState != 0x00)
            return false;
        g24_.fixedRoom[0] = static_cast<char>(p[0]);
        g24_.fixedRoom[1] = static_cast<char>(p[1]);
        return true;
    }
    case kGetFixedRoom:
        *reply = {command, 0x02, static_cast<uint8_t>(g24_.fixedRoom[0]),
                  static_cast<uint8_t>(g24_.fixedRoom[1])};
        return n == 0;
    case kSetWelcome:
        if (n != 8)
            return false;
        g24_.welcome.assign(reinterpret_cast<const char *>(p), 8);
        return true;
    case kGetWelcome: {
        *reply = {command, 0x08};
        std::string text = g24_.welcome;
        // Pads or cuts to the 8 bytes the header has just announced, since setWelcome() takes text
        // of any length.
        text.resize(8, ' ');
        reply->insert(reply->end(), text.begin(), text.end());
        return n == 0;
    }
    case kFeedback:
        // Four characters, each A to E or X, and then a flag of 0 or 1. They are checked before
        // anything is stored, so a refused request leaves the old feedback in place.
        if (n != 5 || p[4] > 1)
            return false;
        for (int k = 0; k < 4; ++k) {
            if (!(p[k] >= 'A' && p[k] <= 'E') && p[k] != 'X')
                return false;
        }
        g24_.feedback.assign(reinterpret_cast<const char *>(p), 4);
        g24_.feedbackFlag = p[4];
        // New feedback starts with an empty list of remotes, so kFeedbackRemotes has to come after
        // it.
        g24_.feedbackRemotes.clear();
        return true;
    case kFeedbackRemotes:
        // At most five IDs of three bytes fit one request: 15 bytes pass, 18 are refused. Further
        // requests add to the list.
        if (n % 3 != 0 || n / 3 > 5)
            return false;
        for (size_t k = 0; k < n; k += 3)
            g24_.feedbackRemotes.push_back({p[k], p[k + 1], p[k + 2]});
        return true;
    case kCheck: {
        if (n != 2 || !roomLetter(p[0]) || !roomLetter(p[1]))
            return false;
        ++g24_.checksRun;
        g24_.checkPair[0] = static_cast<char>(p[0]);
        g24_.checkPair[1] = static_cast<char>(p[1]);
        // The acknowledgement goes first; the check's frames follow it.
        const auto length = std::chrono::milliseconds(std::max(checkMs_, 2));
        // With a duration of 100 ms the activity frame falls due after 50 ms and the end after
        // 100. The minimum of 2 ms keeps half of it at 1 ms, so both come after an acknowledgement
        // sent at once.
        if (occupied_)
            transmit({kCheckActivity, 0x03, 0x11, 0x22, 0x33}, now + length / 2);
        transmit({kCheckOver, 0x01, 0x00}, now + length);
        return true;
    }
    case kHello:
        if (n != 1 || p[0] != 0x00)
            return false;
        ++g24_.opened;
        return true;
    default:
        return false;
    }
}

void EmulatedG24Station::transmit(const Frame &content, WireClock::time_point due)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(content.size() + 2);
    bytes.push_back(kStart);
    bytes.insert(bytes.end(), content.begin(), content.end());
    bytes.push_back(kEnd);
    if (link_ == G24Link::Hid) {
        // A HID report is filled with zeros to 64 bytes: a three-byte acknowledgement is 5 bytes
        // with its frame, then 59 zeros. A longer frame is not cut.
        bytes.resize(std::max(bytes.size(), kReportSize), 0);
        queueInput(std::move(bytes), due);
    } else {
        queueBytes(bytes, due);
    }
}

void EmulatedG24Station::queueBytes(const std::vector<uint8_t> &bytes, WireClock::time_point due)
{
    // With no port open the bytes are lost; nothing is kept for a later opener.
    for (EmulatedSerialHandle *h : serialHandles_) {
        // Finds the place behind entries with the same due time, so frames due together are read
        // in the order they were queued, while an earlier one still overtakes a delayed one.
        auto at = std::upper_bound(
            h->inbox.begin(), h->inbox.end(), due,
            [](WireClock::time_point t, const EmulatedSerialHandle::Input &in) { return t < in.due; });
        h->inbox.insert(at, {due, bytes});
    }
    wakeReaders();
}
