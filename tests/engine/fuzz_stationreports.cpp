// Arbitrary station input through the decoders. The first input byte
// chooses the decoder and the parser's situation: bit 0 an instructor remote
// with the next three bytes as its ID, bit 1 a frequency check running,
// bit 2 the 2.4 GHz station instead of the first-generation one, and for it
// bit 3 HID reports instead of the serial byte stream.
//
// First generation: the rest is cut into reports of up to 64 bytes. Each sits
// in a buffer of exactly its length, so a read past it is caught, and is also
// given as the reader gives it: 64 bytes, zero-padded.
//
// 2.4 GHz over HID: the same cutting; each report is tested for a frame and
// the frame's content parsed. Over the byte stream: the next byte gives the
// size of each read (1 to 64) and the one after the milliseconds between
// reads, so frames are split, joined and left unfinished past the deadline.
#include "engine/station/fg/fgparse.h"
#include "engine/station/g24/g24parse.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok)
        abort();
}

bool g24Input = false;

void checkEvent(void *, const BallotixEventData *e)
{
    switch (e->type) {
    case BALLOTIX_EVENT_TEXT_ANSWER:
        require(memchr(e->text_answer.text, 0, sizeof e->text_answer.text) != nullptr);
        break;
    case BALLOTIX_EVENT_QUIZ_ANSWER:
        require(memchr(e->quiz_answer.text, 0, sizeof e->quiz_answer.text) != nullptr);
        require(e->quiz_answer.quiz <= 255 && e->quiz_answer.question <= 255);
        break;
    case BALLOTIX_EVENT_BAD_INPUT:
        require(e->bad_input.length <= 64);
        if (g24Input)
            require(e->bad_input.reason == 1 || (e->bad_input.reason >= 4 && e->bad_input.reason <= 6));
        else
            require(e->bad_input.reason >= 1 && e->bad_input.reason <= 3);
        break;
    case BALLOTIX_EVENT_CHOICE_ANSWER:
        require(e->choice_answer.answer <= 5 || e->choice_answer.answer == 128);
        break;
    case BALLOTIX_EVENT_INSTRUCTOR_KEY:
        if (g24Input)
            require(e->instructor_key.key <= 5 || e->instructor_key.key == 128);
        else
            require(e->instructor_key.key <= 5 ||
                    (e->instructor_key.key >= 128 && e->instructor_key.key <= 134));
        break;
    case BALLOTIX_EVENT_PACKET_LOSS:
    case BALLOTIX_EVENT_VOTE_LOSS:
        break;
    case BALLOTIX_EVENT_FREQ_CHECK:
        require(e->freq_check.free <= 1);
        break;
    default:
        require(false); // the decoders make no other events
    }
    // The 2.4 GHz station sends choices only.
    if (g24Input)
        require(e->type != BALLOTIX_EVENT_TEXT_ANSWER && e->type != BALLOTIX_EVENT_QUIZ_ANSWER);
    // Every answer and key event starts with the remote ID and its check byte.
    if (e->type >= BALLOTIX_EVENT_INSTRUCTOR_KEY) {
        const uint8_t *r = e->choice_answer.remote;
        require((r[0] ^ r[1] ^ r[2]) == r[3]);
    }
}

// A frame's content in a buffer of exactly its length.
void parseExact(fg_parser *parser, const uint8_t *content, size_t length)
{
    std::vector<uint8_t> exact(content, content + length);
    g24_parse_frame(parser, exact.data(), exact.size());
}

void parseHidReport(fg_parser *parser, const uint8_t *report, size_t length)
{
    const uint8_t *content = nullptr;
    size_t contentLength = 0;
    if (!g24_hid_frame(report, length, &content, &contentLength)) {
        fg_emit_bad_input(parser, BALLOTIX_BAD_FRAME, report, length);
        return;
    }
    require(content == report + 1 && contentLength >= 2 && contentLength <= 62);
    require(contentLength == size_t(content[1]) + 2 && report[contentLength + 1] == G24_FRAME_END);
    // Whether it answers a request: any code, as read here, must not matter.
    g24_reply_matches(content, contentLength, content[0]);
    parseExact(parser, content, contentLength);
}

void feedHidReports(fg_parser *parser, const uint8_t *data, size_t size)
{
    while (size > 0) {
        const size_t n = size < 64 ? size : 64;
        std::vector<uint8_t> exact(data, data + n);
        parseHidReport(parser, exact.data(), exact.size());
        uint8_t padded[64] = {};
        memcpy(padded, data, n);
        parseHidReport(parser, padded, sizeof padded);
        data += n;
        size -= n;
    }
}

struct StreamCheck
{
    fg_parser *parser;
};

void onFrame(void *arg, const uint8_t *content, size_t length)
{
    require(length >= 2 && length <= G24_MAX_CONTENT && length == size_t(content[1]) + 2);
    parseExact(static_cast<StreamCheck *>(arg)->parser, content, length);
}

void onBad(void *arg, uint32_t reason, const uint8_t *data, size_t length)
{
    require(length <= G24_MAX_CONTENT);
    require(reason == BALLOTIX_BAD_SERIAL_FRAME_TIMEOUT || reason == BALLOTIX_BAD_SERIAL_FRAME_TOO_LONG ||
            reason == BALLOTIX_BAD_FRAME);
    if (reason == BALLOTIX_BAD_SERIAL_FRAME_TOO_LONG)
        require(length == G24_MAX_CONTENT);
    if (reason == BALLOTIX_BAD_FRAME)
        require(length >= 2 && length == size_t(data[1]) + 2);
    std::vector<uint8_t> exact(data, data + length);
    fg_emit_bad_input(static_cast<StreamCheck *>(arg)->parser, reason, exact.data(), exact.size());
}

void feedStream(fg_parser *parser, const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const size_t chunk = data[0] % 64 + 1;
    const uint32_t stepMs = uint32_t(data[1]) * 10;
    data += 2;
    size -= 2;
    StreamCheck check{parser};
    const serial_frame_sink sink = {onFrame, onBad, &check};
    serial_frame_assembler assembler;
    serial_frame_reset(&assembler);
    // Near the wrap of the tick count, so deadlines are taken across it.
    uint32_t now = 0xFFFFF000u;
    while (size > 0) {
        const size_t n = size < chunk ? size : chunk;
        std::vector<uint8_t> exact(data, data + n);
        serial_frame_feed(&assembler, exact.data(), exact.size(), now, &sink);
        require(assembler.count <= G24_MAX_CONTENT);
        now += stepMs;
        serial_frame_expire(&assembler, now, 2000, &sink);
        data += n;
        size -= n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    fg_parser parser;
    fg_parser_init(&parser, checkEvent, nullptr);
    const uint8_t flags = data[0];
    ++data;
    --size;
    if ((flags & 1) && size >= 3) {
        const uint8_t id[4] = {data[0], data[1], data[2], static_cast<uint8_t>(data[0] ^ data[1] ^ data[2])};
        fg_parser_set_instructor(&parser, id);
        data += 3;
        size -= 3;
    }
    if (flags & 2)
        fg_parser_begin_check(&parser);
    g24Input = (flags & 4) != 0;
    if (g24Input) {
        if (flags & 8)
            feedHidReports(&parser, data, size);
        else
            feedStream(&parser, data, size);
        fg_parser_destroy(&parser);
        return 0;
    }

    while (size > 0) {
        const size_t n = size < 64 ? size : 64;
        std::vector<uint8_t> exact(data, data + n);
        fg_parse_report(&parser, exact.data(), exact.size());
        uint8_t padded[64] = {};
        memcpy(padded, data, n);
        fg_parse_report(&parser, padded, sizeof padded);
        data += n;
        size -= n;
    }
    fg_parser_destroy(&parser);
    return 0;
}
