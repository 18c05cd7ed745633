// The open station's handle and the table of device types the library
// dispatches to. Each station model fills in one station_ops.
#pragma once

#include "engine/station/ballotixstation.h"
#include "engine/station/fg/fgparse.h"

#include <pthread.h>

struct bx_named_lock;
struct station_type;

// How a transport hands its events to the library.
typedef fg_event_sink bx_event_relay;

// HID paths are kept to this many bytes, terminator included.
enum { BX_HID_PATH_LIMIT = 256 };

// Index of each configuration item in the per-name arrays below.
enum { ITEM_ROOMCODE, ITEM_FIXROOM, ITEM_WELCOME, ITEM_LINE1, ITEM_LINE2, ITEM_COUNT };

struct ballotix_station
{
    bx_named_lock *named_lock;
    pthread_mutex_t mutex; // recursive: guards every operation but close
    const station_type *kind;
    uint32_t type;
    uint32_t state;
    uint32_t saved_state; // in force when voting or quizzing was entered
    ballotix_event_callback callback;
    void *user;
    void *transport;
    // What was last written through this handle, for stations that cannot
    // report it.
    char line1[17];
    bool line1_written;
    char line2[17];
    bool line2_written;
    char welcome[9];
    bool welcome_written;
};

// The operations' station-specific parts. They run inside the frame (the
// handle's lock taken, the station connected) after the library has checked
// arguments and state; `item` holds the index of the first item of each name
// or -1.
struct station_ops
{
    void *(*create)();
    void (*destroy)(void *transport);
    // A transport code.
    uint32_t (*open)(void *transport, const ballotix_open_desc *desc, bx_event_relay relay, void *relay_arg);
    void (*close)(void *transport);
    bool (*is_connected)(void *transport);

    ballotix_status (*fw_rev_get)(ballotix_station *s, ballotix_fw_rev *rev);
    ballotix_status (*check_frequency)(ballotix_station *s, char first, char second);
    ballotix_status (*config_get)(ballotix_station *s, ballotix_config_item *items,
                                  const int item[ITEM_COUNT]);
    ballotix_status (*config_set)(ballotix_station *s, const ballotix_config_item *items,
                                  const int item[ITEM_COUNT]);
    ballotix_status (*enter_login)(ballotix_station *s, const uint8_t *remote);
    ballotix_status (*exit_login)(ballotix_station *s);
    ballotix_status (*enter_voting)(ballotix_station *s, uint32_t mode);
    ballotix_status (*exit_voting)(ballotix_station *s, uint32_t saved_state, const char (*answers)[128],
                                   uint32_t answer_count, const uint8_t (*remotes)[4], uint32_t remote_count);
    ballotix_status (*enter_quizzing)(ballotix_station *s, uint32_t kind, uint32_t quiz, uint32_t questions);
    ballotix_status (*exit_quizzing)(ballotix_station *s, uint32_t saved_state);
};

struct station_type
{
    const char *lock_name;
    uint16_t vendor;
    uint16_t product;
    bool has_lcd_lines; // "line1"/"line2" are written and validated
    uint32_t max_vote_mode;
    bool has_quizzing;
    // Appends a node per attached station of the type at *tail.
    void (*enumerate)(const station_type *type, uint32_t type_code, ballotix_station_desc ***tail);
    const station_ops *ops;
};

extern const station_ops fg_station_ops;
extern const station_ops g24_serial_station_ops;
extern const station_ops g24_hid_station_ops;

// The HID path of an open request, cut to the HID layer's limit; null for
// an empty path, which asks for the first station attached.
const char *bx_hid_open_path(const ballotix_open_desc *desc, char (&out)[BX_HID_PATH_LIMIT]);

ballotix_status bx_ok();
ballotix_status bx_fail(uint32_t err, uint64_t extra = 0);
// A transport code as a status, with `extra` on failure.
ballotix_status bx_from_transport(uint32_t code, uint64_t extra = 0);
