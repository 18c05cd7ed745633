#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Question types and remote-ID helpers of the voting engine. A remote ID is
// four bytes b0..b3 with b3 = b0 ^ b1 ^ b2, written as eight hexadecimal
// digits (upper case when the engine writes it, either case when read).
class IVoteConstants
{
public:
    enum VoteMode { MC = 102, NU = 103, AN = 104, AN_QUIZ = 106, LA = 107 };

    static const unsigned int clickerIDLengthChar = 4;
    static const unsigned int clickerIDLength = 8;

    // The text followed by the check byte of its first six characters.
    static std::string appendCheckSum(std::string &text);
    static unsigned char computeCheckSumFromChar(const unsigned char *bytes);
    static const std::string convertCharToStringyClickerID(const unsigned char *bytes);
    // Writes count bytes decoded from the first 2 * count characters; missing
    // characters count as 0.
    static void convertStringyToCharClickerID(const std::string &text, unsigned char *bytes,
                                              unsigned int count);
    static unsigned char getCharClickerIDCheckSumFromString(const std::string &text);
    static bool validateClickerID(std::string &text);
    static bool validateClickerIDCheckSum(const std::string &text);

    // '0'-'9', 'A'-'F', 'a'-'f' to 0..15; anything else is logged and gives 0.
    static unsigned char convertHexAsciiToChar(unsigned char digit);

    // True, with its 32-bit value in `code`, for an ID in the form the engine
    // writes (eight upper-case hexadecimal digits); false for any other text.
    // Units are bytes or UTF-16 code units.
    template <typename Unit>
    static bool engineFormCode(const Unit *text, std::size_t length, std::uint32_t *code)
    {
        if (length != clickerIDLength)
            return false;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto u = static_cast<std::make_unsigned_t<Unit>>(text[i]);
            std::uint32_t digit;
            if (u >= '0' && u <= '9')
                digit = std::uint32_t(u - '0');
            else if (u >= 'A' && u <= 'F')
                digit = std::uint32_t(u - 'A' + 10);
            else
                return false;
            value = (value << 4) | digit;
        }
        *code = value;
        return true;
    }
};
