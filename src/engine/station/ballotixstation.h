// The station driver library: finds base stations, opens one for this process
// only, configures it, changes its state and turns what it sends on its own
// into BallotixEventData records handed to a callback. Procedural: every
// operation that can fail returns a ballotix_status by value.
#pragma once

#include <cstddef>
#include <cstdint>

struct ballotix_status
{
    uint32_t code;  // 1 on success, 0 on failure
    uint32_t err;   // BALLOTIX_ERR_*, 0 on success
    uint64_t extra; // configuration calls: index of the item that failed
};

enum : uint32_t {
    BALLOTIX_ERR_NONE = 0,
    BALLOTIX_ERR_INVALID_PARAM = 1,
    BALLOTIX_ERR_INVALID_VALUE = 2,
    BALLOTIX_ERR_INVALID_STATE_CHANGE = 3,
    BALLOTIX_ERR_TIMEOUT = 4,
    BALLOTIX_ERR_DEVICE_NOT_FOUND = 5,
    BALLOTIX_ERR_IO = 6,
    BALLOTIX_ERR_CMD_NAK = 7,
    BALLOTIX_ERR_STATE_CONFLICT = 8,
    BALLOTIX_ERR_DATA_CONFLICT = 9,
    BALLOTIX_ERR_DATA_ALLOC = 10,
    BALLOTIX_ERR_DEVICE_IN_USE = 11,
    BALLOTIX_ERR_UNKNOWN = 12,
};

typedef uint32_t ballotix_device_type;
enum : uint32_t {
    BALLOTIX_DEVICE_FIRSTGEN_HID = 0,
    BALLOTIX_DEVICE_24GHZ_SER = 1,
    BALLOTIX_DEVICE_24GHZ_HID = 2,
    BALLOTIX_DEVICE_TYPE_COUNT = 3,
};

enum : uint16_t {
    BALLOTIX_USB_VENDOR = 0x1881,
    BALLOTIX_USB_PRODUCT_FIRSTGEN = 0x0150,
    BALLOTIX_USB_PRODUCT_24GHZ_SER = 0x0800,
    BALLOTIX_USB_PRODUCT_24GHZ_HID = 0x0805,
};

// Station states.
enum : uint32_t {
    BALLOTIX_STATE_IDLE = 0,
    BALLOTIX_STATE_LOGIN = 1,
    BALLOTIX_STATE_VOTING = 2,
    BALLOTIX_STATE_QUIZZING = 3,
};

// Vote modes of ballotix_state_enter_voting.
enum : uint32_t {
    BALLOTIX_VOTE_MULTIPLE_CHOICE = 0,
    BALLOTIX_VOTE_NUMERIC = 1,
    BALLOTIX_VOTE_ALPHANUMERIC = 2,
};

struct ballotix_open_desc
{
    uint32_t version; // 1
    uint32_t type;    // ballotix_device_type
    union {
        char path[512];      // HID types: narrow path as the HID layer reports it
        uint16_t wpath[256]; // serial type: UTF-16 device-interface path
    };
};

struct ballotix_station_desc
{
    ballotix_station_desc *next;
    uint32_t version;
    uint32_t type;
    ballotix_open_desc open;
};

struct ballotix_station;

enum : uint32_t { BALLOTIX_ITEM_SET = 7 };

struct ballotix_config_item
{
    char name[32];  // compared over at most 32 characters
    char value[32]; // NUL-terminated
    uint32_t state; // BALLOTIX_ITEM_SET when the value is meaningful, else 0
};

struct ballotix_fw_rev
{
    uint32_t kind; // 0 first generation, 1 2.4 GHz
    uint8_t rev[4];
};

enum : uint32_t {
    BALLOTIX_EVENT_DISCONNECTED = 1,
    BALLOTIX_EVENT_PACKET_LOSS = 2,
    BALLOTIX_EVENT_VOTE_LOSS = 3,
    BALLOTIX_EVENT_FREQ_CHECK = 4,
    BALLOTIX_EVENT_BAD_INPUT = 5,
    BALLOTIX_EVENT_INSTRUCTOR_KEY = 128,
    BALLOTIX_EVENT_TEXT_ANSWER = 129,
    BALLOTIX_EVENT_CHOICE_ANSWER = 130,
    BALLOTIX_EVENT_QUIZ_ANSWER = 131,
};

// Reasons of BALLOTIX_EVENT_BAD_INPUT.
enum : uint32_t {
    BALLOTIX_BAD_UNRECOGNISED = 1,
    BALLOTIX_BAD_REPEATED_REPORT = 2,
    BALLOTIX_BAD_RECORD_OVERRUN = 3,
    BALLOTIX_BAD_SERIAL_FRAME_TIMEOUT = 4,
    BALLOTIX_BAD_SERIAL_FRAME_TOO_LONG = 5,
    BALLOTIX_BAD_FRAME = 6,
};

// Answer and key codes of the choice answer and instructor key events.
enum : uint32_t {
    BALLOTIX_ANSWER_NONE = 0,
    BALLOTIX_ANSWER_A = 1,
    BALLOTIX_ANSWER_B = 2,
    BALLOTIX_ANSWER_C = 3,
    BALLOTIX_ANSWER_D = 4,
    BALLOTIX_ANSWER_E = 5,
    BALLOTIX_ANSWER_F = 128,
};

enum { BALLOTIX_EVENT_TEXT_SIZE = 128, BALLOTIX_EVENT_DATA_SIZE = 128 };

// One station event. Consumers read only the body of the record's type.
struct BallotixEventData
{
    uint32_t type;
    uint32_t time; // millisecond tick count when the event was made; wraps
    union {
        struct
        {
            uint8_t seq;
            uint8_t prev;
        } packet_loss, vote_loss;
        struct
        {
            uint8_t free; // 1 nothing heard, 0 occupied
        } freq_check;
        struct
        {
            uint32_t reason;
            uint8_t data[BALLOTIX_EVENT_DATA_SIZE];
            uint32_t length;
        } bad_input;
        struct
        {
            uint8_t remote[4]; // three ID bytes and their XOR
            uint32_t key;
        } instructor_key;
        struct
        {
            uint8_t remote[4];
            char text[BALLOTIX_EVENT_TEXT_SIZE];
        } text_answer;
        struct
        {
            uint8_t remote[4];
            uint32_t answer;
        } choice_answer;
        struct
        {
            uint8_t remote[4];
            uint32_t quiz;
            uint32_t question;
            char text[BALLOTIX_EVENT_TEXT_SIZE];
        } quiz_answer;
    };
};

// Runs on the station's reader thread; `event` is valid only during the call.
// It must return quickly and must not call an operation that waits for a
// station reply (that reply would have to be read by this very thread).
typedef void (*ballotix_event_callback)(void *user, ballotix_station *station,
                                        const BallotixEventData *event);

ballotix_station_desc *ballotix_station_enumerate();
void ballotix_station_free_enumeration(ballotix_station_desc *list);

ballotix_status ballotix_station_open(const ballotix_open_desc *desc, ballotix_event_callback callback,
                                      void *user, ballotix_station **station);
ballotix_status ballotix_station_close(ballotix_station *station);
bool ballotix_station_is_connected(ballotix_station *station);
ballotix_status ballotix_station_fw_rev_get(ballotix_station *station, ballotix_fw_rev *rev);
// Two letters, the first in the low byte. The result arrives as a
// BALLOTIX_EVENT_FREQ_CHECK event.
ballotix_status ballotix_station_check_frequency(ballotix_station *station, uint16_t pair);

ballotix_status ballotix_config_get(ballotix_station *station, ballotix_config_item *items, int32_t count);
ballotix_status ballotix_config_set(ballotix_station *station, const ballotix_config_item *items,
                                    uint32_t count);

// `remote`: the instructor remote's four bytes with check byte, or null.
ballotix_status ballotix_state_enter_login(ballotix_station *station, const uint8_t *remote);
ballotix_status ballotix_state_exit_login(ballotix_station *station);
ballotix_status ballotix_state_enter_voting(ballotix_station *station, uint32_t mode);
ballotix_status ballotix_state_exit_voting(ballotix_station *station, const char (*answers)[128],
                                           uint32_t answer_count, const uint8_t (*remotes)[4],
                                           uint32_t remote_count);
ballotix_status ballotix_state_enter_quizzing(ballotix_station *station, uint32_t kind, uint32_t quiz,
                                              uint32_t questions);
ballotix_status ballotix_state_exit_quizzing(ballotix_station *station);

const char *ballotix_err_name(uint32_t err);
uint32_t ballotix_map_transport_error(uint32_t transport_code);

// Durations the library waits, in milliseconds. Process-wide; change them only
// while no station is open. Defaults are the station's own timing.
struct ballotix_timing
{
    uint32_t reply_timeout_ms; // 5000: every request's reply
    uint32_t request_pause_ms; // 40: after every request
    uint32_t lcd_pause_ms;     // 50: further pause after an LCD line
    uint32_t open_settle_ms;   // 50: after opening the link, before the first command
    uint32_t read_poll_ms;     // 100: reader's read time-out (bounds how long closing waits)
    // 2000: a serial frame not finished this long after its start byte is
    // given up; 0 keeps the default.
    uint32_t serial_frame_timeout_ms;
};

void ballotix_timing_get(ballotix_timing *timing);
void ballotix_timing_set(const ballotix_timing *timing); // null restores the defaults
