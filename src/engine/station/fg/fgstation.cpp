// What the library's operations do on the first-generation station.
#include "engine/station/fg/fgtransport.h"
#include "engine/station/stationinternal.h"
#include "engine/station/transportcodes.h"

#include <cstring>

namespace {

// Station vote modes.
enum : uint8_t {
    // These numbers go out unchanged as the third byte of the vote mode request built by
    // fg_vote_mode, so they belong to the station's protocol and can't be renumbered.
    kModeMultipleChoice = 102,
    kModeNumeric = 103,
    kModeAlphanumeric = 104,
    kModeQuiz1 = 105,
    kModeQuiz2 = 106,
};
// fg_check_frequency refuses anything outside 1 to 30 seconds, so this has to stay in that range.
constexpr uint8_t kCheckSeconds = 5;

// The cast holds because create() is what fills the slot in fg_station_ops, and it returns an
// fg_transport.
fg_transport *transportOf(ballotix_station *s)
{
    return static_cast<fg_transport *>(s->transport);
}

void *create()
{
    return fg_create();
}

void destroy(void *t)
{
    fg_destroy(static_cast<fg_transport *>(t));
}

uint32_t open(void *t, const ballotix_open_desc *desc, bx_event_relay relay, void *arg)
{
    char path[BX_HID_PATH_LIMIT];
    return fg_open(static_cast<fg_transport *>(t), bx_hid_open_path(desc, path), relay, arg);
}

void close(void *t)
{
    fg_close(static_cast<fg_transport *>(t));
}

bool isConnected(void *t)
{
    return fg_is_connected(static_cast<fg_transport *>(t));
}

ballotix_status fwRevGet(ballotix_station *s, ballotix_fw_rev *rev)
{
    fg_status status{};
    const uint32_t rc = fg_get_status(transportOf(s), &status);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc);
    // Kind 0 goes with the four raw revision bytes of the status reply; they are copied as they
    // are, not turned into text.
    rev->kind = 0;
    memcpy(rev->rev, status.rev, 4);
    return bx_ok();
}

ballotix_status checkFrequency(ballotix_station *s, char first, char second)
{
    return bx_from_transport(fg_check_frequency(transportOf(s), first, second, kCheckSeconds));
}

// Stores at most one byte less than the value's size. Since the value is zeroed first, the text
// always ends in a NUL, even when `text` has none, as with the two room letters. A length of 0
// gives an empty value that still counts as set.
void setValue(ballotix_config_item &item, const char *text, size_t length)
{
    memset(item.value, 0, sizeof item.value);
    memcpy(item.value, text, length < sizeof item.value ? length : sizeof item.value - 1);
    item.state = BALLOTIX_ITEM_SET;
}

// An index below zero means the caller did not ask for this item. A text that was never written
// leaves the item as it came, state included, so the caller can tell "unknown" from "empty".
void fromCache(ballotix_config_item *items, int index, const char *text, bool written)
{
    if (index < 0 || !written)
        return;
    setValue(items[index], text, strlen(text));
}

// The room items are read from the station; the welcome text and LCD lines come from the copies
// configSet keeps in `s`. On a failed request the index of the item concerned goes back with the
// error, and items filled before it keep their values.
ballotix_status configGet(ballotix_station *s, ballotix_config_item *items, const int item[ITEM_COUNT])
{
    fg_transport *t = transportOf(s);
    if (item[ITEM_ROOMCODE] >= 0) {
        fg_status status{};
        const uint32_t rc = fg_get_status(t, &status);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_ROOMCODE]));
        setValue(items[item[ITEM_ROOMCODE]], status.room, 2);
    }
    if (item[ITEM_FIXROOM] >= 0) {
        char room[2];
        bool set = false;
        const uint32_t rc = fg_get_fixed_room(t, room, &set);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_FIXROOM]));
        // No fixed room is reported as a set but empty value, the same form writeRooms takes to
        // clear it.
        setValue(items[item[ITEM_FIXROOM]], room, set ? 2 : 0);
    }
    fromCache(items, item[ITEM_WELCOME], s->welcome, s->welcome_written);
    fromCache(items, item[ITEM_LINE1], s->line1, s->line1_written);
    fromCache(items, item[ITEM_LINE2], s->line2, s->line2_written);
    return bx_ok();
}

// Needs at least one of the two room items. A room code alone is refused while a fixed room is
// set, a fixed room alone also becomes the current room, and both together are accepted only when
// the fixed room is empty, meaning "clear it, then choose this room".
ballotix_status writeRooms(ballotix_station *s, const ballotix_config_item *items, const int item[ITEM_COUNT])
{
    fg_transport *t = transportOf(s);
    const int room = item[ITEM_ROOMCODE];
    const int fixed = item[ITEM_FIXROOM];
    // Errors that concern the station and not one item are reported against the room code if it
    // was given, else against the fixed room.
    const uint64_t stateExtra = static_cast<uint64_t>(room >= 0 ? room : fixed);

    fg_status status{};
    uint32_t rc = fg_get_status(t, &status);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc, stateExtra);
    // Checked before any write, so a busy station keeps its rooms as they are.
    if (status.busy)
        return bx_fail(BALLOTIX_ERR_STATE_CONFLICT, stateExtra);

    if (room >= 0 && fixed < 0) {
        char current[2];
        bool set = false;
        rc = fg_get_fixed_room(t, current, &set);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(room));
        if (set)
            return bx_fail(BALLOTIX_ERR_DATA_CONFLICT, static_cast<uint64_t>(room));
        return bx_from_transport(fg_set_room(t, items[room].value[0], items[room].value[1]),
                                 static_cast<uint64_t>(room));
    }
    if (room < 0) {
        // An empty value clears the fixed room and leaves the current room code alone. With "BC"
        // the fixed room is stored first and the room code follows only if that worked.
        const char *v = items[fixed].value;
        if (v[0] == '\0')
            return bx_from_transport(fg_set_fixed_room(t, 0, 0), static_cast<uint64_t>(fixed));
        rc = fg_set_fixed_room(t, v[0], v[1]);
        if (rc == BX_T_DONE)
            rc = fg_set_room(t, v[0], v[1]);
        return bx_from_transport(rc, static_cast<uint64_t>(fixed));
    }
    // Both: a room code can only be chosen once no fixed room holds it.
    if (items[fixed].value[0] != '\0')
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM, static_cast<uint64_t>(fixed));
    // The order matters: the fixed room has to be gone before the room code is sent.
    rc = fg_set_fixed_room(t, 0, 0);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc, static_cast<uint64_t>(fixed));
    return bx_from_transport(fg_set_room(t, items[room].value[0], items[room].value[1]),
                             static_cast<uint64_t>(room));
}

ballotix_status configSet(ballotix_station *s, const ballotix_config_item *items, const int item[ITEM_COUNT])
{
    fg_transport *t = transportOf(s);
    if (item[ITEM_ROOMCODE] >= 0 || item[ITEM_FIXROOM] >= 0) {
        const ballotix_status st = writeRooms(s, items, item);
        // A status code of zero is the failure case here, so no text is sent after a room error.
        if (!st.code)
            return st;
    }
    if (item[ITEM_WELCOME] >= 0) {
        // The remotes show upper-case letters, digits and a few signs only.
        char text[9] = {};
        const char *v = items[item[ITEM_WELCOME]].value;
        const size_t length = strnlen(v, 8);
        // Characters outside the display set become spaces, so "Hi!" is sent as "H" and two
        // spaces. strnlen stops before the NUL, which matters because strchr would find the set's
        // own terminator.
        for (size_t k = 0; k < length; ++k)
            text[k] = strchr(ballotix_display_chars, v[k]) ? v[k] : ' ';
        const uint32_t rc = fg_set_welcome(t, text);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(item[ITEM_WELCOME]));
        // The copy takes the cleaned text, and only after the station accepted it, so configGet
        // returns what was really sent.
        memcpy(s->welcome, text, sizeof s->welcome);
        s->welcome_written = true;
    }
    for (int line = 1; line <= 2; ++line) {
        const int index = item[line == 1 ? ITEM_LINE1 : ITEM_LINE2];
        if (index < 0)
            continue;
        char text[17] = {};
        memcpy(text, items[index].value, strnlen(items[index].value, 16));
        const uint32_t rc = fg_lcd_line(t, line, text);
        if (rc != BX_T_DONE)
            return bx_from_transport(rc, static_cast<uint64_t>(index));
        // Sixteen characters at most plus the NUL; a longer value is cut. The copy changes only
        // once the line has been sent.
        memcpy(line == 1 ? s->line1 : s->line2, text, sizeof text);
        (line == 1 ? s->line1_written : s->line2_written) = true;
    }
    return bx_ok();
}

// The instructor remote is registered before login starts, so its keys are already told apart from
// votes when login begins. Login is not tried if the remote was refused.
ballotix_status enterLogin(ballotix_station *s, const uint8_t *remote)
{
    fg_transport *t = transportOf(s);
    uint32_t rc = fg_set_instructor(t, remote);
    if (rc == BX_T_DONE)
        rc = fg_enter_login(t);
    return bx_from_transport(rc);
}

ballotix_status exitLogin(ballotix_station *s)
{
    fg_transport *t = transportOf(s);
    // The stop command ends login as well as a vote. The instructor is cleared only after it
    // succeeds, so a failed exit keeps the remote in force.
    const uint32_t rc = fg_stop_vote(t);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc);
    fg_set_instructor(t, nullptr);
    return bx_ok();
}

ballotix_status enterVoting(ballotix_station *s, uint32_t mode)
{
    static const uint8_t modes[] = {kModeMultipleChoice, kModeNumeric, kModeAlphanumeric};
    fg_transport *t = transportOf(s);
    // `mode` indexes the table above, so it must be 0, 1 or 2. The mode has to be set before the
    // vote starts.
    uint32_t rc = fg_vote_mode(t, modes[mode], 0, 0);
    if (rc == BX_T_DONE)
        rc = fg_start_vote(t);
    return bx_from_transport(rc);
}

// Shared end of voting and quizzing. If the stop fails nothing else is sent, so the mode stays as
// it was.
ballotix_status stopAndRestore(ballotix_station *s, uint32_t saved)
{
    fg_transport *t = transportOf(s);
    uint32_t rc = fg_stop_vote(t);
    if (rc != BX_T_DONE)
        return bx_from_transport(rc);
    // The result is not looked at: what the caller gets is the outcome of the stop or, when
    // `saved` is login, of entering login again.
    fg_vote_mode(t, kModeMultipleChoice, 0, 0);
    // Stopping the vote left login too.
    if (saved == BALLOTIX_STATE_LOGIN)
        rc = fg_enter_login(t);
    return bx_from_transport(rc);
}

// Only the saved state matters here; the unnamed arguments are there because station_ops asks for
// this signature.
ballotix_status exitVoting(ballotix_station *s, uint32_t saved, const char (*)[128], uint32_t,
                           const uint8_t (*)[4], uint32_t)
{
    return stopAndRestore(s, saved);
}

ballotix_status enterQuizzing(ballotix_station *s, uint32_t kind, uint32_t quiz, uint32_t questions)
{
    fg_transport *t = transportOf(s);
    const uint8_t mode = kind == 1 ? kModeQuiz1 : kModeQuiz2;
    // Questions go before the quiz number, the reverse of this function's own parameters. Each
    // travels as one byte, so both must be 255 or less.
    uint32_t rc = fg_vote_mode(t, mode, static_cast<uint8_t>(questions), static_cast<uint8_t>(quiz));
    if (rc == BX_T_DONE)
        rc = fg_start_vote(t);
    return bx_from_transport(rc);
}

ballotix_status exitQuizzing(ballotix_station *s, uint32_t saved)
{
    return stopAndRestore(s, saved);
}

} // namespace

// The entries are matched to station_ops by position, so they must keep that struct's order. The
// functions have internal linkage and are reached from elsewhere through this table.
const station_ops fg_station_ops = {
    create,    destroy,    open,      close,       isConnected, fwRevGet,      checkFrequency, configGet,
    configSet, enterLogin, exitLogin, enterVoting, exitVoting,  enterQuizzing, exitQuizzing,
};
