// Frames of the 2.4 GHz station: 0x02, the content (code, length byte n and n
// payload bytes), 0x0A. What it sends on its own (votes, the frequency
// check's progress) becomes events; on the serial interface the frames are
// cut out of a byte stream first. Station input is outside input: nothing
// here reads past the bytes given.
#pragma once

#include "engine/station/fg/fgparse.h"

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    G24_FRAME_START = 0x02,
    G24_FRAME_END = 0x0A,
    G24_ACK = 0xAA,
    G24_NAK = 0xBB,
};

enum { G24_MAX_CONTENT = 64 };

// The content of an HID input report when it holds a valid frame: byte 0 is
// 0x02, the length byte n (byte 2) is below 61 and byte 3 + n is 0x0A.
bool g24_hid_frame(const uint8_t *report, size_t length, const uint8_t **content, size_t *content_length);

// Whether a frame's content answers the pending request with `code`: a data
// reply names the code first, an acknowledgement or refusal third.
bool g24_reply_matches(const uint8_t *content, size_t length, uint8_t code);

// A frame no request was waiting for: a vote (event 130, or 128 from the
// instructor remote), the check's activity and end (event 4), or event 5
// with reason 1. The parser's vote sequence, filter and check flags are
// those of the first-generation station.
void g24_parse_frame(fg_parser *parser, const uint8_t *content, size_t length);

// Collects the frames of a byte stream, as the serial reader gets it.
struct serial_frame_assembler
{
    uint8_t frame[G24_MAX_CONTENT]; // the content; the start byte is not kept
    uint8_t count;
    bool in_frame;
    uint32_t start_tick;
};

struct serial_frame_sink
{
    // A complete frame's content.
    void (*frame)(void *arg, const uint8_t *content, size_t length);
    // Event 5 material: a reason and the bytes collected.
    void (*bad)(void *arg, uint32_t reason, const uint8_t *data, size_t length);
    void *arg;
};

void serial_frame_reset(serial_frame_assembler *assembler);
// Feeds bytes read at tick `now`.
void serial_frame_feed(serial_frame_assembler *assembler, const uint8_t *bytes, size_t length, uint32_t now,
                       const serial_frame_sink *sink);
// At a poll that found nothing waiting: a frame begun more than `timeout_ms`
// before `now` and still open is given up (reason 4).
void serial_frame_expire(serial_frame_assembler *assembler, uint32_t now, uint32_t timeout_ms,
                         const serial_frame_sink *sink);
