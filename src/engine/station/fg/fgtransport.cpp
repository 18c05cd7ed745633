/*
 * Turns each station command into a short byte request, 0x01 and a command code first, and sends
 * it over the link. command() wants an acknowledgement, query() hands back reply data, and LCD
 * lines go out without waiting for a reply. Reports the link delivers through onReport go to the
 * parser, whose events come back through relayEvent to the relay given to fg_open. Bad room
 * letters, check bytes and durations are refused before anything is sent.
 */
#include "engine/station/fg/fgtransport.h"

#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"

#include <cstring>
#include <new>

// The order is part of the protocol: displayCode sends a character's position in this string, so
// inserting or moving one changes the codes of those after it.
const char ballotix_display_chars[] = " 1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-+=?_";

namespace {

enum : uint8_t {
    kRequest = 0x01,
    kAck = 0xAA,
    kSetRoom = 0x10,
    kStartVote = 0x11,
    kStopVote = 0x12,
    kLcdLine1 = 0x13,
    kLcdLine2 = 0x14,
    kStatus = 0x15,
    kEnterLogin = 0x16,
    kVoteMode = 0x19,
    kInstructor = 0x1E,
    kSetFixedRoom = 0x21,
    kGetFixedRoom = 0x22,
    kWelcome = 0x29,
    kCheckFrequency = 0x2A,
    kOpen = 0x32,
};

constexpr uint16_t kVendor = 0x1881;
constexpr uint16_t kProduct = 0x0150;

bool isRoomLetter(char c)
{
    return c >= 'A' && c <= 'D';
}

// The parser's sink. It stands between the parser and the relay because the parser is set up once
// in fg_create, while the relay changes with each fg_open.
void relayEvent(void *arg, const BallotixEventData *event)
{
    auto *t = static_cast<fg_transport *>(arg);
    if (t->relay)
        t->relay(t->relay_arg, event);
}

void onReport(void *arg, const uint8_t *report, size_t length)
{
    fg_parse_report(&static_cast<fg_transport *>(arg)->parser, report, length);
}

void onDisconnect(void *arg)
{
    fg_parser_disconnected(&static_cast<fg_transport *>(arg)->parser);
}

// A request whose reply is data.
uint32_t query(fg_transport *t, const uint8_t *request, size_t length, uint8_t reply[BX_REPORT_SIZE],
               size_t minimumReply)
{
    size_t replyLength = 0;
    const uint32_t rc = link_request(&t->link, request, length, bx_timing_now().reply_timeout_ms, reply,
                                     &replyLength, BX_REPORT_SIZE);
    if (rc != BX_T_DONE)
        return rc;
    // A reply shorter than the caller will read counts as an I/O error, so callers may index up to
    // minimumReply - 1 without checking again.
    return replyLength >= minimumReply ? BX_T_DONE : BX_T_IO;
}

// A request whose reply must acknowledge it.
uint32_t command(fg_transport *t, const uint8_t *request, size_t length)
{
    uint8_t reply[BX_REPORT_SIZE] = {};
    const uint32_t rc = query(t, request, length, reply, 3);
    if (rc != BX_T_DONE)
        return rc;
    // Byte 2 holds the verdict, hence the minimum of three bytes above. Any value but 0xAA is
    // taken as a refusal.
    return reply[2] == kAck ? BX_T_DONE : BX_T_NAK;
}

uint8_t displayCode(char c)
{
    // The NUL is ruled out first, since strchr would find the string's terminator and give a
    // position past the last character. 'A' is at position 11 and becomes 0x8B; an unknown
    // character becomes 0x80, the space.
    const char *found = c ? strchr(ballotix_display_chars, c) : nullptr;
    return static_cast<uint8_t>(0x80 + (found ? found - ballotix_display_chars : 0));
}

} // namespace

fg_transport *fg_create()
{
    auto *t = new (std::nothrow) fg_transport;
    if (!t)
        return nullptr;
    link_init(&t->link, &fg_link_format);
    fg_parser_init(&t->parser, relayEvent, t);
    t->relay = nullptr;
    t->relay_arg = nullptr;
    return t;
}

void fg_destroy(fg_transport *t)
{
    if (!t)
        return;
    // The link goes before the parser because its callbacks point into the parser.
    link_destroy(&t->link);
    fg_parser_destroy(&t->parser);
    delete t;
}

uint32_t fg_open(fg_transport *t, const char *path, fg_event_sink relay, void *relay_arg)
{
    // Everything the reader uses is in place before it starts.
    t->relay = relay;
    t->relay_arg = relay_arg;
    fg_parser_reset(&t->parser);
    if (link_open(&t->link, path, kVendor, kProduct, onReport, t, onDisconnect, t) != BX_T_DONE)
        return BX_T_OPEN_FAILED;

    // The station gets time to settle before the first command. Each later step runs only if the
    // one before it succeeded, and any failure closes the link again, so a failed open leaves no
    // open link behind.
    bx_pause_ms(bx_timing_now().open_settle_ms);
    uint32_t rc = fg_stop_vote(t);
    if (rc == BX_T_DONE)
        rc = fg_open_command(t);
    if (rc == BX_T_DONE)
        rc = fg_set_instructor(t, nullptr);
    if (rc != BX_T_DONE)
        link_close(&t->link);
    return rc;
}

void fg_close(fg_transport *t)
{
    if (!t->link.core.open)
        return;
    fg_stop_vote(t);
    link_close(&t->link);
}

bool fg_is_connected(fg_transport *t)
{
    return link_is_connected(&t->link);
}

uint32_t fg_set_room(fg_transport *t, char first, char second)
{
    if (!isRoomLetter(first) || !isRoomLetter(second))
        return BX_T_BAD_ARG;
    // The first letter is sent lowered by 0x20, the second as it is, followed by the XOR of both:
    // "BC" gives 0x22, 0x43 and 0x61.
    const uint8_t a = static_cast<uint8_t>(first - 0x20);
    const uint8_t b = static_cast<uint8_t>(second);
    const uint8_t request[] = {kRequest, kSetRoom, a, b, static_cast<uint8_t>(a ^ b)};
    return command(t, request, sizeof request);
}

uint32_t fg_start_vote(fg_transport *t)
{
    const uint8_t request[] = {kRequest, kStartVote};
    return command(t, request, sizeof request);
}

uint32_t fg_stop_vote(fg_transport *t)
{
    const uint8_t request[] = {kRequest, kStopVote};
    return command(t, request, sizeof request);
}

uint32_t fg_lcd_line(fg_transport *t, int line, const char *text)
{
    uint8_t request[18];
    request[0] = kRequest;
    request[1] = line == 2 ? kLcdLine2 : kLcdLine1;
    const size_t length = text ? strnlen(text, 16) : 0;
    // The line always goes out as 16 characters, so spaces fill what a shorter text leaves.
    memset(request + 2, ' ', 16);
    if (length)
        memcpy(request + 2, text, length);
    // The station does not answer LCD lines.
    const uint32_t rc = link_request(&t->link, request, sizeof request, 0, nullptr, nullptr, 0);
    // With no reply to wait for, this pause is what keeps the next request from following at once.
    if (rc == BX_T_DONE)
        bx_pause_ms(bx_timing_now().lcd_pause_ms);
    return rc;
}

uint32_t fg_get_status(fg_transport *t, fg_status *status)
{
    const uint8_t request[] = {kRequest, kStatus};
    uint8_t reply[BX_REPORT_SIZE] = {};
    // Ten bytes are needed because byte 9, the busy flag, is the last one read.
    const uint32_t rc = query(t, request, sizeof request, reply, 10);
    if (rc != BX_T_DONE)
        return rc;
    memcpy(status->rev, reply + 2, 4);
    // Undoes the shift of 0x20 that fg_set_room applies to the first letter.
    status->room[0] = static_cast<char>(reply[6] + 0x20);
    status->room[1] = static_cast<char>(reply[7]);
    status->busy = reply[9] != 0;
    return BX_T_DONE;
}

uint32_t fg_enter_login(fg_transport *t)
{
    const uint8_t request[] = {kRequest, kEnterLogin};
    return command(t, request, sizeof request);
}

uint32_t fg_vote_mode(fg_transport *t, uint8_t mode, uint8_t questions, uint8_t quiz)
{
    const uint8_t request[] = {kRequest, kVoteMode, mode, questions, quiz};
    return command(t, request, sizeof request);
}

uint32_t fg_set_instructor(fg_transport *t, const uint8_t *remote)
{
    uint8_t request[] = {kRequest, kInstructor, 0, 0, 0};
    if (remote) {
        // The fourth byte must be the XOR of the first three. It is checked here and kept in the
        // parser's filter, but only the first three are sent; zeros in their place clear the
        // remote.
        if ((remote[0] ^ remote[1] ^ remote[2]) != remote[3])
            return BX_T_BAD_ARG;
        // The filter is in place before the station can send the remote's keys.
        fg_parser_set_instructor(&t->parser, remote);
        memcpy(request + 2, remote, 3);
    } else {
        fg_parser_set_instructor(&t->parser, nullptr);
    }
    return command(t, request, sizeof request);
}

uint32_t fg_set_fixed_room(fg_transport *t, char first, char second)
{
    // Each letter becomes one hex digit, 'A' as 0xA to 'D' as 0xD, so "BD" is 0xBD. No pair of
    // letters can give 0, which leaves 0 free to mean no fixed room. The byte is sent twice.
    uint8_t f;
    if (first == 0 && second == 0)
        f = 0;
    else if (isRoomLetter(first) && isRoomLetter(second))
        f = static_cast<uint8_t>(((first - 0x37) << 4) | (second - 0x37));
    else
        return BX_T_BAD_ARG;
    const uint8_t request[] = {kRequest, kSetFixedRoom, f, f};
    return command(t, request, sizeof request);
}

uint32_t fg_get_fixed_room(fg_transport *t, char room[2], bool *set)
{
    const uint8_t request[] = {kRequest, kGetFixedRoom};
    uint8_t reply[BX_REPORT_SIZE] = {};
    const uint32_t rc = query(t, request, sizeof request, reply, 3);
    if (rc != BX_T_DONE)
        return rc;
    const uint8_t f = reply[2];
    *set = f != 0;
    // The reverse of the packing in fg_set_fixed_room: 0xBD gives 'B' and 'D'. Without a fixed
    // room both characters are zero, not letters.
    room[0] = *set ? static_cast<char>((f >> 4) + 0x37) : 0;
    room[1] = *set ? static_cast<char>((f & 0x0F) + 0x37) : 0;
    return BX_T_DONE;
}

uint32_t fg_set_welcome(fg_transport *t, const char *text)
{
    uint8_t request[11];
    request[0] = kRequest;
    request[1] = kWelcome;
    const size_t length = text ? strnlen(text, 8) : 0;
    uint8_t check = 0;
    // All eight places are sent, short texts padded with the space code 0x80. The last byte is the
    // XOR of the eight codes; for an all-space text they cancel out to 0.
    for (size_t k = 0; k < 8; ++k) {
        const uint8_t code = displayCode(k < length ? text[k] : ' ');
        request[2 + k] = code;
        check ^= code;
    }
    request[10] = check;
    return command(t, request, sizeof request);
}

uint32_t fg_check_frequency(fg_transport *t, char first, char second, uint8_t seconds)
{
    if (!isRoomLetter(first) || !isRoomLetter(second) || seconds < 1 || seconds > 30)
        return BX_T_BAD_ARG;
    const uint8_t a = static_cast<uint8_t>(first - 0x20);
    const uint8_t b = static_cast<uint8_t>(second);
    const uint8_t request[] = {kRequest, kCheckFrequency, a,
                               b,        seconds,         static_cast<uint8_t>(a ^ b ^ seconds)};
    // The flags are set before the request goes out, because the reader may hear activity as soon
    // as the station starts. A failed request takes them back. For 'A', 'B' and 5 seconds the
    // check byte is 0x21 ^ 0x42 ^ 0x05 = 0x66.
    fg_parser_begin_check(&t->parser);
    const uint32_t rc = command(t, request, sizeof request);
    if (rc != BX_T_DONE)
        fg_parser_cancel_check(&t->parser);
    return rc;
}

uint32_t fg_open_command(fg_transport *t)
{
    const uint8_t request[] = {kRequest, kOpen, 0x00, 0x04};
    return command(t, request, sizeof request);
}
