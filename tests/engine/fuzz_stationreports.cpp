// Arbitrary input reports through the first-generation decoder. The first
// input byte chooses the parser's situation (bit 0: an instructor remote with
// the next three bytes as its ID; bit 1: a frequency check running); the rest
// is cut into reports of up to 64 bytes. Each report sits in a buffer of
// exactly its length, so a read past it is caught, and is also given as the
// reader gives it: 64 bytes, zero-padded.
#include "engine/station/fgparse.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok)
        abort();
}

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
        require(e->bad_input.reason >= 1 && e->bad_input.reason <= 3);
        break;
    case BALLOTIX_EVENT_CHOICE_ANSWER:
        require(e->choice_answer.answer <= 5 || e->choice_answer.answer == 128);
        break;
    case BALLOTIX_EVENT_INSTRUCTOR_KEY:
        require(e->instructor_key.key <= 5 || (e->instructor_key.key >= 128 && e->instructor_key.key <= 134));
        break;
    case BALLOTIX_EVENT_PACKET_LOSS:
    case BALLOTIX_EVENT_VOTE_LOSS:
        break;
    case BALLOTIX_EVENT_FREQ_CHECK:
        require(e->freq_check.free <= 1);
        break;
    default:
        require(false); // the decoder makes no other events
    }
    // Every answer and key event starts with the remote ID and its check byte.
    if (e->type >= BALLOTIX_EVENT_INSTRUCTOR_KEY) {
        const uint8_t *r = e->choice_answer.remote;
        require((r[0] ^ r[1] ^ r[2]) == r[3]);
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
