// The 2.4 GHz station's transport, over HID or over the serial interface:
// framed requests, their acknowledgements, refusals and data replies, and
// the frames the station sends on its own. Every request returns a
// transport code (transportcodes.h).
#pragma once

#include "engine/station/fg/fgparse.h"
#include "engine/station/hidlink.h"
#include "engine/station/seriallink.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    G24_LINK_SERIAL = 1,
    G24_LINK_HID = 2,
};

// The station states of the set-state request.
enum : uint8_t {
    G24_STATE_IDLE = 0x00,
    G24_STATE_LOGIN = 0x40,
    G24_STATE_VOTING = 0x80,
};

enum { G24_FEEDBACK_ANSWERS = 4, G24_FEEDBACK_REMOTES = 5 };

struct g24_transport
{
    uint32_t kind; // G24_LINK_SERIAL or G24_LINK_HID
    ballotix_link hid;
    ballotix_serial_link serial;
    fg_parser parser; // instructor filter, vote sequence, check flags
    fg_event_sink relay;
    void *relay_arg;
};

// Null for a kind other than the two.
g24_transport *g24_create(uint32_t kind);
void g24_destroy(g24_transport *t);
// Opens the link (an HID path, null for the first station attached; or the
// tty), then puts the station into a known state: idle, the opening
// request, no instructor remote.
uint32_t g24_open(g24_transport *t, const char *path, fg_event_sink relay, void *relay_arg);
// Sets the station idle (result ignored) and closes the link.
void g24_close(g24_transport *t);
bool g24_is_connected(g24_transport *t);

// G24_STATE_IDLE, G24_STATE_LOGIN or G24_STATE_VOTING.
uint32_t g24_set_state(g24_transport *t, uint8_t state);
uint32_t g24_get_state(g24_transport *t, uint8_t *state);
uint32_t g24_set_room(g24_transport *t, char first, char second);
uint32_t g24_get_room(g24_transport *t, char room[2]);
// Four bytes with check byte, or null to clear the instructor remote.
uint32_t g24_set_instructor(g24_transport *t, const uint8_t *remote);
uint32_t g24_get_fw_rev(g24_transport *t, uint8_t rev[2]);
// Two letters 'A' to 'D'; "EE" for no fixed room.
uint32_t g24_set_fixed_room(g24_transport *t, char first, char second);
uint32_t g24_get_fixed_room(g24_transport *t, char room[2]);
// Up to 8 characters, padded with spaces.
uint32_t g24_set_welcome(g24_transport *t, const char *text);
uint32_t g24_get_welcome(g24_transport *t, char text[8]);
// Up to four answer letters 'A' to 'E', for all remotes or for the remotes
// listed next.
uint32_t g24_answer_feedback(g24_transport *t, const char *letters, size_t count, bool listed);
// Up to five remote IDs (four bytes with check byte each).
uint32_t g24_feedback_remotes(g24_transport *t, const uint8_t (*remotes)[4], size_t count);
uint32_t g24_check_frequency(g24_transport *t, char first, char second);
uint32_t g24_open_command(g24_transport *t);
