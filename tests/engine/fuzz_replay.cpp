// Replays the decoder fuzzer's seed inputs (built with the normal compiler
// and AddressSanitizer), or with --write-corpus DIR writes them out as the
// fuzzer's seed corpus.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The decoder entry point, declared here because main calls it itself, once per seed. It always
// returns 0; a broken expectation aborts the process, so a replay that gets as far as its last
// line has passed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// The caller supplies `count` instead of having it computed, so a seed can claim more or fewer
// record bytes than it holds.
Bytes voteReport(uint8_t seq, uint8_t count, const Bytes &records)
{
    Bytes r = {0x02, 0x30, seq, count};
    r.insert(r.end(), records.begin(), records.end());
    // The target cuts its input every 64 bytes, so only full-length reports keep a second one in
    // the same seed aligned. Records beyond 60 bytes would be cut off here.
    r.resize(64, 0);
    return r;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Adds only the start and end bytes; the content brings its own length as its second byte. `vote`
// has 0x05 there and 7 bytes in all, giving a 9-byte frame.
Bytes g24Frame(const Bytes &content)
{
    Bytes f = {0x02};
    f.insert(f.end(), content.begin(), content.end());
    f.push_back(0x0A);
    return f;
}

// Takes its argument by value, so the padding changes a copy.
Bytes hidReport(Bytes bytes)
{
    bytes.resize(64, 0);
    return bytes;
}

std::vector<Bytes> seeds()
{
    // The last byte of the records below runs from 1 to 7, in the order they are joined.
    const Bytes vote = {0x20, 0x05, 'B', 0x12, 0x34, 0x56, 0x01};
    const Bytes choice = {0x81, 1, 2, 3, 1};
    const Bytes numeric = {0x87, 1, 2, 3, 0x34, 0x56, 0x05, 0x00, 0x40, 2};
    const Bytes text8 = {0x88, 4, 5, 6, 3, 4, 5, 0x83, 0x9A, 0x30, 0xB0, 0, 3};
    const Bytes text16 = {0x8B, 4, 5, 6, 31, 31, 1, 1, 42, 42, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4};
    const Bytes quiz = {0x89, 7, 8, 9, 0x23, 0, 0, 0, 0x07, 3, 12, 5};
    const Bytes quiz8 = {0x8A, 7, 8, 9, 3, 4, 0, 0, 0, 0, 0, 0, 4, 12, 6};
    const Bytes quiz16 = {0x8C, 7, 8, 9, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 99, 255, 7};
    // In the first seed the records take 5 + 10 + 13 + 21 = 49 bytes, exactly the count given. For
    // byte-stream seeds the read size is the byte modulo 64 plus one, and the pause counts tens of
    // milliseconds: 0x00, 0xC9 means single-byte reads 2010 ms apart, just past the 2000 ms limit.
    return {
        concat({{0x00}, voteReport(1, 49, concat({choice, numeric, text8, text16}))}),
        concat({{0x00}, voteReport(2, 50, concat({quiz, quiz8, quiz16}))}),
        concat({{0x01, 4, 5, 6}, voteReport(1, 34, concat({text8, text16}))}),
        concat({{0x00}, voteReport(1, 61, concat({choice, choice, choice}))}),
        // Twelve records fill the report; a count of 61 claims one byte more.
        concat({{0x00},
                voteReport(1, 61,
                           concat({choice, choice, choice, choice, choice, choice, choice, choice, choice,
                                   choice, choice, choice}))}),
        concat({{0x00}, voteReport(1, 255, choice)}),
        concat({{0x00}, voteReport(1, 13, concat({choice, text16}))}),
        concat({{0x00}, voteReport(9, 5, choice), voteReport(9, 5, choice), voteReport(11, 0, {})}),
        {0x00, 0x02, 0x30, 0x05},
        {0x00, 0x02, 0x30, 0x05, 0x01},
        {0x02, 0x02, 0x2B},
        {0x02, 0x02, 0x2C},
        {0x00, 0x01, 0x15, 0xAA},
        {0x00, 0x02},
        // The 2.4 GHz station's byte stream: read size, milliseconds between
        // reads, then the bytes.
        concat({{0x04, 0x02, 0x00}, g24Frame(vote), {0x55, 0x13}, g24Frame(vote)}),
        concat({{0x05, 0x0F, 0x00, 0x01, 0x03, 0x00}, g24Frame({0x20, 0x05, 'F', 0x0F, 0x00, 0x01, 0x09})}),
        concat({{0x06, 0x3F, 0x00}, g24Frame({0x51, 0x03, 1, 2, 3}), g24Frame({0x52, 0x01, 0x00})}),
        concat({{0x04, 0x00, 0x00},
                {0x02, 0x31, 0x08, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x02},
                g24Frame(vote)}),
        concat({{0x04, 0x3F, 0x00, 0x02, 0x7E, 0x40}, Bytes(70, 0x11), g24Frame(vote)}),
        concat({{0x04, 0x00, 0xC9}, {0x02, 0x20, 0x05, 0x41}, g24Frame(vote)}),
        // Its HID reports.
        concat({{0x0C},
                hidReport(g24Frame(vote)),
                hidReport({0x02, 0x7E, 0x3D, 0x0A}),
                hidReport({0x02, 0x20, 0x05, 0x41, 1, 2, 3, 4, 0x0B})}),
        concat({{0x0E}, hidReport(g24Frame({0x52, 0x01, 0x00})), hidReport(g24Frame({0xAA, 0x01, 0x10}))}),
    };
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<Bytes> all = seeds();
    // Any other arguments, including the option without a folder, fall through to the replay.
    if (argc == 3 && std::string(argv[1]) == "--write-corpus") {
        for (size_t i = 0; i < all.size(); ++i) {
            // Names follow list position, so inserting a seed renames those after it. The folder
            // must already exist.
            const std::string name = std::string(argv[2]) + "/seed-" + std::to_string(i);
            // Binary mode keeps the 0x0A frame ends from being translated on platforms that do so.
            FILE *f = fopen(name.c_str(), "wb");
            if (!f || fwrite(all[i].data(), 1, all[i].size(), f) != all[i].size()) {
                fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
            fclose(f);
        }
        return 0;
    }
    // Each call sets up its own parser, so no sequence state carries over between seeds.
    for (const Bytes &seed : all)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    printf("replayed %zu seeds\n", all.size());
    return 0;
}
