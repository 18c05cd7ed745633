/*
 * Cuts frames out of HID reports or a serial byte stream and turns unrequested ones into events
 * through the shared parser. A HID report holds at most one frame, checked in one go by
 * g24_hid_frame. Serial bytes pass through an assembler that keeps its state between reads and
 * hands complete or broken frames to a sink. serial_frame_reset must run before the first feed.
 */
#include "engine/station/g24/g24parse.h"

#include <cstring>

namespace {

enum : uint8_t {
    kVote = 0x20,
    kCheckActivity = 0x51,
    kCheckFinished = 0x52,
};

// Below 61, so that the frame and its end byte fit the 64-byte report.
constexpr uint8_t kHidLengthLimit = 61;

void openFrame(serial_frame_assembler *a, uint32_t now)
{
    a->in_frame = true;
    a->count = 0;
    // The tick is that of the start byte and later bytes don't renew it, so the timeout limits the
    // whole frame, not the gaps in it.
    a->start_tick = now;
}

void giveUp(serial_frame_assembler *a, uint32_t reason, const serial_frame_sink *sink)
{
    a->in_frame = false;
    // The sink sees the collected bytes before the count is cleared.
    if (sink && sink->bad)
        sink->bad(sink->arg, reason, a->frame, a->count);
    a->count = 0;
}

} // namespace

bool g24_hid_frame(const uint8_t *report, size_t length, const uint8_t **content, size_t *content_length)
{
    if (!report || length < 4 || report[0] != G24_FRAME_START)
        return false;
    const uint8_t n = report[2];
    // With n = 5 the end byte is at index 8, so at least 9 bytes are needed. The index is checked
    // before it is read; bytes after the end byte are ignored.
    if (n >= kHidLengthLimit || static_cast<size_t>(3) + n >= length || report[3 + n] != G24_FRAME_END)
        return false;
    *content = report + 1;
    *content_length = static_cast<size_t>(n) + 2;
    return true;
}

bool g24_reply_matches(const uint8_t *content, size_t length, uint8_t code)
{
    if (!content || length < 1)
        return false;
    if (content[0] == code)
        return true;
    // A refusal matches too: true means the request was answered, not that it was granted.
    return (content[0] == G24_ACK || content[0] == G24_NAK) && length >= 3 && content[2] == code;
}

void g24_parse_frame(fg_parser *p, const uint8_t *content, size_t length)
{
    if (!content)
        return;
    if (length == 7 && content[0] == kVote && content[1] == 5) {
        // The frame carries three bytes of the remote's ID; the XOR check byte is added to compare
        // it with the four-byte filter.
        const uint8_t remote[4] = {content[3], content[4], content[5],
                                   static_cast<uint8_t>(content[3] ^ content[4] ^ content[5])};
        // Must come before fg_begin_event: it may emit event 3, and events share the parser's one
        // record.
        fg_track_vote(p, content[6]);
        const uint32_t code = fg_choice_code(static_cast<char>(content[2]));
        uint8_t instructor[4];
        if (fg_parser_instructor(p, instructor) && memcmp(remote, instructor, 4) == 0) {
            BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_INSTRUCTOR_KEY);
            memcpy(e.instructor_key.remote, remote, 4);
            e.instructor_key.key = code;
        } else {
            BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_CHOICE_ANSWER);
            memcpy(e.choice_answer.remote, remote, 4);
            e.choice_answer.answer = code;
        }
        fg_emit(p);
        return;
    }
    if (length == 3 && content[0] == kCheckFinished && content[1] == 1) {
        fg_parser_end_check(p);
        return;
    }
    if (length == 5 && content[0] == kCheckActivity && content[1] == 3) {
        fg_parser_note_activity(p);
        return;
    }
    fg_emit_bad_input(p, BALLOTIX_BAD_UNRECOGNISED, content, length);
}

void serial_frame_reset(serial_frame_assembler *a)
{
    memset(a->frame, 0, sizeof a->frame);
    a->count = 0;
    a->in_frame = false;
    a->start_tick = 0;
}

void serial_frame_feed(serial_frame_assembler *a, const uint8_t *bytes, size_t length, uint32_t now,
                       const serial_frame_sink *sink)
{
    if (!bytes)
        return;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = bytes[i];
        if (!a->in_frame) {
            // Whatever comes between frames is line noise.
            if (b == G24_FRAME_START)
                openFrame(a, now);
            continue;
        }
        // The count must reach 2 before frame[1] belongs to this frame. With a length byte of 5
        // the end is due after 7 bytes; until then 0x02 and 0x0A are plain data.
        if (a->count >= 2 && a->count == a->frame[1] + 2) {
            if (b == G24_FRAME_END) {
                a->in_frame = false;
                const uint8_t count = a->count;
                a->count = 0;
                // The content lies in the assembler's own buffer, which the next frame overwrites,
                // so the sink must use or copy it during the call.
                if (sink && sink->frame)
                    sink->frame(sink->arg, a->frame, count);
                continue;
            }
            giveUp(a, BALLOTIX_BAD_FRAME, sink);
            if (b == G24_FRAME_START)
                openFrame(a, now);
            continue;
        }
        // A length byte of 62 just fits, as the end test above comes first; larger ones end here.
        // The byte that did not fit may itself start the next frame.
        if (a->count == G24_MAX_CONTENT) {
            giveUp(a, BALLOTIX_BAD_SERIAL_FRAME_TOO_LONG, sink);
            if (b == G24_FRAME_START)
                openFrame(a, now);
            continue;
        }
        a->frame[a->count++] = b;
    }
}

void serial_frame_expire(serial_frame_assembler *a, uint32_t now, uint32_t timeout_ms,
                         const serial_frame_sink *sink)
{
    // Unsigned subtraction keeps the age right when the tick counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32.
    if (a->in_frame && static_cast<uint32_t>(now - a->start_tick) > timeout_ms)
        giveUp(a, BALLOTIX_BAD_SERIAL_FRAME_TIMEOUT, sink);
}
