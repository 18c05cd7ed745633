#pragma once

#include <string>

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
};
