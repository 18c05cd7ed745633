// The HID link to a station: the device and its reader over the link core
// (linkcore.h). The report format is a parameter, so the
// other HID station model can carry its framed requests over the same link.
#pragma once

#include "engine/station/hidbackend.h"
#include "engine/station/linkcore.h"

#include <cstddef>
#include <cstdint>

// How one station model puts requests on the wire and recognises replies.
struct link_format
{
    size_t min_request;
    size_t max_request;
    // Writes the output report of a request (report ID first); returns its length.
    size_t (*encode)(const uint8_t *request, size_t length, uint8_t report[BX_OUTPUT_REPORT_SIZE]);
    // Null: every report is a message as it is. Otherwise the message a
    // report carries; a report that carries none goes to the bad-input
    // handler with BALLOTIX_BAD_FRAME.
    bool (*unwrap)(const uint8_t *report, size_t report_length, const uint8_t **message,
                   size_t *message_length);
    // Whether a message answers `request`; then the reply bytes handed back.
    bool (*match)(const uint8_t *message, size_t message_length, const uint8_t *request,
                  size_t request_length, const uint8_t **reply, size_t *reply_length);
    // The request pause of ballotix_timing after every request.
    bool pause_after_request;
};

struct ballotix_link
{
    link_core core; // its bad input: reports that carry no message
    const link_format *format;
    const ballotix_hid_backend *hid; // the table in force when opened
    hid_device *device;
};

void link_init(ballotix_link *link, const link_format *format);
void link_destroy(ballotix_link *link);
// Opens the device by path, or with a null path the first device of the IDs.
// BX_T_DONE or BX_T_OPEN_FAILED.
uint32_t link_open(ballotix_link *link, const char *path, uint16_t vendor, uint16_t product,
                   link_report_handler on_report, void *report_arg, link_disconnect_handler on_disconnect,
                   void *disconnect_arg);
// Where reports that carry no message go; set before opening.
void link_set_bad_input_handler(ballotix_link *link, link_bad_input_handler handler, void *arg);
// Stops and joins the reader, closes the device and wakes a request still
// pending. No handler runs after it returns.
void link_close(ballotix_link *link);
bool link_is_connected(ballotix_link *link);
// Sends one request and, with a reply buffer and a time-out, waits for its
// reply. Ends with the request pause where the format has one. A transport
// code.
uint32_t link_request(ballotix_link *link, const uint8_t *request, size_t length, uint32_t timeout_ms,
                      uint8_t *reply, size_t *reply_length, size_t capacity);

// The first-generation format: report ID 0 and the request; a reply repeats
// the request's first two bytes and is handed back whole.
extern const link_format fg_link_format;
