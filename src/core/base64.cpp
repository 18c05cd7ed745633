/*
 * Turns bytes into Base64 text and back: encoding takes three bytes at a time, decoding collects
 * six bits per character and gives out a byte as soon as eight are there.
 */
#include "core/base64.h"

const char base64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64EncodeBytes(const unsigned char *bytes, uint32_t length)
{
    const char *alphabet = base64Alphabet;
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size_t(length) + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < length; i += 3) {
        const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | unsigned(bytes[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        unsigned v = unsigned(bytes[i]) << 16;
        if (rest == 2)
            v |= unsigned(bytes[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        // One byte left, "M", gives "TQ=="; two, "Ma", give "TWE=".
        out += rest == 2 ? alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Encode(const std::string &bytes)
{
    return base64EncodeBytes(reinterpret_cast<const unsigned char *>(bytes.data()), uint32_t(bytes.size()));
}

std::string base64Decode(const std::string &text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = sextet(c);
        if (v < 0)
            break;
        // Fewer than 8 bits wait here, so at most 12 matter after the shift; the mask drops those
        // already given out.
        buffer = (buffer << 6 | static_cast<unsigned>(v)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xff);
        }
    }
    return out;
}
