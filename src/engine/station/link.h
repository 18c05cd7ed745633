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

typedef void (*link_report_handler)(void *arg, const uint8_t *report, size_t length);
typedef void (*link_disconnect_handler)(void *arg);

// How one station model puts requests on the wire and recognises replies.
struct link_format
{
    size_t min_request;
    size_t max_request;
    // Writes the output report of a request (report ID first); returns its length.
    size_t (*encode)(const uint8_t *request, size_t length, uint8_t report[BX_OUTPUT_REPORT_SIZE]);
    // Whether `report` answers `request`; then the reply bytes handed back.
    bool (*match)(const uint8_t *report, size_t report_length, const uint8_t *request, size_t request_length,
                  const uint8_t **reply, size_t *reply_length);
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
// Stops and joins the reader, closes the device and wakes a request still
// pending. No handler runs after it returns.
void link_close(ballotix_link *link);
bool link_is_connected(ballotix_link *link);
// Sends one request and, with a reply buffer and a time-out, waits for its
// reply. Ends with the request pause. A transport code.
uint32_t link_request(ballotix_link *link, const uint8_t *request, size_t length, uint32_t timeout_ms,
                      uint8_t *reply, size_t *reply_length, size_t capacity);

// The first-generation format: report ID 0 and the request; a reply repeats
// the request's first two bytes and is handed back whole.
extern const link_format fg_link_format;
