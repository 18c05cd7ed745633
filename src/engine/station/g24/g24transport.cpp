/*
 * Turns station operations into short requests and checks their replies, over a HID or a serial
 * link fixed by kind at creation. A request is a code byte, a length byte and that many data
 * bytes; command() expects an acknowledgement, query() a data reply of known size. Frames that are
 * not replies go from the link to the parser, whose events pass through relayEvent to the relay
 * given to g24_open. The parser also holds the instructor filter and the frequency check, which
 * the request functions set before sending. Requests need an open link, and g24_open itself sends
 * three to bring the station to a known state.
 */
#include "engine/station/g24/g24transport.h"

#include "engine/station/g24/g24parse.h"
#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"

#include <cstring>
#include <new>

namespace {

// Request codes, sent as the first content byte. A data reply must begin with the code of its
// request, which query() checks.
enum : uint8_t {
    kSetState = 0x10,
    kGetState = 0x11,
    kSetRoom = 0x12,
    kGetRoom = 0x13,
    kInstructor = 0x14,
    kFirmware = 0x16,
    kSetFixedRoom = 0x17,
    kGetFixedRoom = 0x18,
    kSetWelcome = 0x30,
    kGetWelcome = 0x31,
    kFeedback = 0x40,
    kFeedbackRemotes = 0x41,
    kCheckFrequency = 0x50,
    kOpen = 0x53,
};

constexpr uint16_t kVendor = 0x1881;
constexpr uint16_t kHidProduct = 0x0805;
// The leading byte and the two frame marks come on top, so the longest content takes 65 bytes of
// the report. hidEncode does not check the length itself and relies on this limit in hidFormat.
constexpr size_t kHidMaxContent = 62;

// Byte 0 stays zero as the report ID hidapi expects in front of the data. Content 11 00 becomes
// 00, start mark, 11, 00, end mark, then zeros to the full report size.
size_t hidEncode(const uint8_t *content, size_t length, uint8_t report[BX_OUTPUT_REPORT_SIZE])
{
    memset(report, 0, BX_OUTPUT_REPORT_SIZE);
    report[1] = G24_FRAME_START;
    memcpy(report + 2, content, length);
    report[2 + length] = G24_FRAME_END;
    return BX_OUTPUT_REPORT_SIZE;
}

// Compares only by the request's code byte. The reply points into content and is not copied here,
// so it must be used before the next report is read.
bool hidMatch(const uint8_t *content, size_t length, const uint8_t *request, size_t requestLength,
              const uint8_t **reply, size_t *replyLength)
{
    if (requestLength < 1 || !g24_reply_matches(content, length, request[0]))
        return false;
    *reply = content;
    *replyLength = length;
    return true;
}

// Requests have at least a code and a length byte, hence the minimum of 2. Incoming reports are
// unwrapped by g24_hid_frame before matching, and no pause follows a request.
const link_format hidFormat = {2, kHidMaxContent, hidEncode, g24_hid_frame, hidMatch, false};

bool isRoomLetter(char c)
{
    return c >= 'A' && c <= 'D';
}

// The check byte is tested on this side only; the requests carry just the first three bytes of an
// ID.
bool validRemote(const uint8_t *r)
{
    return (r[0] ^ r[1] ^ r[2]) == r[3];
}

// The parser is bound to this function once, at creation, while the relay can differ with each
// g24_open. Until the first open the relay is null and events are dropped.
void relayEvent(void *arg, const BallotixEventData *event)
{
    auto *t = static_cast<g24_transport *>(arg);
    if (t->relay)
        t->relay(t->relay_arg, event);
}

// Over HID this runs on the link's reader thread, and only for frames that did not answer the
// waiting request.
void onFrame(void *arg, const uint8_t *content, size_t length)
{
    g24_parse_frame(&static_cast<g24_transport *>(arg)->parser, content, length);
}

void onBadInput(void *arg, uint32_t reason, const uint8_t *data, size_t length)
{
    fg_emit_bad_input(&static_cast<g24_transport *>(arg)->parser, reason, data, length);
}

void onDisconnect(void *arg)
{
    fg_parser_disconnected(&static_cast<g24_transport *>(arg)->parser);
}

// The reply buffer must hold G24_MAX_CONTENT bytes, since that is the capacity passed to the link.
// The timeout is read anew for each request, so a changed timing applies from the next one.
uint32_t request(g24_transport *t, const uint8_t *content, size_t length, uint8_t *reply, size_t *replyLength)
{
    const uint32_t timeout = bx_timing_now().reply_timeout_ms;
    switch (t->kind) {
    case G24_LINK_HID:
        return link_request(&t->hid, content, length, timeout, reply, replyLength, G24_MAX_CONTENT);
    case G24_LINK_SERIAL:
        return serial_link_request(&t->serial, content, length, timeout, reply, replyLength, G24_MAX_CONTENT);
    default:
        return BX_T_WRONG_KIND;
    }
}

// A request the station must acknowledge.
uint32_t command(g24_transport *t, const uint8_t *content, size_t length)
{
    uint8_t reply[G24_MAX_CONTENT] = {};
    size_t replyLength = 0;
    const uint32_t rc = request(t, content, length, reply, &replyLength);
    if (rc != BX_T_DONE)
        return rc;
    // An empty reply, or one that starts with anything but the acknowledgement, counts as a
    // refusal.
    return replyLength >= 1 && reply[0] == G24_ACK ? BX_T_DONE : BX_T_NAK;
}

// A request whose reply is `expected` bytes of data naming the request. A
// refusal is a refusal even when it happens to have the data's length.
uint32_t query(g24_transport *t, const uint8_t *content, size_t length, uint8_t reply[G24_MAX_CONTENT],
               size_t expected)
{
    size_t replyLength = 0;
    const uint32_t rc = request(t, content, length, reply, &replyLength);
    if (rc != BX_T_DONE)
        return rc;
    if (replyLength >= 1 && reply[0] == G24_NAK)
        return BX_T_NAK;
    // The expected size includes the code and length bytes: a state reply is 3, two letters are 4.
    // A reply of another size or with another code is an I/O error, not a refusal.
    return replyLength == expected && reply[0] == content[0] ? BX_T_DONE : BX_T_IO;
}

// The room code and the fixed room come back as two letters.
uint32_t readLetters(g24_transport *t, uint8_t code, char letters[2])
{
    const uint8_t content[] = {code, 0x00};
    uint8_t reply[G24_MAX_CONTENT] = {};
    const uint32_t rc = query(t, content, sizeof content, reply, 4);
    // The caller's letters are written only on success.
    if (rc == BX_T_DONE) {
        letters[0] = static_cast<char>(reply[2]);
        letters[1] = static_cast<char>(reply[3]);
    }
    return rc;
}

bool linkOpen(const g24_transport *t)
{
    return t->kind == G24_LINK_HID ? t->hid.core.open : t->serial.core.open;
}

void closeLink(g24_transport *t)
{
    if (t->kind == G24_LINK_HID)
        link_close(&t->hid);
    else
        serial_link_close(&t->serial);
}

} // namespace

// Both links are initialised whatever the kind, so g24_destroy can tear both down without looking
// at it. Only the link of the chosen kind is ever opened.
g24_transport *g24_create(uint32_t kind)
{
    if (kind != G24_LINK_SERIAL && kind != G24_LINK_HID)
        return nullptr;
    auto *t = new (std::nothrow) g24_transport;
    if (!t)
        return nullptr;
    t->kind = kind;
    link_init(&t->hid, &hidFormat);
    // The HID link gets its bad input handler here, once; the serial link takes it as an argument
    // of serial_link_open.
    link_set_bad_input_handler(&t->hid, onBadInput, t);
    serial_link_init(&t->serial);
    fg_parser_init(&t->parser, relayEvent, t);
    t->relay = nullptr;
    t->relay_arg = nullptr;
    return t;
}

void g24_destroy(g24_transport *t)
{
    if (!t)
        return;
    // Destroying the HID link closes it and stops its reader, so this must come before the parser
    // that reader feeds is destroyed. No idle request is sent on this path; g24_close does that.
    link_destroy(&t->hid);
    serial_link_destroy(&t->serial);
    fg_parser_destroy(&t->parser);
    delete t;
}

uint32_t g24_open(g24_transport *t, const char *path, fg_event_sink relay, void *relay_arg)
{
    // Everything the reader uses is in place before it starts.
    t->relay = relay;
    t->relay_arg = relay_arg;
    fg_parser_reset(&t->parser);
    uint32_t rc;
    if (t->kind == G24_LINK_HID)
        rc = link_open(&t->hid, path, kVendor, kHidProduct, onFrame, t, onDisconnect, t);
    else
        rc = serial_link_open(&t->serial, path, onFrame, t, onDisconnect, t, onBadInput, t);
    // Whatever the link reported becomes one code. Failures of the requests below keep their own
    // codes.
    if (rc != BX_T_DONE)
        return BX_T_OPEN_FAILED;

    // The link is already running here, since these requests need their replies. The first failure
    // skips the rest and closes the link, so a failed g24_open leaves nothing to close.
    rc = g24_set_state(t, G24_STATE_IDLE);
    if (rc == BX_T_DONE)
        rc = g24_open_command(t);
    if (rc == BX_T_DONE)
        rc = g24_set_instructor(t, nullptr);
    if (rc != BX_T_DONE)
        closeLink(t);
    return rc;
}

void g24_close(g24_transport *t)
{
    if (!linkOpen(t))
        return;
    // Has to precede closeLink, after which the station can no longer be reached.
    g24_set_state(t, G24_STATE_IDLE);
    closeLink(t);
}

bool g24_is_connected(g24_transport *t)
{
    if (t->kind == G24_LINK_HID)
        return link_is_connected(&t->hid);
    return serial_link_is_connected(&t->serial);
}

uint32_t g24_set_state(g24_transport *t, uint8_t state)
{
    if (state != G24_STATE_IDLE && state != G24_STATE_LOGIN && state != G24_STATE_VOTING)
        return BX_T_BAD_ARG;
    const uint8_t content[] = {kSetState, 0x01, state};
    return command(t, content, sizeof content);
}

uint32_t g24_get_state(g24_transport *t, uint8_t *state)
{
    const uint8_t content[] = {kGetState, 0x00};
    uint8_t reply[G24_MAX_CONTENT] = {};
    const uint32_t rc = query(t, content, sizeof content, reply, 3);
    if (rc == BX_T_DONE)
        *state = reply[2];
    return rc;
}

uint32_t g24_set_room(g24_transport *t, char first, char second)
{
    if (!isRoomLetter(first) || !isRoomLetter(second))
        return BX_T_BAD_ARG;
    const uint8_t content[] = {kSetRoom, 0x02, static_cast<uint8_t>(first), static_cast<uint8_t>(second)};
    return command(t, content, sizeof content);
}

uint32_t g24_get_room(g24_transport *t, char room[2])
{
    return readLetters(t, kGetRoom, room);
}

uint32_t g24_set_instructor(g24_transport *t, const uint8_t *remote)
{
    // Three FF bytes stand for no instructor and are sent as they are when remote is null.
    uint8_t content[] = {kInstructor, 0x03, 0xFF, 0xFF, 0xFF};
    if (remote) {
        if (!validRemote(remote))
            return BX_T_BAD_ARG;
        // The filter is in place before the station can send the remote's keys.
        fg_parser_set_instructor(&t->parser, remote);
        memcpy(content + 2, remote, 3);
    } else {
        // The filter is dropped before the station confirms, so it stays cleared even if the
        // command fails.
        fg_parser_set_instructor(&t->parser, nullptr);
    }
    return command(t, content, sizeof content);
}

uint32_t g24_get_fw_rev(g24_transport *t, uint8_t rev[2])
{
    const uint8_t content[] = {kFirmware, 0x00};
    uint8_t reply[G24_MAX_CONTENT] = {};
    const uint32_t rc = query(t, content, sizeof content, reply, 7);
    if (rc == BX_T_DONE) {
        // Of the seven reply bytes only the last two are handed out.
        rev[0] = reply[5];
        rev[1] = reply[6];
    }
    return rc;
}

uint32_t g24_set_fixed_room(g24_transport *t, char first, char second)
{
    const bool letters = isRoomLetter(first) && isRoomLetter(second);
    // A first letter from A to D needs a second from the same range, so AE is refused.
    const bool none = first == 'E' && (second == 'E' || isRoomLetter(second));
    if (!letters && !none)
        return BX_T_BAD_ARG;
    const uint8_t content[] = {kSetFixedRoom, 0x02, static_cast<uint8_t>(first),
                               static_cast<uint8_t>(second)};
    return command(t, content, sizeof content);
}

uint32_t g24_get_fixed_room(g24_transport *t, char room[2])
{
    return readLetters(t, kGetFixedRoom, room);
}

uint32_t g24_set_welcome(g24_transport *t, const char *text)
{
    uint8_t content[10] = {kSetWelcome, 0x08};
    const size_t length = text ? strnlen(text, 8) : 0;
    // Spaces go in first and the text over them: "Hi" is sent as H, i and six spaces. Null sends
    // eight spaces, and a longer text is cut after eight characters.
    memset(content + 2, ' ', 8);
    if (length)
        memcpy(content + 2, text, length);
    return command(t, content, sizeof content);
}

uint32_t g24_get_welcome(g24_transport *t, char text[8])
{
    const uint8_t content[] = {kGetWelcome, 0x00};
    uint8_t reply[G24_MAX_CONTENT] = {};
    const uint32_t rc = query(t, content, sizeof content, reply, 10);
    // Copies eight characters without a terminator, so callers must bound their reads, as
    // configGet does.
    if (rc == BX_T_DONE)
        memcpy(text, reply + 2, 8);
    return rc;
}

uint32_t g24_answer_feedback(g24_transport *t, const char *letters, size_t count, bool listed)
{
    if (count > G24_FEEDBACK_ANSWERS || (count > 0 && !letters))
        return BX_T_BAD_ARG;
    // Unused answer places stay X. The letters B and D for listed remotes give 40 05 B D X X 01.
    // The count limit keeps the loop from overwriting the flag in the last byte.
    uint8_t content[] = {kFeedback, 0x05, 'X', 'X', 'X', 'X', static_cast<uint8_t>(listed ? 1 : 0)};
    for (size_t k = 0; k < count; ++k) {
        if (letters[k] < 'A' || letters[k] > 'E')
            return BX_T_BAD_ARG;
        content[2 + k] = static_cast<uint8_t>(letters[k]);
    }
    return command(t, content, sizeof content);
}

uint32_t g24_feedback_remotes(g24_transport *t, const uint8_t (*remotes)[4], size_t count)
{
    if (count > G24_FEEDBACK_REMOTES || (count > 0 && !remotes))
        return BX_T_BAD_ARG;
    // The length byte counts three bytes for each remote: two remotes give 41 06 and six ID bytes,
    // so 8 of the 17 bytes are sent.
    uint8_t content[2 + 3 * G24_FEEDBACK_REMOTES] = {kFeedbackRemotes, static_cast<uint8_t>(3 * count)};
    for (size_t k = 0; k < count; ++k) {
        // All IDs are checked before the command goes out, so one bad ID keeps its whole group
        // from being sent.
        if (!validRemote(remotes[k]))
            return BX_T_BAD_ARG;
        memcpy(content + 2 + 3 * k, remotes[k], 3);
    }
    return command(t, content, 2 + 3 * count);
}

uint32_t g24_check_frequency(g24_transport *t, char first, char second)
{
    if (!isRoomLetter(first) || !isRoomLetter(second))
        return BX_T_BAD_ARG;
    const uint8_t content[] = {kCheckFrequency, 0x02, static_cast<uint8_t>(first),
                               static_cast<uint8_t>(second)};
    // The check is opened before the request, so that a result arriving right behind the
    // acknowledgement finds it open. A failed request cancels it again.
    fg_parser_begin_check(&t->parser);
    const uint32_t rc = command(t, content, sizeof content);
    if (rc != BX_T_DONE)
        fg_parser_cancel_check(&t->parser);
    return rc;
}

uint32_t g24_open_command(g24_transport *t)
{
    const uint8_t content[] = {kOpen, 0x01, 0x00};
    return command(t, content, sizeof content);
}
