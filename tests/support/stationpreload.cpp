// Preloaded into the built program (LD_PRELOAD) by the program tests: the
// program's calls of the HID library reach an emulated first-generation base
// station instead of the machine's devices. The station is plugged in when
// the program first starts the HID layer; a test drives it through the named
// pipe in BALLOTIX_TEST_STATION_PIPE, one command a line:
//   votes 1A 2B ...   students 0A 0B 01, 0A 0B 02 ... key A, B ...
//   key A             the instructor remote (11 22 33) presses a key
// The instructor remote's ID, "11223300", is the course's to set.

#include "engine/station/hidbackend.h"
#include "support/stationemulator.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

const ballotix_hid_backend *emulated = nullptr;
std::once_flag plugged;
std::shared_ptr<EmulatedStation> station;
// The station numbers its reports, and each remote its votes.
uint8_t reportSequence = 0;
std::map<RemoteId, uint8_t> voteSequence;

void runCommand(const std::string &line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    VoteReport report(++reportSequence);
    if (command == "key") {
        std::string key;
        words >> key;
        if (key.empty())
            return;
        const RemoteId instructor{0x11, 0x22, 0x33};
        report.choice(instructor, key.at(0), ++voteSequence[instructor]);
    } else if (command == "votes") {
        std::string vote;
        while (words >> vote) {
            if (vote.size() < 2)
                continue;
            const auto student = uint8_t(std::atoi(vote.substr(0, vote.size() - 1).c_str()));
            const RemoteId remote{0x0A, 0x0B, student};
            report.choice(remote, vote.back(), ++voteSequence[remote]);
        }
    } else {
        return;
    }
    station->sendVotes(report);
}

void drive(std::string pipe)
{
    // Opening waits for the test to open its end; each line is one command.
    std::ifstream commands(pipe);
    std::string line;
    while (std::getline(commands, line))
        runCommand(line);
}

void plug()
{
    static StationEmulator bus;
    station = bus.plug();
    station->setFirmware({1, 2, 5, 20});
    station->setFrequencyOccupied(false);
    station->setTimeScale(0.01);
    if (const char *pipe = std::getenv("BALLOTIX_TEST_STATION_PIPE"))
        std::thread(drive, std::string(pipe)).detach();
}

const ballotix_hid_backend &layer()
{
    std::call_once(plugged, plug);
    return *emulated;
}

} // namespace

// The emulator installs its table here, in place of the program's own.
void ballotix_hid_backend_set(const ballotix_hid_backend *backend)
{
    if (backend)
        emulated = backend;
}

// The emulated bus has no serial ports in the program.
void installEmulatedSerialPorts(StationEmulator *) {}
void removeEmulatedSerialPorts() {}

int hid_init(void)
{
    return layer().init();
}
int hid_exit(void)
{
    return layer().exit();
}
hid_device_info *hid_enumerate(unsigned short vendor, unsigned short product)
{
    return layer().enumerate(vendor, product);
}
void hid_free_enumeration(hid_device_info *list)
{
    layer().free_enumeration(list);
}
hid_device *hid_open(unsigned short vendor, unsigned short product, const wchar_t *serial)
{
    return layer().open(vendor, product, serial);
}
hid_device *hid_open_path(const char *path)
{
    return layer().open_path(path);
}
int hid_set_nonblocking(hid_device *device, int nonblock)
{
    return layer().set_nonblocking(device, nonblock);
}
int hid_read(hid_device *device, unsigned char *data, size_t length)
{
    return layer().read(device, data, length);
}
int hid_read_timeout(hid_device *device, unsigned char *data, size_t length, int milliseconds)
{
    return layer().read_timeout(device, data, length, milliseconds);
}
int hid_write(hid_device *device, const unsigned char *data, size_t length)
{
    return layer().write(device, data, length);
}
void hid_close(hid_device *device)
{
    layer().close(device);
}
