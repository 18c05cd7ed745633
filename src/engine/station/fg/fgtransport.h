// The first-generation station's transport: its link, the decoding of its
// reports and one function per station command. Every command returns a
// transport code (transportcodes.h).
#pragma once

#include "engine/station/fg/fgparse.h"
#include "engine/station/hidlink.h"

#include <cstdint>

struct fg_transport
{
    ballotix_link link;
    fg_parser parser;
    fg_event_sink relay;
    void *relay_arg;
};

struct fg_status
{
    uint8_t rev[4];
    char room[2]; // the room code's letters
    bool busy;
};

fg_transport *fg_create();
void fg_destroy(fg_transport *t);
// Opens the link (path, or null for the first station attached), then puts
// the station into a known state: stop, the opening command, no instructor.
uint32_t fg_open(fg_transport *t, const char *path, fg_event_sink relay, void *relay_arg);
// Sends the stop command (result ignored) and closes the link.
void fg_close(fg_transport *t);
bool fg_is_connected(fg_transport *t);

uint32_t fg_set_room(fg_transport *t, char first, char second);
uint32_t fg_start_vote(fg_transport *t);
uint32_t fg_stop_vote(fg_transport *t);
// Line 2 for line == 2, line 1 for any other number.
uint32_t fg_lcd_line(fg_transport *t, int line, const char *text);
uint32_t fg_get_status(fg_transport *t, fg_status *status);
uint32_t fg_enter_login(fg_transport *t);
uint32_t fg_vote_mode(fg_transport *t, uint8_t mode, uint8_t questions, uint8_t quiz);
// Four bytes with check byte, or null to clear the instructor remote.
uint32_t fg_set_instructor(fg_transport *t, const uint8_t *remote);
// Two letters 'A' to 'D', or two zero bytes for no fixed room.
uint32_t fg_set_fixed_room(fg_transport *t, char first, char second);
// `set` false when no fixed room is set; else the two letters.
uint32_t fg_get_fixed_room(fg_transport *t, char room[2], bool *set);
// Up to 8 characters; those outside the display set are sent as spaces.
uint32_t fg_set_welcome(fg_transport *t, const char *text);
uint32_t fg_check_frequency(fg_transport *t, char first, char second, uint8_t seconds);
uint32_t fg_open_command(fg_transport *t);

// The characters the remotes can show.
extern const char ballotix_display_chars[];
