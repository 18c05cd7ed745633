// Result codes of the transports; ballotix_map_transport_error turns them into
// the library's error codes.
#pragma once

#include <cstdint>

enum : uint32_t {
    BX_T_DONE = 0,
    BX_T_WRONG_KIND = 1,  // transport object of neither 2.4 GHz kind
    BX_T_TIMEOUT = 2,     // no matching reply within the time-out
    BX_T_NOT_OPEN = 3,    // link not open
    BX_T_BAD_ARG = 4,     // argument refused
    BX_T_BUSY = 5,        // no memory, or a request already pending on the link
    BX_T_OPEN_FAILED = 6, // opening the device failed
    BX_T_IO = 7,          // link lost, write failed, reply of unexpected length
    BX_T_NAK = 8,         // the station did not acknowledge
    BX_T_NOT_IDLE = 9,    // station not idle
    BX_T_FIXED_ROOM = 10, // fixed room already set
    BX_T_IN_USE = 11,     // not produced by the transports
};
