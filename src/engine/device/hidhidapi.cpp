/*
 * Drives the voting station through two channels: a station handle for commands and events, and a
 * direct HID handle for raw reports. isDeviceConnected() stores the descriptor of the station it
 * finds, ballotixBaseOpen() opens that station, and the login, voting and configuration calls then
 * need it open. Events arrive in onStationEvent(), wait in a queue, and are taken out by
 * readDeviceTimeOut() or readDeviceEvents(). deviceMutex guards the handles and the last status,
 * while eventMutex guards the queue and stationLost. Where both are needed, deviceMutex is taken
 * first; the readers and the callback take only eventMutex, so a slow command does not hold them
 * up.
 */
#include "engine/device/hidhidapi.h"

#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "engine/station/hidbackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The direct device's output reports: the report ID and the station's 64
// bytes, the length the HID driver expects.
constexpr size_t outputReportLength = IHID::reportLength + 1;
// Input reports that pile up on the direct device are thrown away before each
// write; bounded, so a device that never stops sending cannot hold the lock.
constexpr int drainLimit = 512;

const DeviceIDHID firstGeneration(BALLOTIX_USB_VENDOR, BALLOTIX_USB_PRODUCT_FIRSTGEN);

// dynamic_cast gives null both for a null id and for another kind of IDeviceID, and either falls
// back to the first-generation station. The result is a copy, so the caller's object need not stay
// alive.
DeviceIDHID identityOf(const IDeviceID *id)
{
    const auto *hid = dynamic_cast<const DeviceIDHID *>(id);
    return hid ? *hid : firstGeneration;
}

// Code 1 alone means success, the same test the methods below use for their own result; any other
// code is logged as 0.
int returned(const ballotix_status &status)
{
    return status.code == 1 ? 1 : 0;
}

void logReturned(const char *what, const ballotix_status &status)
{
    BXDEBUG.noquote() << QStringLiteral("%1 returned %2").arg(QLatin1String(what)).arg(returned(status));
}

// A configuration item; the value is cut to the 31 characters the item holds.
ballotix_config_item item(const char *name, const char *value)
{
    // The zeroed struct does real work: it ends a name shorter than its field and keeps the last
    // byte of the value zero, which strncpy() alone would not ensure. A null value leaves the item
    // without BALLOTIX_ITEM_SET, the form used to ask for a value.
    ballotix_config_item it{};
    memcpy(it.name, name, std::min(strlen(name), sizeof it.name));
    if (value) {
        strncpy(it.value, value, sizeof it.value - 1);
        it.state = BALLOTIX_ITEM_SET;
    }
    return it;
}

// The capacity must be at least 1, or capacity - 1 would wrap around. An item that is not set
// gives an empty string, and a long value is cut: "WELCOME" into 4 bytes becomes "WEL". strnlen()
// keeps the read inside the field even if it has no end mark.
void copyValue(const ballotix_config_item &it, char *out, size_t capacity)
{
    out[0] = '\0';
    if (it.state != BALLOTIX_ITEM_SET)
        return;
    const size_t length = std::min(strnlen(it.value, sizeof it.value), capacity - 1);
    memcpy(out, it.value, length);
    out[length] = '\0';
}

uint32_t votingMode(IVoteConstants::VoteMode mode)
{
    switch (mode) {
    case IVoteConstants::NU:
        return BALLOTIX_VOTE_NUMERIC;
    case IVoteConstants::AN:
        return BALLOTIX_VOTE_ALPHANUMERIC;
    default: // multiple choice, long answer
        return BALLOTIX_VOTE_MULTIPLE_CHOICE;
    }
}

// The three ways of running a vote on the station.
enum class Run { Voting, OneQuestionVoting, Quizzing };

// Starting and stopping both ask this function, so they must pass the same mode and count, with
// the setting unchanged in between; otherwise the stop would leave a state the station never
// entered. With the setting on, AN_QUIZ with 1 question runs as OneQuestionVoting, and with 5 as
// Quizzing.
Run runOf(IVoteConstants::VoteMode mode, int numOfQuestions)
{
    if (mode != IVoteConstants::AN_QUIZ)
        return Run::Voting;
    if (numOfQuestions == 1 && clsGlobalSettingsXml::getSppOneMcQuestion())
        return Run::OneQuestionVoting;
    return Run::Quizzing;
}

} // namespace

// A failed start of the backend is only logged and the object is still built; a later open reports
// its own result.
HIDHIDAPI::HIDHIDAPI(const IDeviceID *id) : deviceID(identityOf(id))
{
    if (ballotix_hid_backend_get()->init() != 0)
        BXDEBUG << "hid_init() failed";
}

// closeStation() closes the direct device only when it belongs to the station, so one opened by
// init() through its IDs is closed here first. No other thread may still be using the object, as
// its mutexes go with it.
HIDHIDAPI::~HIDHIDAPI()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    closeDirectDevice();
    closeStation();
}

// The user pointer is the object that ballotixBaseOpen() passed in, so that object must live until
// the station is closed. Only eventMutex is taken, which lets events come in while another thread
// holds deviceMutex for a command.
void HIDHIDAPI::onStationEvent(void *user, ballotix_station *, const BallotixEventData *event)
{
    auto *self = static_cast<HIDHIDAPI *>(user);
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(self->eventMutex);
        // Readers wait only on an empty queue, so only the first event into
        // it needs to wake them. A wake-up per event costs a system call
        // each while the woken reader is still on its way, which in a burst
        // was most of this thread's time.
        wake = self->events.empty();
        self->events.push(*event);
        // The gone event is queued like any other, and the readers look at stationLost only when
        // the queue is empty. Votes that came in before the loss are therefore still delivered.
        if (event->type == BALLOTIX_EVENT_DISCONNECTED) {
            self->stationLost = true;
            wake = true;
        }
    }
    // Notified after the lock is released, so a woken reader does not run straight into it.
    if (wake)
        self->eventCondition.notify_all();
}

// The flag is atomic but still set under eventMutex. Otherwise a reader could check it, miss the
// change and the wake-up, and then sleep until its deadline.
void HIDHIDAPI::setBusy(bool value)
{
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        busy.store(value);
    }
    // A reader waiting for events gives way to the open or close at once.
    eventCondition.notify_all();
}

// Remembers the status for getLastStatus() and passes it on, so a call can be wrapped in place.
// The caller must hold deviceMutex. The status of closing a station is only logged, not kept.
ballotix_status HIDHIDAPI::keep(ballotix_status status)
{
    lastStatus = status;
    return status;
}

ballotix_status HIDHIDAPI::getLastStatus() const
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    return lastStatus;
}

// The answer is in found; the return value is true either way. The first station listed wins, and
// its type and descriptor are stored for the next ballotixBaseOpen(). When none is found, the
// earlier descriptor stays. The search itself runs without the lock, which is held only to store
// the result.
bool HIDHIDAPI::isDeviceConnected(bool &found)
{
    found = false;
    ballotix_station_desc *list = ballotix_station_enumerate();
    if (list) {
        found = true;
        BXDEBUG << "Base found " << list->type;
        {
            std::lock_guard<std::recursive_mutex> lock(deviceMutex);
            stationType.store(list->type);
            openDesc = list->open;
        }
        if (list->next)
            BXDEBUG << "More than one Base found!";
    }
    ballotix_station_free_enumeration(list);
    return true;
}

// Expects deviceMutex to be held. A path selects one exact device, while without one the first
// device matching the vendor and product ID is opened. Failing to switch to non-blocking mode is
// only logged, and the device still counts as open.
bool HIDHIDAPI::openDirectDevice(const char *path)
{
    closeDirectDevice();
    directHid = ballotix_hid_backend_get();
    directDevice = path && path[0] ? directHid->open_path(path)
                                   : directHid->open(deviceID.vendorID, deviceID.productID, nullptr);
    if (directDevice && directHid->set_nonblocking(directDevice, 1) != 0)
        BXDEBUG << "HIDHIDAPI: the direct HID device stays blocking";
    directOpen.store(directDevice != nullptr);
    return directDevice != nullptr;
}

// May be called with nothing open. It also clears directFromStation, and openDirectDevice() calls
// it first, so callers must set that flag after opening, not before.
void HIDHIDAPI::closeDirectDevice()
{
    if (directDevice)
        directHid->close(directDevice);
    directDevice = nullptr;
    directFromStation = false;
    directOpen.store(false);
}

bool HIDHIDAPI::init()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    BXDEBUG.noquote() << QStringLiteral("deviceID->vendorID=%1, deviceID->productID=%2")
                             .arg(deviceID.vendorID)
                             .arg(deviceID.productID);
    // With a first-generation station open, the direct device is that very
    // station, whatever else is attached.
    const bool ofStation = station && openDesc.type == BALLOTIX_DEVICE_FIRSTGEN_HID;
    const bool ready = openDirectDevice(ofStation ? openDesc.path : nullptr);
    // Marks the handle as part of the station, so closeStation() closes it too. A device opened
    // through its IDs stays open when the station closes.
    directFromStation = ready && ofStation;
    BXDEBUG.noquote() << QStringLiteral("ready=%1").arg(ready ? 1 : 0);
    return ready;
}

// Closes the direct device only. The station stays open, but writeReport() fails until a direct
// device is opened again.
bool HIDHIDAPI::closeDevice()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    closeDirectDevice();
    return true;
}

// Reads a flag instead of taking deviceMutex, so the answer does not wait behind a running
// command. It is about the direct device, not the station.
bool HIDHIDAPI::isDeviceOpen()
{
    return directOpen.load();
}

bool HIDHIDAPI::setNonBlocking()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    return directDevice && directHid->set_nonblocking(directDevice, 1) == 0;
}

// The buffer must have room for reportLength bytes. True means that no error occurred, not that
// data came: a non-blocking read with nothing waiting returns 0, which passes as well.
bool HIDHIDAPI::readReport(unsigned char *report)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    return report && directDevice && directHid->read(directDevice, report, reportLength) >= 0;
}

bool HIDHIDAPI::writeReport(const unsigned char *report)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!report || !directDevice)
        return false;
    // The station's answers reach this handle too; nobody reads them here.
    unsigned char discard[reportLength];
    // A timeout of 0 takes only what is already waiting. The loop ends when nothing is left, on an
    // error or at the limit.
    for (int i = 0; i < drainLimit && directHid->read_timeout(directDevice, discard, sizeof discard, 0) > 0;
         ++i) {
    }
    unsigned char out[outputReportLength] = {};
    memcpy(out, report, reportLength);
    if (directHid->write(directDevice, out, sizeof out) < 0) {
        BXWARNING << "HIDHIDAPI::writeReport(): writing the output report failed";
        return false;
    }
    return true;
}

bool HIDHIDAPI::setNumInputBuffers(int count)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (directDevice)
        directHid->set_num_input_buffers(directDevice, count);
    numInputBuffers = static_cast<unsigned>(count);
    return true;
}

bool HIDHIDAPI::getNumInputBuffers(int &count)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    return directDevice && directHid->get_num_input_buffers(directDevice, &count) == 1;
}

unsigned HIDHIDAPI::defaultNumInputBuffers()
{
    return 512;
}

// Takes at most one event and has three outcomes: true with gotData set for an event, true with
// gotData still false when the time ran out, and false when the station is lost, closed or busy.
// If gotData is already true on entry, the call returns at once and leaves the event as it is.
bool HIDHIDAPI::readDeviceTimeOut(unsigned char *, int, BallotixEventData *event, bool *gotData,
                                  int timeoutMs)
{
    if (!event || !gotData || busy.load() || !stationOpen.load())
        return false;
    if (*gotData)
        return true;
    // The deadline is fixed once, so waking up without an event does not lengthen the wait. A
    // negative timeout counts as 0, and a long one is cut to longestReadWaitMs.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::clamp(timeoutMs, 0, longestReadWaitMs));
    std::unique_lock<std::mutex> lock(eventMutex);
    for (;;) {
        if (!events.empty()) {
            *event = events.pop();
            *gotData = true;
            return true;
        }
        // Checked again under the lock and after each wake-up, since an open, a close or a loss
        // may have come in meanwhile.
        if (stationLost || busy.load() || !stationOpen.load())
            return false;
        if (eventCondition.wait_until(lock, deadline) == std::cv_status::timeout && events.empty())
            return !stationLost;
    }
}

// Returns the number of events taken, 0 when the time ran out or there is no room, and -1 when the
// station is lost, closed or busy. It does not wait to fill the buffer: with 5 events queued and
// room for 3, one call returns 3 and the next returns 2 at once. A batch costs a single lock.
int HIDHIDAPI::readDeviceEvents(BallotixEventData *out, int capacity, int timeoutMs)
{
    if (!out || busy.load() || !stationOpen.load())
        return -1;
    if (capacity < 1)
        return 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::clamp(timeoutMs, 0, longestReadWaitMs));
    std::unique_lock<std::mutex> lock(eventMutex);
    for (;;) {
        if (!events.empty()) {
            int taken = 0;
            while (taken < capacity && !events.empty())
                out[taken++] = events.pop();
            return taken;
        }
        if (stationLost || busy.load() || !stationOpen.load())
            return -1;
        if (eventCondition.wait_until(lock, deadline) == std::cv_status::timeout && events.empty())
            return stationLost ? -1 : 0;
    }
}

// Opens the station that isDeviceConnected() stored, so that call has to come first. While busy is
// set, waiting readers leave and new ones are turned away, which keeps them off the queue as it is
// reset for the new handle.
bool HIDHIDAPI::ballotixBaseOpen()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    setBusy(true);
    // One handle at a time: a station left open is closed first.
    closeStation();
    {
        // Events of an earlier handle, its gone event above all, mean nothing
        // to this one.
        std::lock_guard<std::mutex> events(eventMutex);
        this->events.clear();
        // The queue's pages are touched here, on the opener's thread, the
        // first time a station opens: not at start-up, not in a burst.
        this->events.prepare();
        // Reset before the open, because the callback is registered by that call and may run
        // before it returns; clearing later could lose its first events or a loss.
        stationLost = false;
    }
    const ballotix_open_desc desc = openDesc;
    ballotix_station *opened = nullptr;
    const ballotix_status status = keep(ballotix_station_open(&desc, onStationEvent, this, &opened));
    logReturned("ballotix_station_open()", status);
    BXDEBUG.noquote() << QStringLiteral("status.code=%1").arg(status.code);
    BXDEBUG.noquote() << QStringLiteral("status.err=%1").arg(status.err);
    BXDEBUG.noquote() << QStringLiteral("status.extra=%1").arg(status.extra);
    const bool ok = status.code == 1 && opened;
    if (ok) {
        station = opened;
        stationType.store(desc.type);
        // Readers are still kept out by busy until setBusy(false) below.
        stationOpen.store(true);
        // A first-generation station also needs the direct handle for its output reports, and any
        // direct device opened earlier is replaced. If this fails, the station still counts as
        // open and only writeReport() is affected.
        if (desc.type == BALLOTIX_DEVICE_FIRSTGEN_HID) {
            if (openDirectDevice(desc.path))
                directFromStation = true;
            else
                BXWARNING << "HIDHIDAPI::ballotixBaseOpen(): the station's output reports cannot be written";
        }
    }
    // Reached after success and failure alike; if it were skipped, readers would be turned away
    // from then on.
    setBusy(false);
    return ok;
}

// Expects deviceMutex to be held. stationOpen is cleared before the handle is closed, so new reads
// are refused first, and the handle is dropped whatever status the close returns. False means that
// no station was open.
bool HIDHIDAPI::closeStation()
{
    if (directFromStation)
        closeDirectDevice();
    if (!station)
        return false;
    stationOpen.store(false);
    const ballotix_status status = ballotix_station_close(station);
    station = nullptr;
    logReturned("ballotix_station_close()", status);
    return true;
}

// Asks the library, because stationOpen stays true after a loss until the station is closed.
bool HIDHIDAPI::ballotixBaseIsConnected()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    return station && ballotix_station_is_connected(station);
}

// Setting busy wakes the waiting readers at once; when it is cleared again, stationOpen is false
// and keeps them out.
bool HIDHIDAPI::ballotixBaseClose()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    setBusy(true);
    const bool closed = closeStation();
    setBusy(false);
    return closed;
}

// A given remoteId must point to at least 4 bytes. Without one the library is passed null, as the
// local array is then left unfilled.
bool HIDHIDAPI::ballotixBaseEnterLogin(const unsigned char *remoteId)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    uint8_t id[4];
    if (remoteId) {
        memcpy(id, remoteId, sizeof id);
        BXDEBUG << "Instructor remote ID bytes:" << int(id[0]) << int(id[1]) << int(id[2]) << int(id[3]);
    }
    const ballotix_status status = keep(ballotix_state_enter_login(station, remoteId ? id : nullptr));
    logReturned("ballotix_state_enter_login()", status);
    return status.code == 1;
}

bool HIDHIDAPI::ballotixBaseExitLogin()
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    const ballotix_status status = keep(ballotix_state_exit_login(station));
    logReturned("ballotix_state_exit_login()", status);
    return status.code == 1;
}

bool HIDHIDAPI::ballotixBaseStartVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    ballotix_status status;
    // Each Run value has its own case, which is what gives status a value; a new one needs a case
    // here too.
    switch (runOf(mode, numOfQuestions)) {
    case Run::OneQuestionVoting:
        status = keep(ballotix_state_enter_voting(station, BALLOTIX_VOTE_MULTIPLE_CHOICE));
        logReturned("ballotix_state_enter_voting()", status);
        break;
    case Run::Quizzing:
        status = keep(ballotix_state_enter_quizzing(station, 2, static_cast<uint32_t>(quizId),
                                                    static_cast<uint32_t>(numOfQuestions)));
        logReturned("ballotix_state_enter_quizzing()", status);
        break;
    case Run::Voting:
        status = keep(ballotix_state_enter_voting(station, votingMode(mode)));
        logReturned("ballotix_state_enter_voting()", status);
        break;
    }
    return status.code == 1;
}

// Must undo what ballotixBaseStartVotes() entered, so it takes the same mode and count. Both kinds
// of voting end through the same exit call, and only quizzing has its own.
bool HIDHIDAPI::ballotixBaseStopVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    ballotix_status status;
    if (runOf(mode, numOfQuestions) == Run::Quizzing) {
        status = keep(ballotix_state_exit_quizzing(station));
        logReturned("ballotix_state_exit_quizzing()", status);
    } else {
        status = keep(ballotix_state_exit_voting(station, nullptr, 0, nullptr, 0));
        logReturned("ballotix_state_exit_voting()", status);
    }
    return status.code == 1;
}

// The two bytes become the characters of the room code, so 'A' and 'B' give "AB". Leaving login
// locks deviceMutex a second time on the same thread, which works only because the mutex is
// recursive. Its result is not looked at; the configuration call decides the outcome.
bool HIDHIDAPI::ballotixBaseSetFrequencies(uint8_t frequency1, uint8_t frequency2, bool)
{
    const char room[3] = {static_cast<char>(frequency1), static_cast<char>(frequency2), '\0'};
    const ballotix_config_item roomcode = item("roomcode", room);
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    // The room code can only be written while the station is idle.
    ballotixBaseExitLogin();
    const ballotix_status status = keep(ballotix_config_set(station, &roomcode, 1));
    logReturned("ballotixBaseSetFrequencies(): ballotix_config_set()", status);
    return status.code == 1;
}

// Login is left first, and a failure there ends the call before the check. In either failure the
// status stays available through getLastStatus().
bool HIDHIDAPI::ballotixBaseSoundFrequencies(uint8_t frequency1, uint8_t frequency2, unsigned)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    ballotix_status status = keep(ballotix_state_exit_login(station));
    if (status.code != 1) {
        BXDEBUG.noquote()
            << QStringLiteral("Error (err=%1)").arg(QLatin1String(ballotix_err_name(status.err)));
        return false;
    }
    // The first byte goes into the low half and the second into the high half: 'A' (0x41) and 'B'
    // (0x42) make 0x4241.
    status =
        keep(ballotix_station_check_frequency(station, static_cast<uint16_t>(frequency1 | frequency2 << 8)));
    logReturned("ballotix_station_check_frequency()", status);
    if (status.code != 1) {
        BXDEBUG.noquote()
            << QStringLiteral("Error (err=%1)").arg(QLatin1String(ballotix_err_name(status.err)));
        return false;
    }
    return true;
}

// The caller must hold deviceMutex, have an open station and pass a count of at most 2, the size
// of the array. A null value is sent as an empty text, because item() would leave it unset. A null
// logName skips the log line.
bool HIDHIDAPI::setItems(const char *const *names, const char *const *values, int count, const char *logName)
{
    ballotix_config_item items[2];
    for (int i = 0; i < count; ++i)
        items[i] = item(names[i], values[i] ? values[i] : "");
    const ballotix_status status = keep(ballotix_config_set(station, items, static_cast<uint32_t>(count)));
    if (logName)
        logReturned(logName, status);
    return status.code == 1;
}

bool HIDHIDAPI::ballotixBaseSetWelcomeMessageForRemote(const char *text)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    const char *names[] = {"welcome"};
    return setItems(names, &text, 1, "ballotixBaseSetWelcomeMessageForRemote(): ballotix_config_set()");
}

// The text is emptied before the station is tried, so after a failure the caller holds an empty
// string rather than old content. The exception is a null buffer or zero capacity, where nothing
// is written.
bool HIDHIDAPI::ballotixBaseGetWelcomeMessageForRemote(char *text, size_t capacity)
{
    if (!text || capacity == 0)
        return false;
    text[0] = '\0';
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    ballotix_config_item welcome = item("welcome", nullptr);
    const ballotix_status status = keep(ballotix_config_get(station, &welcome, 1));
    logReturned("ballotixBaseGetWelcomeMessageForRemote(): ballotix_config_get()", status);
    if (status.code != 1)
        return false;
    copyValue(welcome, text, capacity);
    return true;
}

// Both lines go out in one configuration call and share one status.
bool HIDHIDAPI::ballotixBaseSetFrontDisplay(const char *line1, const char *line2)
{
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    const char *names[] = {"line1", "line2"};
    const char *values[] = {line1, line2};
    return setItems(names, values, 2, "ballotixBaseSetFrontDisplay(): ballotix_config_set()");
}

// Changes one line and leaves the other out of the request. Line numbers start at 1; any other
// than 1 or 2 is refused before the station is touched.
bool HIDHIDAPI::ballotixBaseSetFrontDisplayLine(const char *text, int lineNumber)
{
    if (lineNumber != 1 && lineNumber != 2)
        return false;
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    const char *names[] = {lineNumber == 1 ? "line1" : "line2"};
    return setItems(names, &text, 1, nullptr);
}

// Both buffers must have at least the given capacity. They are emptied first and filled only when
// the request for both lines succeeds.
bool HIDHIDAPI::ballotixBaseGetFrontDisplay(char *line1, char *line2, size_t capacity)
{
    if (!line1 || !line2 || capacity == 0)
        return false;
    line1[0] = line2[0] = '\0';
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    ballotix_config_item items[2] = {item("line1", nullptr), item("line2", nullptr)};
    const ballotix_status status = keep(ballotix_config_get(station, items, 2));
    logReturned("ballotixBaseGetFrontDisplay(): ballotix_config_get()", status);
    if (status.code != 1)
        return false;
    copyValue(items[0], line1, capacity);
    copyValue(items[1], line2, capacity);
    return true;
}

bool HIDHIDAPI::ballotixBaseFirmwareVersion(unsigned &version)
{
    version = 0;
    std::lock_guard<std::recursive_mutex> lock(deviceMutex);
    if (!station)
        return false;
    ballotix_fw_rev rev{};
    const ballotix_status status = keep(ballotix_station_fw_rev_get(station, &rev));
    logReturned("ballotix_station_fw_rev_get()", status);
    if (status.code != 1)
        return false;
    // The main number goes into the high byte and the minor one into the low byte: 5 and 3 give 5
    // * 256 + 3 = 1283, or 0x0503.
    if (rev.kind == 0) {
        version = rev.rev[2] * 256u + rev.rev[3];
        return true;
    }
    if (rev.kind == 1) {
        // The 2.4 GHz station counts as version 5.5, whatever it reports.
        version = 0x0505;
        return true;
    }
    // An unknown kind of revision fails, with version still 0 from the start of the call.
    return false;
}

bool HIDHIDAPI::ballotixBaseSetInstructorRemoteId(const unsigned char *, unsigned)
{
    BXDEBUG << "ballotixBaseSetInstructorRemoteId(): the instructor remote is set when login is entered";
    return false;
}
