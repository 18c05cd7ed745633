// What every link to a station has, whatever its wire (the HID link of
// hidlink.h, the serial link of seriallink.h): the owner's handlers, the
// reader thread, the lost flag and the one request that may be pending,
// under the link's lock. Each link opens, closes, reads and writes its own
// device around it.
#pragma once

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

// The caller holds the link's lock around each call.
// A requester is waiting for a reply that has not come yet.
bool request_slot_waiting(const request_slot *slot);
// Hands the reply to the waiting requester and wakes it; only the first
// reply answers a request.
void request_slot_answer(request_slot *slot, const uint8_t *reply, size_t length);

typedef void (*link_report_handler)(void *arg, const uint8_t *report, size_t length);
typedef void (*link_disconnect_handler)(void *arg);

typedef void (*link_bad_input_handler)(void *arg, uint32_t reason, const uint8_t *data, size_t length);

struct link_core
{
    bool open;
    link_report_handler on_report; // what no request was waiting for
    void *report_arg;
    link_disconnect_handler on_disconnect;
    void *disconnect_arg;
    link_bad_input_handler on_bad_input; // input that carries no message
    void *bad_input_arg;
    bool lost;
    std::atomic<bool> stop;
    pthread_t reader;
    bool reader_started;
    request_slot slot;
    pthread_mutex_t mutex; // recursive: guards the slot and the lost flag
};

void link_core_init(link_core *core);
void link_core_destroy(link_core *core);
// Before the device is opened: the owner's handlers, the stop and lost
// flags cleared. The bad-input handler stays as it was set.
void link_core_prepare(link_core *core, link_report_handler on_report, void *report_arg,
                       link_disconnect_handler on_disconnect, void *disconnect_arg);
// Starts the reader thread on the opened device: system contention scope,
// no asynchronous signals (an interrupted read would look like a lost
// device). The link is open when it returns true.
bool link_core_start(link_core *core, void *(*main)(void *), void *arg);
// Raises the reader's stop flag and joins it if it was started.
void link_core_stop_reader(link_core *core);
// After the device is closed: wakes a request still pending; the link is
// closed.
void link_core_closed(link_core *core);
// The reader found the device gone: a request still waiting ends now,
// since nobody will answer it, and the owner is told.
void link_core_lost(link_core *core);
bool link_core_is_connected(link_core *core);
// One request: takes the slot (refused with BX_T_NOT_OPEN, BX_T_IO,
// BX_T_BAD_ARG or BX_T_BUSY), puts it on the wire with `send` under the
// lock (false gives BX_T_IO) and, with a reply buffer and a time-out, waits
// for its reply. *sent tells whether it went out. A transport code.
uint32_t link_core_request(link_core *core, const uint8_t *request, size_t length, size_t min_length,
                           size_t max_length, uint32_t timeout_ms, uint8_t *reply, size_t *reply_length,
                           size_t capacity, bool (*send)(void *arg, const uint8_t *request, size_t length),
                           void *send_arg, bool *sent);
