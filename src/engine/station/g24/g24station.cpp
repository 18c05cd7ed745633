// What the library's operations do on the 2.4 GHz station, over either link.
#include "engine/station/g24/g24transport.h"
#include "engine/station/stationinternal.h"
#include "engine/station/transportcodes.h"

#include <algorithm>
#include <cstring>

namespace {

// Remote count that, with a null list, means all remotes. Read as a signed number it is -1, so
// validFeedback refuses it when a list is given.
enum : uint32_t { kAllRemotes = 0xFFFFFFFFu };

// The cast relies on s->transport holding a g24_transport, which is what createSerial and
// createHid return.
g24_transport *transportOf(ballotix_station *s)
{
    return static_cast<g24_transport *>(s->transport);
}

// Null when memory runs out, because g24_create allocates without throwing.
void *createSerial()
{
    return g24_create(G24_LINK_SERIAL);
}

void *createHid()
{
    return g24_create(G24_LINK_HID);
}

void destroy(void *t)
{
    g24_destroy(static_cast<g24_transport *>(t));
}

// The serial type's UTF-16 path as the UTF-8 the file system takes. False
// for a path without terminator or with an unpaired surrogate.
bool utf8Path(const uint16_t *wide, size_t units, char *out, size_t capacity)
{
    size_t n = 0;
    auto put = [&](uint32_t byte) {
        // Keeps one byte free for the terminator, so the write of '\0' above the encoding step
        // stays inside the buffer.
        if (n + 1 >= capacity)
            return false;
        out[n++] = static_cast<char>(byte);
        return true;
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = wide[i];
        if (c == 0) {
            out[n] = '\0';
            return true;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF)
                return false;
            // Joins a surrogate pair and steps i past its second half. For example D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        // The lead byte carries the top bits and each following byte six more. For example 0xE9
        // becomes C3 A9. The && chain stops at the first byte that does not fit.
        bool ok;
        if (c < 0x80)
            ok = put(c);
        else if (c < 0x800)
            ok = put(0xC0 | c >> 6) && put(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            ok = put(0xE0 | c >> 12) && put(0x80 | (c >> 6 & 0x3F)) && put(0x80 | (c & 0x3F));
        else
            ok = put(0xF0 | c >> 18) && put(0x80 | (c >> 12 & 0x3F)) && put(0x80 | (c >> 6 & 0x3F)) &&
                 put(0x80 | (c & 0x3F));
        if (!ok)
            return false;
    }
    // All units were read without meeting a terminator, so the path is refused instead of being
    // cut off.
    return false;
}

uint32_t open(void *transport, const ballotix_open_desc *desc, bx_event_relay relay, void *arg)
{
    auto *t = static_cast<g24_transport *>(transport);
    if (t->kind == G24_LINK_SERIAL) {
        // At most 255 code units and the terminator; UTF-8 takes up to three
        // bytes for each.
        char path[3 * 255 + 1];
        // An empty path converts without error, so it needs its own check. Otherwise it would
        // reach the serial link as a file name.
        if (!utf8Path(desc->wpath, 256, path, sizeof path) || !path[0])
            return BX_T_OPEN_FAILED;
        return g24_open(t, path, relay, arg);
    }
    char path[BX_HID_PATH_LIMIT];
    return g24_open(t, bx_hid_open_path(desc, path), relay, arg);
}

void close(void *t)
{
    g24_close(static_cast<g24_transport *>(t));
}

bool isConnected(void *t)
{
    return g24_is_connected(static_cast<g24_transport *>(t));
}

// The caller's rev is filled in only after the station has answered, so a failed request leaves it
// as it was.
ballotix_status fwRevGet(ballotix_station *s, ballotix_fw_rev *rev)
{
    uint8_t bytes[2] = {};
    const uint32_t rc = g24_get_fw_rev(transportOf(s), bytes);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc);
    rev->kind = 1;
    rev->rev[0] = bytes[0];
    rev->rev[1] = bytes[1];
    return bx_ok();
}

ballotix_status checkFrequency(ballotix_station *s, char first, char second)
{
    return bx_from_transport(g24_check_frequency(transportOf(s), first, second));
}

// Clearing the whole value first leaves it terminated whatever the length: text that would fill it
// is cut to one byte less than its size. A length of 0 gives an empty string that still counts as
// set.
void setValue(ballotix_config_item &item, const char *text, size_t length)
{
    memset(item.value, 0, sizeof item.value);
    memcpy(item.value, text, length < sizeof item.value ? length : sizeof item.value - 1);
    item.state = BALLOTIX_ITEM_SET;
}

bool noFixedRoom(const char room[2])
{
    return room[0] == 'E' && room[1] == 'E';
}

// Each entry of item is the index in items of one setting, or negative when the caller did not ask
// for it. Settings are read one after another. The first failure ends the call with that index in
// the status, and settings read before it stay filled in.
ballotix_status configGet(ballotix_station *s, ballotix_config_item *items, const int item[ITEM_COUNT])
{
    g24_transport *t = transportOf(s);
    if (item[ITEM_ROOMCODE] >= 0) {
        char room[2];
        const uint32_t rc = g24_get_room(t, room);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_ROOMCODE]));
        setValue(items[item[ITEM_ROOMCODE]], room, 2);
    }
    if (item[ITEM_FIXROOM] >= 0) {
        char room[2];
        const uint32_t rc = g24_get_fixed_room(t, room);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_FIXROOM]));
        // The station's EE is handed out as an empty string, the same form writeRooms takes for no
        // fixed room.
        setValue(items[item[ITEM_FIXROOM]], room, noFixedRoom(room) ? 0 : 2);
    }
    if (item[ITEM_WELCOME] >= 0) {
        char text[8];
        const uint32_t rc = g24_get_welcome(t, text);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_WELCOME]));
        // The eight characters carry no terminator, so the length is bounded by the array.
        // Trailing spaces are kept.
        setValue(items[item[ITEM_WELCOME]], text, strnlen(text, sizeof text));
    }
    // The station keeps no LCD lines: line1 and line2 stay unset.
    return bx_ok();
}

// Needs at least one of the two indices to be non-negative, because the fixed one is used when the
// room code is absent. Three cases follow the state check: room code alone, fixed room alone, or
// both together.
ballotix_status writeRooms(ballotix_station *s, const ballotix_config_item *items, const int item[ITEM_COUNT])
{
    g24_transport *t = transportOf(s);
    const int room = item[ITEM_ROOMCODE];
    const int fixed = item[ITEM_FIXROOM];
    // A failed state check belongs to no single item, so it is reported against the room code if
    // that is being set, else against the fixed room.
    const uint64_t stateExtra = static_cast<uint64_t>(room >= 0 ? room : fixed);

    uint8_t state = 0;
    uint32_t rc = g24_get_state(t, &state);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc, stateExtra);
    if (state != G24_STATE_IDLE)
        return bx_fail(BALLOTIX_ERR_STATE_CONFLICT, stateExtra);

    // A room code alone is refused while the station holds a fixed room, and that fixed room is
    // left as it is.
    if (room >= 0 && fixed < 0) {
        char current[2];
        rc = g24_get_fixed_room(t, current);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(room));
        if (!noFixedRoom(current))
            return bx_fail(BALLOTIX_ERR_DATA_CONFLICT, static_cast<uint64_t>(room));
        // Just the first two characters are used. g24_set_room refuses anything outside A to D, so
        // an empty or one-letter value fails there because its terminator is no room letter.
        return bx_from_transport(g24_set_room(t, items[room].value[0], items[room].value[1]),
                                 static_cast<uint64_t>(room));
    }
    if (room < 0) {
        // An empty value removes the fixed room by sending EE, while "BC" sends B and C.
        const char *v = items[fixed].value;
        rc = v[0] == '\0' ? g24_set_fixed_room(t, 'E', 'E') : g24_set_fixed_room(t, v[0], v[1]);
        return bx_from_transport(rc, static_cast<uint64_t>(fixed));
    }
    // Both: a room code can only be chosen once no fixed room holds it.
    if (items[fixed].value[0] != '\0')
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM, static_cast<uint64_t>(fixed));
    // The fixed room goes first. If choosing the room code then fails, the fixed room stays
    // cleared and the error names the room code item.
    rc = g24_set_fixed_room(t, 'E', 'E');
    if (rc != BX_T_DONE)
        return bx_from_transport(rc, static_cast<uint64_t>(fixed));
    return bx_from_transport(g24_set_room(t, items[room].value[0], items[room].value[1]),
                             static_cast<uint64_t>(room));
}

ballotix_status configSet(ballotix_station *s, const ballotix_config_item *items, const int item[ITEM_COUNT])
{
    if (item[ITEM_ROOMCODE] >= 0 || item[ITEM_FIXROOM] >= 0) {
        const ballotix_status st = writeRooms(s, items, item);
        if (!st.code)
            return st;
    }
    if (item[ITEM_WELCOME] >= 0) {
        // g24_set_welcome sends at most eight characters and fills a shorter text with spaces, so
        // an empty value blanks the message.
        const uint32_t rc = g24_set_welcome(transportOf(s), items[item[ITEM_WELCOME]].value);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_WELCOME]));
    }
    return bx_ok();
}

// The instructor remote is set before the state changes, so the parser's filter is ready when
// login starts. A remote with a wrong check byte fails before anything is sent. If the state
// change fails, the instructor stays set.
ballotix_status enterLogin(ballotix_station *s, const uint8_t *remote)
{
    g24_transport *t = transportOf(s);
    uint32_t rc = g24_set_instructor(t, remote);
    if (rc == BX_T_DONE)
        rc = g24_set_state(t, G24_STATE_LOGIN);
    return bx_from_transport(rc);
}

// Runs the steps of enterLogin backwards: the instructor is dropped only once the station is idle.
// If going idle fails, the instructor is kept. The result of clearing it is ignored, since login
// has already ended by then.
ballotix_status exitLogin(ballotix_station *s)
{
    g24_transport *t = transportOf(s);
    const uint32_t rc = g24_set_state(t, G24_STATE_IDLE);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc);
    g24_set_instructor(t, nullptr);
    return bx_ok();
}

ballotix_status enterVoting(ballotix_station *s, uint32_t)
{
    return bx_from_transport(g24_set_state(transportOf(s), G24_STATE_VOTING));
}

// Checks the shape of the arguments before exitVoting sends anything. Answer letters are not
// checked for range here; g24_answer_feedback refuses those outside A to E.
bool validFeedback(const char (*answers)[128], uint32_t answerCount, const uint8_t (*remotes)[4],
                   uint32_t remoteCount)
{
    if (!answers) {
        if (answerCount != 0)
            return false;
    } else {
        if (answerCount > G24_FEEDBACK_ANSWERS)
            return false;
        for (uint32_t k = 0; k < answerCount; ++k) {
            // Each answer must be exactly one character long. The bound keeps the scan inside its
            // 128 bytes.
            if (strnlen(answers[k], sizeof answers[k]) != 1)
                return false;
        }
    }
    if (!remotes)
        return remoteCount == 0 || remoteCount == kAllRemotes;
    // Refuses counts above 0x7FFFFFFF, kAllRemotes among them, before the loop would index the
    // list with them.
    if (static_cast<int32_t>(remoteCount) < 0)
        return false;
    for (uint32_t k = 0; k < remoteCount; ++k) {
        const uint8_t *r = remotes[k];
        // The fourth byte is the XOR of the first three: 12 34 56 needs 70, as 12 ^ 34 ^ 56 = 70
        // in hex.
        if ((r[0] ^ r[1] ^ r[2]) != r[3])
            return false;
    }
    return true;
}

// Shows the remotes which answers were right: for all of them, or for the
// listed ones, sent in groups of five.
uint32_t sendFeedback(g24_transport *t, const char (*answers)[128], uint32_t answerCount,
                      const uint8_t (*remotes)[4], uint32_t remoteCount)
{
    // Has room for four letters, so answerCount must have passed validFeedback first.
    char letters[G24_FEEDBACK_ANSWERS];
    for (uint32_t k = 0; k < answerCount; ++k)
        letters[k] = answers[k][0];
    const bool listed = remoteCount != kAllRemotes;
    // The flag tells the station whether remote lists follow, so this request has to go out before
    // the groups.
    uint32_t rc = g24_answer_feedback(t, letters, answerCount, listed);
    // Twelve remotes go out as groups of 5, 5 and 2. A failed request ends the loop, and the
    // groups already sent are not taken back.
    for (uint32_t sent = 0; listed && rc == BX_T_DONE && sent < remoteCount;) {
        const uint32_t group = std::min<uint32_t>(remoteCount - sent, G24_FEEDBACK_REMOTES);
        rc = g24_feedback_remotes(t, remotes + sent, group);
        sent += group;
    }
    return rc;
}

// Sends the feedback first and changes the state afterwards. If feedback fails, the state request
// is not sent. With no answers or no remotes the feedback is skipped and only the state changes.
ballotix_status exitVoting(ballotix_station *s, uint32_t saved, const char (*answers)[128],
                           uint32_t answerCount, const uint8_t (*remotes)[4], uint32_t remoteCount)
{
    if (!validFeedback(answers, answerCount, remotes, remoteCount))
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
    g24_transport *t = transportOf(s);
    if (answerCount > 0 && remoteCount != 0) {
        const uint32_t rc = sendFeedback(t, answers, answerCount, remotes, remoteCount);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc);
    }
    // Returns to login only if that was the saved state; any other saved value leads to idle.
    return bx_from_transport(
        g24_set_state(t, saved == BALLOTIX_STATE_LOGIN ? G24_STATE_LOGIN : G24_STATE_IDLE));
}

// The library refuses quizzing on this model before it gets here.
ballotix_status enterQuizzing(ballotix_station *, uint32_t, uint32_t, uint32_t)
{
    return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
}

ballotix_status exitQuizzing(ballotix_station *, uint32_t)
{
    return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
}

} // namespace

// Entries are matched by position, so their order must follow the members of station_ops. The two
// tables differ only in the create function; later calls choose the link by the transport's kind.
const station_ops g24_serial_station_ops = {
    createSerial, destroy,    open,      close,       isConnected, fwRevGet,      checkFrequency, configGet,
    configSet,    enterLogin, exitLogin, enterVoting, exitVoting,  enterQuizzing, exitQuizzing,
};

const station_ops g24_hid_station_ops = {
    createHid, destroy,    open,      close,       isConnected, fwRevGet,      checkFrequency, configGet,
    configSet, enterLogin, exitLogin, enterVoting, exitVoting,  enterQuizzing, exitQuizzing,
};
