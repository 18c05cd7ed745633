/*
 * Implements the public station calls over a table of station types, each with its own enumerator
 * and transport operations. Opening takes a named lock derived from the device path, then builds
 * the handle and its transport; closing undoes this in an order that keeps the device reserved
 * until the transport is gone. Most calls on an open handle pass through inFrame, which serialises
 * them and refuses when the station is not connected. A state change is first carried out by the
 * station and recorded only if it succeeded. Voting and quizzing remember the state they were
 * entered from and go back to it.
 */
#include "engine/station/ballotixstation.h"
#include "engine/station/hidbackend.h"
#include "engine/station/scopedlock.h"
#include "engine/station/serialbackend.h"
#include "engine/station/stationinternal.h"
#include "engine/station/transportcodes.h"
#include "platform/station_namedlock.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Indexed by the ITEM_ constants, so the order must match theirs. ballotix_config_set also relies
// on the two line items coming last.
const char *const kItemNames[ITEM_COUNT] = {"roomcode", "fixroom", "welcome", "line1", "line2"};
constexpr size_t kNameSize = sizeof(ballotix_config_item::name);
constexpr size_t kValueSize = sizeof(ballotix_config_item::value);
constexpr size_t kHidPathLimit = BX_HID_PATH_LIMIT;

// A node of the type, appended by the caller once its path is in place.
ballotix_station_desc *newNode(uint32_t typeCode)
{
    // The braces zero the node, so its next pointer is null and its paths are empty until filled
    // in.
    auto *node = new (std::nothrow) ballotix_station_desc{};
    if (!node)
        return nullptr;
    node->version = 1;
    node->type = typeCode;
    // The type is repeated in the embedded open description, so that part can be passed to
    // ballotix_station_open as it is.
    node->open.version = 1;
    node->open.type = typeCode;
    return node;
}

void append(ballotix_station_desc ***tail, ballotix_station_desc *node)
{
    **tail = node;
    *tail = &node->next;
}

void enumerateHid(const station_type *type, uint32_t typeCode, ballotix_station_desc ***tail)
{
    const ballotix_hid_backend *hid = ballotix_hid_backend_get();
    hid_device_info *list = hid->enumerate(type->vendor, type->product);
    for (hid_device_info *info = list; info; info = info->next) {
        // A device without a path could not be opened later, so it is left out. A node that cannot
        // be allocated is skipped as well, and the rest are still listed.
        if (!info->path)
            continue;
        ballotix_station_desc *node = newNode(typeCode);
        if (!node)
            continue;
        strncpy(node->open.path, info->path, kHidPathLimit - 1);
        // strncpy writes no terminator when the path fills the space, so the last byte is set by
        // hand.
        node->open.path[kHidPathLimit - 1] = '\0';
        append(tail, node);
    }
    // The nodes hold copies of the paths, so the backend's list can go.
    hid->free_enumeration(list);
}

// A UTF-8 path as the serial type's UTF-16 path; false when it is not
// UTF-8 or does not fit 255 code units.
bool utf16Path(const char *path, uint16_t out[256])
{
    const auto *p = reinterpret_cast<const uint8_t *>(path);
    size_t n = 0;
    while (*p) {
        uint32_t c;
        int more;
        // The lead byte tells how many continuation bytes follow, and each of those adds six bits.
        // C3 A9 starts with c = 3 and one byte to come, then gives 3 << 6 | 0x29 = 0xE9.
        if (*p < 0x80) {
            c = *p;
            more = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            more = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            more = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07;
            more = 3;
        } else {
            return false;
        }
        ++p;
        for (int k = 0; k < more; ++k, ++p) {
            // This also catches a string that ends inside a sequence: its terminator is not a
            // continuation byte, so the loop never steps past it.
            if ((*p & 0xC0) != 0x80)
                return false;
            c = c << 6 | (*p & 0x3F);
        }
        // Four-byte sequences can encode values above the Unicode range, and the surrogate values
        // are reserved for the pairs built below.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        const size_t units = c >= 0x10000 ? 2 : 1;
        // Keeps the last of the 256 elements for the terminator. On failure the output may be
        // partly written, so the caller must discard it.
        if (n + units > 255)
            return false;
        // Code points from 0x10000 up need a surrogate pair. For 0x1F600 the remainder is 0xF600;
        // its upper part 0x3D gives 0xD83D and its lower ten bits 0x200 give 0xDE00.
        if (units == 2) {
            out[n++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<uint16_t>(c);
        }
    }
    out[n] = 0;
    return true;
}

// The ttys of the stations' serial interface, found by vendor and product.
void enumerateSerial(const station_type *type, uint32_t typeCode, ballotix_station_desc ***tail)
{
    const ballotix_serial_backend *serial = ballotix_serial_backend_get();
    bx_serial_device *list = serial->enumerate(type->vendor, type->product);
    for (bx_serial_device *dev = list; dev; dev = dev->next) {
        if (!dev->path)
            continue;
        ballotix_station_desc *node = newNode(typeCode);
        if (!node)
            continue;
        if (!utf16Path(dev->path, node->open.wpath)) {
            // The node is not in the list yet, so deleting it leaves nothing dangling.
            delete node;
            continue;
        }
        append(tail, node);
    }
    serial->free_enumeration(list);
}

// In the order of enumeration: a caller taking the first node prefers a
// first-generation station, then a serial 2.4 GHz one.
const station_type kTypes[BALLOTIX_DEVICE_TYPE_COUNT] = {
    {"ballotix_2", BALLOTIX_USB_VENDOR, BALLOTIX_USB_PRODUCT_FIRSTGEN, true, BALLOTIX_VOTE_ALPHANUMERIC, true,
     enumerateHid, &fg_station_ops},
    {"ballotix_24ghz_ser", BALLOTIX_USB_VENDOR, BALLOTIX_USB_PRODUCT_24GHZ_SER, false,
     BALLOTIX_VOTE_MULTIPLE_CHOICE, false, enumerateSerial, &g24_serial_station_ops},
    {"ballotix_24ghz_hid", BALLOTIX_USB_VENDOR, BALLOTIX_USB_PRODUCT_24GHZ_HID, false,
     BALLOTIX_VOTE_MULTIPLE_CHOICE, false, enumerateHid, &g24_hid_station_ops},
};

uint64_t fnv1a64(const uint8_t *bytes, size_t length)
{
    // FNV-1a with 64 bits: each byte is mixed in before the multiplication, which wraps modulo
    // 2^64. Exchanging the two steps would give other hashes, and so other lock names.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void lockName(const ballotix_open_desc &desc, const station_type &type, char out[100])
{
    // Hashing gives a name of bounded length without the slashes of a path. The exact spelling
    // counts: handles exclude each other only when they are opened with the same path string.
    uint64_t hash;
    if (desc.type == BALLOTIX_DEVICE_24GHZ_SER) {
        uint8_t bytes[512];
        size_t n = 0;
        for (size_t i = 0; i < 256 && desc.wpath[i] != 0; ++i) {
            // Each unit goes in low byte first, whatever the machine's byte order. The buffer
            // holds all 256 units at two bytes each, even if the path has no terminator.
            bytes[n++] = static_cast<uint8_t>(desc.wpath[i] & 0xFF);
            bytes[n++] = static_cast<uint8_t>(desc.wpath[i] >> 8);
        }
        hash = fnv1a64(bytes, n);
    } else {
        hash = fnv1a64(reinterpret_cast<const uint8_t *>(desc.path), strnlen(desc.path, sizeof desc.path));
    }
    // The hash is printed as two zero-padded halves of eight digits, upper half first, so the
    // suffix is always 16 digits long.
    snprintf(out, 100, "%s_%08X%08X", type.lock_name, static_cast<unsigned>(hash >> 32),
             static_cast<unsigned>(hash & 0xFFFFFFFFu));
}

void relay(void *arg, const BallotixEventData *event)
{
    // Handed to the transport as its event sink; it adds the handle and the user pointer to each
    // event. Without a callback, events are dropped.
    auto *s = static_cast<ballotix_station *>(arg);
    if (s->callback)
        s->callback(s->user, s, event);
}

// Runs `body` under the handle's lock once the station is known to be
// connected.
template <typename Body> ballotix_status inFrame(ballotix_station *s, Body body)
{
    if (!s)
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
    // The mutex is recursive, so the thread that holds it may call into the same handle again. As
    // the connection is tested first, a lost station gives BALLOTIX_ERR_IO even when the body
    // would have refused the arguments. The body has to return normally for the unlock to be
    // reached.
    pthread_mutex_lock(&s->mutex);
    ballotix_status st;
    if (!s->kind->ops->is_connected(s->transport))
        st = bx_fail(BALLOTIX_ERR_IO);
    else
        st = body();
    pthread_mutex_unlock(&s->mutex);
    return st;
}

// First duplicate pair: the index of its second item, or -1.
int64_t firstDuplicate(const ballotix_config_item *items, size_t count)
{
    // Pairs are ordered by their first item: for the names a, b, b, a the result is 3, not 2,
    // because the pair starting at index 0 is found first.
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if (strncmp(items[i].name, items[j].name, kNameSize) == 0)
                return static_cast<int64_t>(j);
        }
    }
    return -1;
}

void firstOfEachName(const ballotix_config_item *items, size_t count, int item[ITEM_COUNT])
{
    // Fills item[k] with the caller's index of each known name, or -1 where it is absent. Items
    // named line1 and welcome, in that order, give 0 for line1, 1 for welcome and -1 for the rest.
    // Unknown names are passed over without an error.
    for (int k = 0; k < ITEM_COUNT; ++k)
        item[k] = -1;
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < ITEM_COUNT; ++k) {
            if (item[k] < 0 && strncmp(items[i].name, kItemNames[k], kNameSize) == 0)
                item[k] = static_cast<int>(i);
        }
    }
}

bool roomLetters(const char *v, size_t length)
{
    return length == 2 && v[0] >= 'A' && v[0] <= 'D' && v[1] >= 'A' && v[1] <= 'D';
}

// Validation before anything is written. A value without its terminator is
// refused rather than read past.
bool validItem(int which, const ballotix_config_item &it)
{
    if (it.state != BALLOTIX_ITEM_SET)
        return false;
    const size_t length = strnlen(it.value, kValueSize);
    // strnlen reaches the full size only when the array holds no terminator.
    if (length == kValueSize)
        return false;
    switch (which) {
    case ITEM_ROOMCODE:
        return roomLetters(it.value, length);
    case ITEM_FIXROOM:
        // Unlike the room code, this item may be empty.
        return length == 0 || roomLetters(it.value, length);
    case ITEM_WELCOME:
        return length <= 8;
    // Both line items end up here and share the limit of 16 characters.
    default:
        return length <= 16;
    }
}

bool validRemote(const uint8_t *remote)
{
    // The fourth byte must be the XOR of the first three: 12 34 56 needs 70, since 12 ^ 34 is 26
    // and 26 ^ 56 is 70, all in hexadecimal. Four bytes must be readable.
    return (remote[0] ^ remote[1] ^ remote[2]) == remote[3];
}

} // namespace

const char *bx_hid_open_path(const ballotix_open_desc *desc, char (&out)[BX_HID_PATH_LIMIT])
{
    // Copying guarantees a terminator even if the description's path has none. An empty path gives
    // null, which the HID link takes as the first device with the matching IDs.
    strncpy(out, desc->path, sizeof out - 1);
    out[sizeof out - 1] = '\0';
    return out[0] ? out : nullptr;
}

ballotix_status bx_ok()
{
    // The first field is 1 for success and 0 for failure; the state calls below test it before
    // they record a change.
    return {1, BALLOTIX_ERR_NONE, 0};
}

ballotix_status bx_fail(uint32_t err, uint64_t extra)
{
    return {0, err, extra};
}

ballotix_status bx_from_transport(uint32_t code, uint64_t extra)
{
    // The extra value is kept only with an error; success carries 0.
    return code == BX_T_DONE ? bx_ok() : bx_fail(ballotix_map_transport_error(code), extra);
}

const char *ballotix_err_name(uint32_t err)
{
    // Indexed by the error value, so the order must follow the BALLOTIX_ERR_ constants. A value
    // past the end gets the unknown name.
    static const char *const names[] = {
        "BALLOTIX_ERR_NONE",
        "BALLOTIX_ERR_INVALID_PARAM",
        "BALLOTIX_ERR_INVALID_VALUE",
        "BALLOTIX_ERR_INVALID_STATE_CHANGE",
        "BALLOTIX_ERR_TIMEOUT",
        "BALLOTIX_ERR_DEVICE_NOT_FOUND",
        "BALLOTIX_ERR_IO",
        "BALLOTIX_ERR_CMD_NAK",
        "BALLOTIX_ERR_STATE_CONFLICT",
        "BALLOTIX_ERR_DATA_CONFLICT",
        "BALLOTIX_ERR_DATA_ALLOC",
        "BALLOTIX_ERR_DEVICE_IN_USE",
    };
    return err < sizeof names / sizeof names[0] ? names[err] : "BALLOTIX_ERR_UNKNOWN";
}

uint32_t ballotix_map_transport_error(uint32_t code)
{
    switch (code) {
    case BX_T_DONE:
        return BALLOTIX_ERR_NONE;
    case BX_T_TIMEOUT:
        return BALLOTIX_ERR_TIMEOUT;
    case BX_T_BAD_ARG:
        return BALLOTIX_ERR_INVALID_PARAM;
    case BX_T_BUSY:
        return BALLOTIX_ERR_DATA_ALLOC;
    case BX_T_OPEN_FAILED:
        return BALLOTIX_ERR_DEVICE_NOT_FOUND;
    case BX_T_NAK:
        return BALLOTIX_ERR_CMD_NAK;
    case BX_T_NOT_IDLE:
        return BALLOTIX_ERR_STATE_CONFLICT;
    case BX_T_FIXED_ROOM:
        return BALLOTIX_ERR_DATA_CONFLICT;
    case BX_T_IN_USE:
        return BALLOTIX_ERR_DEVICE_IN_USE;
    default: // wrong kind, not open, link lost and anything unknown
        return BALLOTIX_ERR_IO;
    }
}

ballotix_station_desc *ballotix_station_enumerate()
{
    ballotix_station_desc *head = nullptr;
    ballotix_station_desc **tail = &head;
    for (uint32_t t = 0; t < BALLOTIX_DEVICE_TYPE_COUNT; ++t) {
        // The index is stored in every node as its type code, and ballotix_station_open uses it to
        // index the same table, so the rows must follow the BALLOTIX_DEVICE_ constants.
        if (kTypes[t].enumerate && kTypes[t].ops)
            kTypes[t].enumerate(&kTypes[t], t, &tail);
    }
    return head;
}

void ballotix_station_free_enumeration(ballotix_station_desc *list)
{
    while (list) {
        // Read before the delete, since the node is gone afterwards.
        ballotix_station_desc *next = list->next;
        delete list;
        list = next;
    }
}

ballotix_status ballotix_station_open(const ballotix_open_desc *desc, ballotix_event_callback callback,
                                      void *user, ballotix_station **out)
{
    // Cleared before any check, so the caller finds null after every failure.
    if (out)
        *out = nullptr;
    if (!desc || !out || desc->type >= BALLOTIX_DEVICE_TYPE_COUNT)
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
    const station_type &type = kTypes[desc->type];
    if (!type.ops)
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);

    char name[100];
    lockName(*desc, type, name);
    bx_named_lock *named = bx_named_lock_open(name);
    if (!named)
        return bx_fail(BALLOTIX_ERR_DEVICE_IN_USE);
    // Taken before the transport is touched, so a second opener is turned away without disturbing
    // a station in use.
    if (!bx_named_lock_try_acquire(named)) {
        bx_named_lock_close(named);
        return bx_fail(BALLOTIX_ERR_DEVICE_IN_USE);
    }

    auto *s = new (std::nothrow) ballotix_station{};
    if (!s) {
        bx_named_lock_close(named);
        return bx_fail(BALLOTIX_ERR_DATA_ALLOC);
    }
    // The handle is filled in completely before the transport opens, because relay receives it
    // there and may be called with it from then on.
    s->named_lock = named;
    bx_recursive_mutex_init(&s->mutex);
    s->kind = &type;
    s->type = desc->type;
    s->state = BALLOTIX_STATE_IDLE;
    s->saved_state = BALLOTIX_STATE_IDLE;
    s->callback = callback;
    s->user = user;

    // Stays in place if the transport cannot be created, and BX_T_BUSY maps to
    // BALLOTIX_ERR_DATA_ALLOC, so the caller sees an allocation failure.
    uint32_t rc = BX_T_BUSY;
    s->transport = type.ops->create();
    if (s->transport)
        rc = type.ops->open(s->transport, desc, relay, s);
    // Everything built so far is undone here. The transport is destroyed without a close, since it
    // never opened.
    if (rc != BX_T_DONE) {
        if (s->transport)
            type.ops->destroy(s->transport);
        bx_named_lock_close(named);
        pthread_mutex_destroy(&s->mutex);
        delete s;
        return bx_from_transport(rc);
    }
    *out = s;
    return bx_ok();
}

ballotix_status ballotix_station_close(ballotix_station *s)
{
    if (!s)
        return bx_ok();
    bx_named_lock *named = s->named_lock;
    s->named_lock = nullptr;
    // The transport goes first and the named lock after it, so nobody else can open the device
    // while this handle still uses it. The handle's mutex is not taken, so no other call on the
    // handle may be running or follow.
    s->kind->ops->close(s->transport);
    s->kind->ops->destroy(s->transport);
    bx_named_lock_close(named);
    pthread_mutex_destroy(&s->mutex);
    delete s;
    return bx_ok();
}

bool ballotix_station_is_connected(ballotix_station *s)
{
    // The empty body leaves just the null and connection tests of inFrame, so a null handle reads
    // as not connected.
    return inFrame(s, [] { return bx_ok(); }).code == 1;
}

ballotix_status ballotix_station_fw_rev_get(ballotix_station *s, ballotix_fw_rev *rev)
{
    if (!rev)
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
    // Cleared first, so the caller finds zeros if the station is not connected.
    memset(rev, 0, sizeof *rev);
    return inFrame(s, [&] { return s->kind->ops->fw_rev_get(s, rev); });
}

ballotix_status ballotix_station_check_frequency(ballotix_station *s, uint16_t pair)
{
    return inFrame(s, [&] {
        // The low byte is the first letter and the high byte the second: 0x4241 is passed on as
        // 'A' and 'B'.
        return s->kind->ops->check_frequency(s, static_cast<char>(pair & 0xFF), static_cast<char>(pair >> 8));
    });
}

ballotix_status ballotix_config_get(ballotix_station *s, ballotix_config_item *items, int32_t count)
{
    if (count > 0 && !items)
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
    // Done before anything can fail, so no stale state from the caller survives an error. A
    // negative count skips this loop and is treated as no items below.
    for (int32_t i = 0; i < count; ++i)
        items[i].state = 0;
    return inFrame(s, [&] {
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        const int64_t dup = firstDuplicate(items, n);
        // The extra value tells the caller which item repeats an earlier name.
        if (dup >= 0)
            return bx_fail(BALLOTIX_ERR_INVALID_PARAM, static_cast<uint64_t>(dup));
        int item[ITEM_COUNT];
        firstOfEachName(items, n, item);
        return s->kind->ops->config_get(s, items, item);
    });
}

ballotix_status ballotix_config_set(ballotix_station *s, const ballotix_config_item *items, uint32_t count)
{
    if (count > 0 && !items)
        return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
    return inFrame(s, [&] {
        const int64_t dup = firstDuplicate(items, count);
        if (dup >= 0)
            return bx_fail(BALLOTIX_ERR_INVALID_PARAM, static_cast<uint64_t>(dup));
        int item[ITEM_COUNT];
        firstOfEachName(items, count, item);
        // A station without LCD lines has only the items before ITEM_LINE1 checked, so its line
        // texts reach config_set unvalidated.
        const int validated = s->kind->has_lcd_lines ? ITEM_COUNT : ITEM_LINE1;
        // All checks finish before config_set runs, so one bad item means that nothing is written.
        // The error carries the item's index in the caller's array, not its ITEM_ number.
        for (int k = 0; k < validated; ++k) {
            if (item[k] >= 0 && !validItem(k, items[item[k]]))
                return bx_fail(BALLOTIX_ERR_INVALID_PARAM, static_cast<uint64_t>(item[k]));
        }
        return s->kind->ops->config_set(s, items, item);
    });
}

ballotix_status ballotix_state_enter_login(ballotix_station *s, const uint8_t *remote)
{
    return inFrame(s, [&] {
        // The remote is optional; null skips the check and is passed on as it is.
        if (remote && !validRemote(remote))
            return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
        if (s->state != BALLOTIX_STATE_IDLE)
            return bx_fail(BALLOTIX_ERR_STATE_CONFLICT);
        const ballotix_status st = s->kind->ops->enter_login(s, remote);
        // After a failure the recorded state stays idle, so the call can be tried again.
        if (st.code)
            s->state = BALLOTIX_STATE_LOGIN;
        return st;
    });
}

ballotix_status ballotix_state_exit_login(ballotix_station *s)
{
    return inFrame(s, [&] {
        // Leaving login when already idle succeeds without a word to the station, whereas the
        // exits from voting and quizzing refuse a wrong state.
        if (s->state == BALLOTIX_STATE_IDLE)
            return bx_ok();
        if (s->state != BALLOTIX_STATE_LOGIN)
            return bx_fail(BALLOTIX_ERR_STATE_CONFLICT);
        const ballotix_status st = s->kind->ops->exit_login(s);
        if (st.code)
            s->state = BALLOTIX_STATE_IDLE;
        return st;
    });
}

ballotix_status ballotix_state_enter_voting(ballotix_station *s, uint32_t mode)
{
    return inFrame(s, [&] {
        // Modes are compared as numbers, so a type accepts every mode up to its maximum.
        if (mode > s->kind->max_vote_mode)
            return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
        if (s->state != BALLOTIX_STATE_IDLE && s->state != BALLOTIX_STATE_LOGIN)
            return bx_fail(BALLOTIX_ERR_STATE_CONFLICT);
        const ballotix_status st = s->kind->ops->enter_voting(s, mode);
        if (st.code) {
            // Saved before it is overwritten, and only on success. Voting entered from login
            // therefore returns to login, and voting entered from idle returns to idle.
            s->saved_state = s->state;
            s->state = BALLOTIX_STATE_VOTING;
        }
        return st;
    });
}

ballotix_status ballotix_state_exit_voting(ballotix_station *s, const char (*answers)[128],
                                           uint32_t answer_count, const uint8_t (*remotes)[4],
                                           uint32_t remote_count)
{
    return inFrame(s, [&] {
        if (s->state != BALLOTIX_STATE_VOTING)
            return bx_fail(BALLOTIX_ERR_STATE_CONFLICT);
        // The operation is told the state to return to, so that the station and the recorded state
        // can end up the same.
        const ballotix_status st =
            s->kind->ops->exit_voting(s, s->saved_state, answers, answer_count, remotes, remote_count);
        if (st.code)
            s->state = s->saved_state;
        return st;
    });
}

ballotix_status ballotix_state_enter_quizzing(ballotix_station *s, uint32_t kind, uint32_t quiz,
                                              uint32_t questions)
{
    return inFrame(s, [&] {
        // The quiz number has to fit one byte, 0 to 255, and the number of questions runs from 1
        // to 99. A type without quizzing gets the same error as a bad argument.
        if (!s->kind->has_quizzing || (kind != 1 && kind != 2) || quiz > 255 || questions < 1 ||
            questions > 99)
            return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
        if (s->state != BALLOTIX_STATE_IDLE && s->state != BALLOTIX_STATE_LOGIN)
            return bx_fail(BALLOTIX_ERR_STATE_CONFLICT);
        const ballotix_status st = s->kind->ops->enter_quizzing(s, kind, quiz, questions);
        if (st.code) {
            s->saved_state = s->state;
            s->state = BALLOTIX_STATE_QUIZZING;
        }
        return st;
    });
}

ballotix_status ballotix_state_exit_quizzing(ballotix_station *s)
{
    return inFrame(s, [&] {
        // Tested before the state, so such a type gives BALLOTIX_ERR_INVALID_PARAM here and not a
        // state conflict.
        if (!s->kind->has_quizzing)
            return bx_fail(BALLOTIX_ERR_INVALID_PARAM);
        if (s->state != BALLOTIX_STATE_QUIZZING)
            return bx_fail(BALLOTIX_ERR_STATE_CONFLICT);
        const ballotix_status st = s->kind->ops->exit_quizzing(s, s->saved_state);
        // If the station refuses, the state remains quizzing and the exit can be repeated.
        if (st.code)
            s->state = s->saved_state;
        return st;
    });
}
