// The HID link to a station: the device, its reader thread and the one
// request that may be pending on it. The report format is a parameter, so the
// other HID station model can carry its framed requests over the same link.
#pragma once

#include "engine/station/hidbackend.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

enum { BX_REPORT_SIZE = 64, BX_OUTPUT_REPORT_SIZE = 65 };

// A boolean one thread waits for and another sets.
struct waitable_flag
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool value;
};

enum : uint32_t { BX_WAIT_FOREVER = 0xFFFFFFFFu };

void waitable_flag_init(waitable_flag *flag);
void waitable_flag_destroy(waitable_flag *flag);
void waitable_flag_reset(waitable_flag *flag);
void waitable_flag_set(waitable_flag *flag);
// 0: the value at once; BX_WAIT_FOREVER: until set; else until set or the
// time-out has passed. Returns the value.
bool waitable_flag_wait(waitable_flag *flag, uint32_t timeout_ms);

struct request_slot
{
    bool in_use;
    uint32_t result; // transport code
    uint32_t timeout_ms;
    uint8_t request[BX_REPORT_SIZE];
    size_t request_length;
    uint8_t *reply; // may be null: nothing awaited
    size_t *reply_length;
    size_t reply_capacity;
    waitable_flag flag;
};

// The slot's life, shared by the HID and the serial link. The caller holds
// the link's lock around each call; request_slot_await releases it while it
// waits.
void request_slot_init(request_slot *slot);
void request_slot_destroy(request_slot *slot);
// The checks a request starts with on a link that is `open` and maybe
// `lost`, then takes the slot: BX_T_DONE, or the code that refuses it.
uint32_t request_slot_take(request_slot *slot, bool open, bool lost, const uint8_t *request, size_t length,
                           size_t min_length, size_t max_length, uint32_t timeout_ms, uint8_t *reply,
                           size_t *reply_length, size_t capacity);
// Takes the slot for a request: its copy, the reply buffer, the flag reset.
void request_slot_begin(request_slot *slot, const uint8_t *request, size_t length, uint32_t timeout_ms,
                        uint8_t *reply, size_t *reply_length, size_t capacity);
void request_slot_free(request_slot *slot);
// A requester is waiting for a reply that has not come yet.
bool request_slot_waiting(const request_slot *slot);
// Hands the reply to the waiting requester and wakes it; only the first
// reply answers a request.
void request_slot_answer(request_slot *slot, const uint8_t *reply, size_t length);
// Ends a waiting request now with `result` (the link was lost or closed).
void request_slot_end(request_slot *slot, uint32_t result);
// Waits up to the time-out with `mutex` released and frees the slot; the
// reply's result, or BX_T_TIMEOUT when none came. The mutex is held again
// on return.
uint32_t request_slot_await(request_slot *slot, pthread_mutex_t *mutex, uint32_t timeout_ms);

// Starts a link's reader thread: system contention scope, no asynchronous
// signals (an interrupted read would look like a lost device).
bool link_start_reader(pthread_t *thread, void *(*main)(void *), void *arg);
// Raises the reader's stop flag and joins it if it was started.
void link_stop_reader(pthread_t *thread, bool *started, std::atomic<bool> *stop);

typedef void (*link_report_handler)(void *arg, const uint8_t *report, size_t length);
typedef void (*link_disconnect_handler)(void *arg);

typedef void (*link_bad_input_handler)(void *arg, uint32_t reason, const uint8_t *data, size_t length);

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
    const link_format *format;
    const ballotix_hid_backend *hid; // the table in force when opened
    bool open;
    link_report_handler on_report;
    void *report_arg;
    link_disconnect_handler on_disconnect;
    void *disconnect_arg;
    link_bad_input_handler on_bad_input; // reports that carry no message
    void *bad_input_arg;
    bool lost;
    hid_device *device;
    std::atomic<bool> stop;
    pthread_t reader;
    bool reader_started;
    request_slot slot;
    pthread_mutex_t mutex; // recursive: guards the slot and the lost flag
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
