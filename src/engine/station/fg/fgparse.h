// Decoding of what the first-generation station sends on its own: vote
// reports (several vote records each) and the frequency check's messages.
// Station input is outside input: nothing here reads past the bytes given.
#pragma once

#include "engine/station/ballotixstation.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

typedef void (*fg_event_sink)(void *arg, const BallotixEventData *event);

struct fg_parser
{
    fg_event_sink sink;
    void *sink_arg;
    // Guards the instructor filter and the check flags, which requests set
    // while the reader uses them.
    pthread_mutex_t mutex;
    bool instructor_set;
    uint8_t instructor[4];
    bool check_running;
    bool activity_heard;
    // Used by the reader thread alone.
    bool first_report;
    uint8_t last_report;
    bool first_vote;
    uint8_t last_vote;
    BallotixEventData event; // every event is built here: nothing allocated per event
};

void fg_parser_init(fg_parser *parser, fg_event_sink sink, void *sink_arg);
void fg_parser_destroy(fg_parser *parser);
// As after opening: sequence trackers start over, no filter, no check.
void fg_parser_reset(fg_parser *parser);
// The instructor remote (four bytes with check byte), or null for none.
void fg_parser_set_instructor(fg_parser *parser, const uint8_t *remote);
void fg_parser_begin_check(fg_parser *parser);
void fg_parser_cancel_check(fg_parser *parser);

void fg_parse_report(fg_parser *parser, const uint8_t *report, size_t length);
// Event 1: the reader has seen the device go.
void fg_parser_disconnected(fg_parser *parser);

// The pieces the 2.4 GHz frame parser shares: it keeps the same instructor
// filter, check flags and vote sequence, and builds its events the same way.
// Events are built in the parser's own record, on the reader thread.
BallotixEventData &fg_begin_event(fg_parser *parser, uint32_t type);
void fg_emit(fg_parser *parser);
// Event 5 with the first bytes of the input.
void fg_emit_bad_input(fg_parser *parser, uint32_t reason, const uint8_t *data, size_t length);
// The first vote after opening is only remembered; then a number that is
// neither the previous one nor one more gives event 3.
void fg_track_vote(fg_parser *parser, uint8_t seq);
// 'A' to 'E' 1 to 5, 'F' 128, anything else 0.
uint32_t fg_choice_code(char letter);
// True with the instructor's ID when the filter is set.
bool fg_parser_instructor(fg_parser *parser, uint8_t remote[4]);
// The station's end of a check: event 4 when one was running; both flags cleared.
void fg_parser_end_check(fg_parser *parser);
// Activity heard, noted only while a check runs.
void fg_parser_note_activity(fg_parser *parser);

// Text field codes to text; returns the text's length. `out` gets a NUL.
size_t fg_decode_text(const uint8_t *codes, size_t count, char *out, size_t capacity);
// The five-byte numeric field to text; returns the text's length.
size_t fg_decode_numeric(const uint8_t field[5], char *out, size_t capacity);
// The instructor key code of a decoded answer text (0 when none).
uint32_t fg_key_code(const char *text);
