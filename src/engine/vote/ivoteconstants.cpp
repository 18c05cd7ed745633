/*
 * Converts remote IDs between hexadecimal text and bytes, and computes and tests their check byte.
 * All decoding goes through convertStringyToCharClickerID, which takes two digits per byte; the
 * check byte is then the XOR of the first three bytes. The functions keep no state, so they may be
 * called in any order.
 */
#include "engine/vote/ivoteconstants.h"

#include "core/logs.h"

#include <cstdio>

namespace {

// Character i of the text, or 0 past its end: the helpers never read beyond
// the text, whatever length the caller passes.
unsigned char charAt(const std::string &text, std::size_t i)
{
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

bool isHexDigit(char c)
{
    // Compared as signed bytes, so bytes from 0x80 up are no digits.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

// The 0 for an invalid digit looks the same as a real '0', so a caller that must tell them apart
// tests the text first.
unsigned char IVoteConstants::convertHexAsciiToChar(unsigned char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    BXDEBUG << "Invalid digit in convertHexAsciiToChar" << int(digit);
    return 0;
}

// Leaves its argument unchanged. "1A2B3C" gives 1A ^ 2B ^ 3C = 0D, so the result is "1A2B3C0D".
std::string IVoteConstants::appendCheckSum(std::string &text)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", getCharClickerIDCheckSumFromString(text));
    return text + hex;
}

unsigned char IVoteConstants::computeCheckSumFromChar(const unsigned char *bytes)
{
    return bytes[0] ^ bytes[1] ^ bytes[2];
}

const std::string IVoteConstants::convertCharToStringyClickerID(const unsigned char *bytes)
{
    // Eight digits plus the terminating null that snprintf writes.
    char text[clickerIDLength + 1];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return std::string(text, clickerIDLength);
}

void IVoteConstants::convertStringyToCharClickerID(const std::string &text, unsigned char *bytes,
                                                   unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) {
        // The first digit is the high half: "A7" gives 16 * 10 + 7 = 167.
        bytes[i] = static_cast<unsigned char>(16 * convertHexAsciiToChar(charAt(text, 2 * i)) +
                                              convertHexAsciiToChar(charAt(text, 2 * i + 1)));
    }
}

unsigned char IVoteConstants::getCharClickerIDCheckSumFromString(const std::string &text)
{
    unsigned char bytes[3];
    convertStringyToCharClickerID(text, bytes, 3);
    return computeCheckSumFromChar(bytes);
}

bool IVoteConstants::validateClickerID(std::string &text)
{
    // The digits are tested before decoding because the decoder turns anything else into 0:
    // "ZZZZZZZZ" would become four zero bytes, whose check byte matches.
    for (std::size_t i = 0; i < clickerIDLength; ++i) {
        if (i >= text.size() || !isHexDigit(text[i]))
            return false;
    }
    unsigned char bytes[clickerIDLengthChar];
    convertStringyToCharClickerID(text, bytes, clickerIDLengthChar);
    return bytes[3] == computeCheckSumFromChar(bytes);
}

// Compares the check byte alone, without the digit test of validateClickerID.
bool IVoteConstants::validateClickerIDCheckSum(const std::string &text)
{
    unsigned char bytes[clickerIDLengthChar];
    convertStringyToCharClickerID(text, bytes, clickerIDLengthChar);
    return bytes[3] == computeCheckSumFromChar(bytes);
}
