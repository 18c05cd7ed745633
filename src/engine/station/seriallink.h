// The serial link to a 2.4 GHz station: the port and its reader with the
// frame assembler, over the link core (linkcore.h). Requests
// and replies are frame contents; the link adds and strips the start and
// end bytes.
#pragma once

#include "engine/station/g24/g24parse.h"
#include "engine/station/linkcore.h"
#include "engine/station/serialbackend.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    BX_SERIAL_BAUD = 115200,
    BX_SERIAL_BUFFER_SIZE = 3000, // the driver's buffers, each way
    BX_SERIAL_READ_CHUNK = 500,   // most bytes taken per read
};

struct ballotix_serial_link
{
    link_core core;                        // its bad input: the assembler's refusals
    const ballotix_serial_backend *serial; // the table in force when opened
    bx_serial_port *port;
    bx_serial_settings saved;         // found at opening, restored at closing
    serial_frame_assembler assembler; // the reader's alone
};

void serial_link_init(ballotix_serial_link *link);
void serial_link_destroy(ballotix_serial_link *link);
// Opens the port (a path not starting with '/' is taken under /dev), keeps
// its settings, raises DTR, drops RTS and sets the line to 115200 baud,
// 8 data bits, no parity, 1 stop bit, raw. BX_T_DONE or BX_T_OPEN_FAILED.
uint32_t serial_link_open(ballotix_serial_link *link, const char *path, link_report_handler on_report,
                          void *report_arg, link_disconnect_handler on_disconnect, void *disconnect_arg,
                          link_bad_input_handler on_bad_input, void *bad_input_arg);
// Stops and joins the reader, restores the port's settings and closes it,
// then wakes a request still pending. No handler runs after it returns.
void serial_link_close(ballotix_serial_link *link);
bool serial_link_is_connected(ballotix_serial_link *link);
// Sends one frame of `length` content bytes (2 to 64) and, with a reply
// buffer and a time-out, waits for the frame that answers it. A transport
// code.
uint32_t serial_link_request(ballotix_serial_link *link, const uint8_t *content, size_t length,
                             uint32_t timeout_ms, uint8_t *reply, size_t *reply_length, size_t capacity);
