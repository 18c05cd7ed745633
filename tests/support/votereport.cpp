/*
 * Builds the bytes of a vote report as a test wants the program to receive it: a header of four
 * bytes followed by vote records, padded with zeros to a fixed size. The vote methods encode an
 * answer and pass it to record(), which appends it to records_; each returns the report, so calls
 * can be chained, and bytes() puts the whole together. Text the remote could not have typed throws
 * std::invalid_argument before anything is appended. rawRecord() and declaredCount() go round the
 * encoding and the real count, for reports that do not add up.
 */
#include "support/votereport.h"

#include <stdexcept>

namespace {

// The header takes 4 of these bytes, which leaves 60 for records.
constexpr size_t kReportSize = 64;

// Record kinds the station sends.
enum : uint8_t {
    kFirstChoiceKey = 0x81, // 'A'; 'F' is 0x86
    kNumeric = 0x87,
    kText8 = 0x88,
    kQuizNumeric = 0x89,
    kQuizText8 = 0x8A,
    kText16 = 0x8B,
    kQuizText16 = 0x8C,
};

// The remote's key code of a character typed without the point key.
int plainKeyCode(char c)
{
    if (c == ' ')
        return 1;
    // Letters run on without a gap over this range and the next: A is 3, W is 25, X is 26 and Z is
    // 28.
    if (c >= 'A' && c <= 'W')
        return 3 + (c - 'A');
    if (c >= 'X' && c <= 'Z')
        return 26 + (c - 'X');
    if (c >= '0' && c <= '9')
        return 34 + (c - '0');
    switch (c) {
    case '+':
        return 30;
    case '-':
        return 31;
    case '=':
        return 44;
    case '_':
        return 45;
    case '^':
        return 46;
    // Lower-case letters end up here too; nothing is converted to upper case.
    default:
        return -1;
    }
}

// The code sent after the point key, 0x80 added.
int pointKeyCode(char c)
{
    // After the point key the letters start at 0 instead of 3, so A is 0x80 and Z is 0x99. Digits
    // keep their plain offset of 34: '5' becomes 0x80 + 39 = 0xA7.
    if (c >= 'A' && c <= 'Z')
        return 0x80 + (c - 'A');
    if (c >= '0' && c <= '9')
        return 0x80 + 34 + (c - '0');
    switch (c) {
    case '+':
        return 0x80 + 27;
    case '-':
        return 0x80 + 28;
    case '=':
        return 0x80 + 29;
    case '_':
        return 0x80 + 30;
    case '^':
        return 0x80 + 31;
    default:
        return -1;
    }
}

// Gives the four-bit code of a character in a numeric answer. No character has the code 0, so an
// unused nibble, which stays 0, differs from the digit 0, whose code is 2.
int digitNibble(char c)
{
    if (c == ' ')
        return 1;
    if (c >= '0' && c <= '9')
        return 2 + (c - '0');
    switch (c) {
    case 'E':
        return 12;
    case '-':
        return 13;
    case '^':
        return 14;
    default:
        return -1;
    }
}

} // namespace

// A point and the character after it make one code: "A.5B" becomes 3, 0xA7, 4, three codes for
// four characters.
std::vector<uint8_t> VoteReport::encodeText(const std::string &text, size_t codes)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        int code;
        // A point at the end has nothing to join with and goes to plainKeyCode(), which knows no
        // point, so the text is refused. Two points in a row are refused by pointKeyCode().
        if (text[i] == '.' && i + 1 < text.size()) {
            code = pointKeyCode(text[++i]);
        } else {
            code = plainKeyCode(text[i]);
        }
        if (code < 0)
            throw std::invalid_argument("no key code for a character of \"" + text + "\"");
        out.push_back(static_cast<uint8_t>(code));
    }
    // Checked after encoding because the limit is on codes, not characters. Without it the resize
    // below would silently cut the text.
    if (out.size() > codes)
        throw std::invalid_argument("\"" + text + "\" needs more key codes than the record holds");
    // Fills up with 0, which no character is encoded as: plain codes start at 1 and point codes at
    // 0x80.
    out.resize(codes, 0);
    return out;
}

// Packs up to eight characters into four bytes, two to a byte, and puts the place of the point in
// the fifth. "-12.5" gives the nibbles 13, 3, 4, 7 and a point after three of them, so the field
// is D3 47 00 00 10 in hex.
std::array<uint8_t, 5> VoteReport::encodeNumeric(const std::string &text)
{
    std::vector<int> nibbles;
    int point = -1;
    for (char c : text) {
        if (c == '.') {
            if (point >= 0)
                throw std::invalid_argument("two points in \"" + text + "\"");
            // The point takes no nibble of its own; what is kept is the number of characters
            // before it.
            point = static_cast<int>(nibbles.size());
            continue;
        }
        const int n = digitNibble(c);
        if (n < 0)
            throw std::invalid_argument("no digit code for a character of \"" + text + "\"");
        nibbles.push_back(n);
    }
    // Also keeps the packing below within the first four bytes, so that it cannot run into the
    // byte for the point.
    if (nibbles.size() > 8)
        throw std::invalid_argument("\"" + text + "\" has more than 8 digits");

    std::array<uint8_t, 5> field{};
    size_t byte = 0;
    size_t i = 0;
    for (; i + 1 < nibbles.size(); i += 2)
        field[byte++] = static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]);
    // An odd last character goes into the low half of its byte with the high half 0: "125" becomes
    // 0x34, 0x07.
    if (i < nibbles.size())
        field[byte++] = static_cast<uint8_t>(nibbles[i]);

    switch (point) {
    case -1:
        field[4] = 0x0F;
        break;
    case 1:
        field[4] = 0x40;
        break;
    case 2:
        field[4] = 0x20;
        break;
    case 3:
        field[4] = 0x10;
        break;
    case 4:
        field[4] = 0x07;
        break;
    case 5:
        field[4] = 0x0B;
        break;
    case 6:
        field[4] = 0x0D;
        break;
    case 7:
        field[4] = 0x0E;
        break;
    // Reached for a point before the first character, as in ".5", or after the eighth. "5." is
    // accepted, as its point stands at 1.
    default:
        throw std::invalid_argument("the remote cannot put a point where \"" + text + "\" has it");
    }
    return field;
}

VoteReport &VoteReport::choice(const RemoteId &remote, char key, uint8_t voteSeq)
{
    if (key < 'A' || key > 'F')
        throw std::invalid_argument("choice keys are A to F");
    // The key is carried by the record type alone, so the answer part stays empty: 'C' is sent as
    // 0x83.
    return record(static_cast<uint8_t>(kFirstChoiceKey + (key - 'A')), remote, {}, {}, voteSeq);
}

VoteReport &VoteReport::numeric(const RemoteId &remote, const std::string &text, uint8_t voteSeq)
{
    return numericField(remote, encodeNumeric(text), voteSeq);
}

// Takes the five bytes as they are, so a test can send fields that encodeNumeric() would refuse.
VoteReport &VoteReport::numericField(const RemoteId &remote, const std::array<uint8_t, 5> &field,
                                     uint8_t voteSeq)
{
    return record(kNumeric, remote, {field.begin(), field.end()}, {}, voteSeq);
}

VoteReport &VoteReport::text8(const RemoteId &remote, const std::string &text, uint8_t voteSeq)
{
    return textCodes(remote, encodeText(text, 8), voteSeq);
}

VoteReport &VoteReport::text16(const RemoteId &remote, const std::string &text, uint8_t voteSeq)
{
    return textCodes(remote, encodeText(text, 16), voteSeq);
}

VoteReport &VoteReport::textCodes(const RemoteId &remote, const std::vector<uint8_t> &codes, uint8_t voteSeq)
{
    if (codes.size() != 8 && codes.size() != 16)
        throw std::invalid_argument("text records hold 8 or 16 key codes");
    // The number of codes alone decides the record type, which is why other lengths are refused
    // above.
    return record(codes.size() == 8 ? kText8 : kText16, remote, codes, {}, voteSeq);
}

VoteReport &VoteReport::quizNumeric(const RemoteId &remote, const std::string &text, uint8_t question,
                                    uint8_t quiz, uint8_t voteSeq)
{
    const auto field = encodeNumeric(text);
    // The question number goes before the quiz number, here and in the two self-paced text
    // records.
    return record(kQuizNumeric, remote, {field.begin(), field.end()}, {question, quiz}, voteSeq);
}

VoteReport &VoteReport::quizText8(const RemoteId &remote, const std::string &text, uint8_t question,
                                  uint8_t quiz, uint8_t voteSeq)
{
    return record(kQuizText8, remote, encodeText(text, 8), {question, quiz}, voteSeq);
}

VoteReport &VoteReport::quizText16(const RemoteId &remote, const std::string &text, uint8_t question,
                                   uint8_t quiz, uint8_t voteSeq)
{
    return record(kQuizText16, remote, encodeText(text, 16), {question, quiz}, voteSeq);
}

// Type, the remote's ID, the answer, for self-paced answers the question and
// quiz, and last the vote's sequence number.
VoteReport &VoteReport::record(uint8_t type, const RemoteId &remote, const std::vector<uint8_t> &answer,
                               const std::vector<uint8_t> &selfPaced, uint8_t voteSeq)
{
    records_.push_back(type);
    records_.insert(records_.end(), remote.begin(), remote.end());
    records_.insert(records_.end(), answer.begin(), answer.end());
    records_.insert(records_.end(), selfPaced.begin(), selfPaced.end());
    records_.push_back(voteSeq);
    return *this;
}

VoteReport &VoteReport::rawRecord(const std::vector<uint8_t> &bytes)
{
    // Nothing is added, so the bytes must bring their own type, remote ID and sequence number if
    // the record is to look complete.
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    return *this;
}

VoteReport &VoteReport::declaredCount(uint8_t count)
{
    // A flag of its own, so that a declared count of 0 can be told from none declared.
    countSet_ = true;
    count_ = count;
    return *this;
}

std::vector<uint8_t> VoteReport::bytes() const
{
    std::vector<uint8_t> out(kReportSize, 0);
    out[0] = 0x02;
    out[1] = 0x30;
    out[2] = seq_;
    // Counts the bytes of all records, not the records, and keeps only the low 8 bits: 300 bytes
    // would be announced as 44.
    out[3] = countSet_ ? count_ : static_cast<uint8_t>(records_.size());
    // Record bytes past the 60th are left out while the count above still includes them: 70 bytes
    // are announced as 70, but only 60 are sent.
    for (size_t i = 0; i < records_.size() && 4 + i < kReportSize; ++i)
        out[4 + i] = records_[i];
    return out;
}
