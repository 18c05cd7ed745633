/*
 * Turns raw station reports into BallotixEventData events and passes each to the parser's sink
 * during the call. fg_parse_report sorts a report by its first two bytes; a vote report then goes
 * through the report sequence check and is cut into records, each of which yields one answer or
 * key event. All events are built in the parser's single event record, so one must be emitted
 * before the next is begun. The mutex guards the instructor remote and the frequency check flags,
 * and is not held while the sink runs. fg_parser_init has to come first.
 */
#include "engine/station/fg/fgparse.h"

#include "engine/station/scopedlock.h"
#include "platform/station_tick.h"

#include <algorithm>
#include <cstring>

namespace {

enum : uint8_t {
    kReportKind = 0x02,
    kVoteReport = 0x30,
    kCheckActivity = 0x2B,
    kCheckFinished = 0x2C,
};

enum RecordKind { Choice, Numeric, Text8, Text16, QuizNumeric, QuizText8, QuizText16 };

struct RecordType
{
    RecordKind kind;
    // The field sizes add up to this: Text8 is 1 type + 3 ID + 8 codes + 1 sequence = 13, and
    // QuizText8 has 2 more for question and quiz id.
    size_t length; // type byte included
};

// Record layout: type, three ID bytes, the answer field, for self-paced
// records the question number and quiz id, and last the vote sequence number.
bool recordType(uint8_t type, RecordType *out)
{
    // A choice record has no answer field: the type byte itself is the answer.
    if (type >= 0x81 && type <= 0x86) {
        *out = {Choice, 5};
        return true;
    }
    switch (type) {
    case 0x87:
        *out = {Numeric, 10};
        return true;
    case 0x88:
        *out = {Text8, 13};
        return true;
    case 0x8B:
        *out = {Text16, 21};
        return true;
    case 0x89:
        *out = {QuizNumeric, 12};
        return true;
    case 0x8A:
        *out = {QuizText8, 15};
        return true;
    case 0x8C:
        *out = {QuizText16, 23};
        return true;
    default:
        return false;
    }
}

// 0 stands for the end of the text. Codes past the tables end it too.
constexpr char kPlainCodes[48] = {0,   ' ', ' ', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I',
                                  'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U',
                                  'V', 'W', 'X', 'Y', 'Z', ' ', '+', '-', 0,   'E', '0', '1',
                                  '2', '3', '4', '5', '6', '7', '8', '9', '=', '_', '^', 0};
// Used for codes from 0x80 up, less 0x80: the character follows a decimal point. 0xA3 is index 35
// and gives ".1", where plain code 0x23 gives "1".
constexpr char kPointCodes[48] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',
                                  'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X',
                                  'Y', 'Z', 0,   '+', '-', '=', '_', '^', 0,   'E', '0', '1',
                                  '2', '3', '4', '5', '6', '7', '8', '9', 0,   0,   0,   0};

// Nibble characters of the numeric field; 0 ends the text.
constexpr char kNibbleChars[16] = {0,   ' ', '0', '1', '2', '3', '4', '5',
                                   '6', '7', '8', '9', 'E', '-', '^', 0};

// Where the point goes, or -1 for none.
int pointPosition(uint8_t code)
{
    // These four codes are matched whole; the switch below looks at the high nibble alone, so 0x10
    // and 0x1F both give 3. The result counts the digits before the point.
    switch (code) {
    case 0x07:
        return 4;
    case 0x0B:
        return 5;
    case 0x0D:
        return 6;
    case 0x0E:
        return 7;
    default:
        break;
    }
    switch (code >> 4) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 4:
        return 1;
    default:
        return -1;
    }
}

void emitLoss(fg_parser *p, uint32_t type, uint8_t seq, uint8_t prev)
{
    BallotixEventData &e = fg_begin_event(p, type);
    // packet_loss and vote_loss share one type and one place in the union, so this fills the body
    // for either event type.
    e.packet_loss.seq = seq;
    e.packet_loss.prev = prev;
    fg_emit(p);
}

void parseVoteRecords(fg_parser *p, const uint8_t *report, size_t length)
{
    // Counts record bytes, not records. The caller guarantees a length of at least 5; below 4 the
    // subtraction in the check would wrap around.
    size_t n = report[3];
    // The count is held against the bytes really present after the header:
    // a count the report cannot hold is not a report to read records from.
    if (n == 0 || n > length - 4)
        return;

    uint8_t instructor[4];
    // Copied once per report, so a new instructor remote set meanwhile applies from the next
    // report on.
    const bool filter = fg_parser_instructor(p, instructor);

    size_t pos = 4;
    while (n >= 1) {
        RecordType rt{};
        // Without a known type the record's length is unknown too, so the rest of the report
        // cannot be split. Events already emitted for earlier records stand.
        if (!recordType(report[pos], &rt))
            return;
        if (n < rt.length) {
            fg_emit_bad_input(p, BALLOTIX_BAD_RECORD_OVERRUN, report, length);
            return;
        }
        const uint8_t *rec = report + pos;
        // The fourth byte is worked out, not received: ID 12 34 56 (hex) gives 70. An instructor
        // remote set with a different check byte therefore never matches.
        const uint8_t remote[4] = {rec[1], rec[2], rec[3], static_cast<uint8_t>(rec[1] ^ rec[2] ^ rec[3])};
        const uint8_t voteSeq = rec[rt.length - 1];

        // Zeroed in full, because the whole array is copied into text and quiz events.
        char text[BALLOTIX_EVENT_TEXT_SIZE] = {};
        uint8_t question = 0, quiz = 0;
        switch (rt.kind) {
        case Choice:
            // 0x81 - 0x40 is 0x41, the letter 'A'; 0x86 gives 'F'.
            text[0] = static_cast<char>(rec[0] - 0x40);
            break;
        case Numeric:
        case QuizNumeric:
            fg_decode_numeric(rec + 4, text, sizeof text);
            break;
        case Text8:
        case QuizText8:
            fg_decode_text(rec + 4, 8, text, sizeof text);
            break;
        case Text16:
        case QuizText16:
            fg_decode_text(rec + 4, 16, text, sizeof text);
            break;
        }
        if (rt.kind == QuizNumeric || rt.kind == QuizText8 || rt.kind == QuizText16) {
            // Counted from the end, so one rule fits all three quiz layouts: in a 15-byte record
            // the question is byte 12, the quiz id 13 and the vote sequence 14.
            question = rec[rt.length - 3];
            quiz = rec[rt.length - 2];
        }

        // Must come before fg_begin_event below: a vote loss event is built in the same event
        // record. The sink thus hears of the loss before the vote that revealed it.
        fg_track_vote(p, voteSeq);

        // Tested before the record kind, so whatever the instructor's remote sends becomes a key
        // event and is not reported as an answer.
        if (filter && memcmp(remote, instructor, 4) == 0) {
            BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_INSTRUCTOR_KEY);
            memcpy(e.instructor_key.remote, remote, 4);
            e.instructor_key.key = fg_key_code(text);
            fg_emit(p);
        } else if (rt.kind == Choice) {
            BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_CHOICE_ANSWER);
            memcpy(e.choice_answer.remote, remote, 4);
            e.choice_answer.answer = fg_choice_code(text[0]);
            fg_emit(p);
        } else if (rt.kind == QuizNumeric || rt.kind == QuizText8 || rt.kind == QuizText16) {
            BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_QUIZ_ANSWER);
            memcpy(e.quiz_answer.remote, remote, 4);
            e.quiz_answer.quiz = quiz;
            e.quiz_answer.question = question;
            memcpy(e.quiz_answer.text, text, sizeof text);
            fg_emit(p);
        } else {
            BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_TEXT_ANSWER);
            memcpy(e.text_answer.remote, remote, 4);
            memcpy(e.text_answer.text, text, sizeof text);
            fg_emit(p);
        }

        // Both move together, so pos + n stays within the report. With n = 15, a choice record at
        // 4 and a numeric one at 9 end at 19.
        n -= rt.length;
        pos += rt.length;
    }
}

void parseVoteReport(fg_parser *p, const uint8_t *report, size_t length)
{
    const uint8_t seq = report[2];
    // first_report is needed because last_report starts at 0, and a first report numbered 0 would
    // otherwise pass for a repeat.
    if (!p->first_report && seq == p->last_report) {
        // The station sent this report again; its votes were counted already.
        fg_emit_bad_input(p, BALLOTIX_BAD_REPEATED_REPORT, report, length);
        return;
    }
    if (p->first_report) {
        p->first_report = false;
        p->last_report = seq;
    } else {
        const uint8_t prev = p->last_report;
        p->last_report = seq;
        // The cast lets the number wrap: 0 after 255 is no loss. 9 after 6 is reported with seq 9
        // and prev 6, meaning 7 and 8 are missing.
        if (seq != static_cast<uint8_t>(prev + 1))
            emitLoss(p, BALLOTIX_EVENT_PACKET_LOSS, seq, prev);
    }
    // A report of 3 or 4 bytes has no records, but its sequence number has been counted by now.
    if (length < 5)
        return;
    parseVoteRecords(p, report, length);
}

} // namespace

// Clears the whole record, so fields the caller leaves alone read as zero. The reference is to the
// parser's one event and is overwritten by the next call.
BallotixEventData &fg_begin_event(fg_parser *p, uint32_t type)
{
    memset(&p->event, 0, sizeof p->event);
    p->event.type = type;
    p->event.time = bx_tick_count_ms();
    return p->event;
}

// The sink receives a pointer to the parser's own record and must copy whatever it wants to keep
// after returning.
void fg_emit(fg_parser *p)
{
    if (p->sink)
        p->sink(p->sink_arg, &p->event);
}

void fg_emit_bad_input(fg_parser *p, uint32_t reason, const uint8_t *data, size_t length)
{
    BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_BAD_INPUT);
    // The event's length is what was kept, not what came in: 200 bytes are reported as 128.
    const size_t kept = std::min<size_t>(length, BALLOTIX_EVENT_DATA_SIZE);
    e.bad_input.reason = reason;
    if (kept)
        memcpy(e.bad_input.data, data, kept);
    e.bad_input.length = static_cast<uint32_t>(kept);
    fg_emit(p);
}

// Codes are not contiguous: 'A' to 'E' give 1 to 5, but 'F' gives 128. Other characters, lower
// case included, give 0.
uint32_t fg_choice_code(char letter)
{
    if (letter >= 'A' && letter <= 'E')
        return static_cast<uint32_t>(letter - 'A' + 1);
    return letter == 'F' ? BALLOTIX_ANSWER_F : BALLOTIX_ANSWER_NONE;
}

void fg_track_vote(fg_parser *p, uint8_t seq)
{
    if (p->first_vote) {
        p->first_vote = false;
        p->last_vote = seq;
        return;
    }
    const uint8_t prev = p->last_vote;
    p->last_vote = seq;
    // Unlike reports, a vote repeating the previous number passes without an event and is still
    // delivered. Any other number that is not the next one counts as a loss.
    if (seq != static_cast<uint8_t>(prev + 1) && seq != prev)
        emitLoss(p, BALLOTIX_EVENT_VOTE_LOSS, seq, prev);
}

// Flag and bytes are read under one lock, so they belong to the same fg_parser_set_instructor
// call. The bytes mean something only when this returns true.
bool fg_parser_instructor(fg_parser *p, uint8_t remote[4])
{
    bx_scoped_lock lock(&p->mutex);
    memcpy(remote, p->instructor, 4);
    return p->instructor_set;
}

void fg_parser_end_check(fg_parser *p)
{
    bool running, heard;
    {
        // Reading and clearing in one locked step makes each check end once. The event goes out
        // after the scope, so a sink that starts a new check does not block on this mutex.
        bx_scoped_lock lock(&p->mutex);
        running = p->check_running;
        heard = p->activity_heard;
        p->check_running = false;
        p->activity_heard = false;
    }
    // A finish report with no check running, for instance after a cancel, produces no event.
    if (!running)
        return;
    BallotixEventData &e = fg_begin_event(p, BALLOTIX_EVENT_FREQ_CHECK);
    e.freq_check.free = heard ? 0 : 1;
    fg_emit(p);
}

void fg_parser_note_activity(fg_parser *p)
{
    bx_scoped_lock lock(&p->mutex);
    // Activity outside a check is ignored, so it cannot mark a later one as occupied.
    if (p->check_running)
        p->activity_heard = true;
}

void fg_parser_init(fg_parser *parser, fg_event_sink sink, void *sink_arg)
{
    parser->sink = sink;
    parser->sink_arg = sink_arg;
    // Has to precede fg_parser_reset, which locks it.
    pthread_mutex_init(&parser->mutex, nullptr);
    memset(&parser->event, 0, sizeof parser->event);
    fg_parser_reset(parser);
}

void fg_parser_destroy(fg_parser *parser)
{
    pthread_mutex_destroy(&parser->mutex);
}

// Forgets the instructor, drops a running check without an event and restarts both sequences, so
// the next report and vote are accepted with any number. The sink stays.
void fg_parser_reset(fg_parser *parser)
{
    bx_scoped_lock lock(&parser->mutex);
    parser->instructor_set = false;
    memset(parser->instructor, 0, sizeof parser->instructor);
    parser->check_running = false;
    parser->activity_heard = false;
    parser->first_report = true;
    parser->last_report = 0;
    parser->first_vote = true;
    parser->last_vote = 0;
}

void fg_parser_set_instructor(fg_parser *parser, const uint8_t *remote)
{
    bx_scoped_lock lock(&parser->mutex);
    parser->instructor_set = remote != nullptr;
    if (remote)
        memcpy(parser->instructor, remote, 4);
    else
        memset(parser->instructor, 0, sizeof parser->instructor);
}

void fg_parser_begin_check(fg_parser *parser)
{
    bx_scoped_lock lock(&parser->mutex);
    parser->check_running = true;
    // Each check starts as unheard; calling this during a check starts it over.
    parser->activity_heard = false;
}

void fg_parser_cancel_check(fg_parser *parser)
{
    bx_scoped_lock lock(&parser->mutex);
    parser->check_running = false;
}

void fg_parse_report(fg_parser *p, const uint8_t *report, size_t length)
{
    if (!report)
        return;
    // Three bytes are needed because parseVoteReport reads the sequence number at index 2. A
    // shorter vote report falls through to the unrecognised case.
    if (length >= 3 && report[0] == kReportKind && report[1] == kVoteReport) {
        parseVoteReport(p, report, length);
        return;
    }
    if (length >= 2 && report[0] == kReportKind) {
        if (report[1] == kCheckFinished) {
            fg_parser_end_check(p);
            return;
        }
        if (report[1] == kCheckActivity) {
            fg_parser_note_activity(p);
            return;
        }
    }
    fg_emit_bad_input(p, BALLOTIX_BAD_UNRECOGNISED, report, length);
}

// Only announces the loss of the station; sequence numbers, instructor and check state stay until
// fg_parser_reset.
void fg_parser_disconnected(fg_parser *parser)
{
    fg_begin_event(parser, BALLOTIX_EVENT_DISCONNECTED);
    fg_emit(parser);
}

size_t fg_decode_text(const uint8_t *codes, size_t count, char *out, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t code = codes[i];
        char c;
        if (code < 0x80) {
            c = code < sizeof kPlainCodes ? kPlainCodes[code] : 0;
        } else {
            // Room for the terminator is kept before each character. One code from 0x80 up writes
            // two, so 16 codes need up to 33 bytes with it.
            if (n + 1 >= capacity)
                break;
            out[n++] = '.';
            const uint8_t index = static_cast<uint8_t>(code - 0x80);
            c = index < sizeof kPointCodes ? kPointCodes[index] : 0;
        }
        // A point already written stays when its code has no character, so the text can end in
        // '.'.
        if (c == 0 || n + 1 >= capacity)
            break;
        out[n++] = c;
    }
    out[n] = '\0';
    return n;
}

size_t fg_decode_numeric(const uint8_t field[5], char *out, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    char digits[9] = {};
    size_t n = 0;
    bool ended = false;
    for (int i = 0; i < 4 && !ended; ++i) {
        const uint8_t b = field[i];
        const uint8_t nibbles[2] = {static_cast<uint8_t>(b >> 4), static_cast<uint8_t>(b & 0x0F)};
        // A byte with a zero high nibble holds one digit in its low nibble. Reading the high one
        // would end the text early.
        for (int k = b > 0x0F ? 0 : 1; k < 2; ++k) {
            const char c = kNibbleChars[nibbles[k]];
            if (c == 0) {
                ended = true;
                break;
            }
            digits[n++] = c;
        }
    }

    const int point = pointPosition(field[4]);
    size_t written = 0;
    // Running to n inclusive lets the point follow the last digit; a position beyond n is dropped.
    // Bytes 34 05 00 00 20 (hex) give digits "123" and point 2, hence "12.3".
    for (size_t i = 0; i <= n && written + 1 < capacity; ++i) {
        if (point >= 0 && static_cast<size_t>(point) == i)
            out[written++] = '.';
        if (i < n && written + 1 < capacity)
            out[written++] = digits[i];
    }
    out[written] = '\0';
    return written;
}

uint32_t fg_key_code(const char *text)
{
    // One character is treated as a choice letter. Longer texts must equal a table entry exactly,
    // spaces included; empty or unlisted text gives 0.
    if (text[0] != '\0' && text[1] == '\0')
        return fg_choice_code(text[0]);
    static const struct
    {
        const char *text;
        uint32_t code;
    } keys[] = {
        {"--118811", 129}, {"--228822", 130}, {"--  88  ", 131},
        {"--008800", 132}, {"--338833", 133}, {"--448844", 134},
    };
    for (const auto &k : keys) {
        if (strcmp(text, k.text) == 0)
            return k.code;
    }
    return 0;
}
