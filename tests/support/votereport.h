// A vote report as the first-generation base station builds it: a header with
// the report's sequence number and byte count, then one record per vote the
// remotes sent, each with the remote's ID and its own vote sequence number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using RemoteId = std::array<uint8_t, 3>;

class VoteReport
{
public:
    explicit VoteReport(uint8_t reportSeq) : seq_(reportSeq) {}

    // A key 'A' to 'F'.
    VoteReport &choice(const RemoteId &remote, char key, uint8_t voteSeq);
    // Up to 8 of ' ', '0'-'9', 'E', '-', '^' and at most one '.'.
    VoteReport &numeric(const RemoteId &remote, const std::string &text, uint8_t voteSeq);
    VoteReport &numericField(const RemoteId &remote, const std::array<uint8_t, 5> &field, uint8_t voteSeq);
    // Letters, digits, ' ', '+', '-', '=', '_', '^'; a '.' joins the next
    // character into one key code, as the remotes' point key does.
    VoteReport &text8(const RemoteId &remote, const std::string &text, uint8_t voteSeq);
    VoteReport &text16(const RemoteId &remote, const std::string &text, uint8_t voteSeq);
    // Key codes as they are, 8 or 16 of them.
    VoteReport &textCodes(const RemoteId &remote, const std::vector<uint8_t> &codes, uint8_t voteSeq);
    VoteReport &quizNumeric(const RemoteId &remote, const std::string &text, uint8_t question, uint8_t quiz,
                            uint8_t voteSeq);
    VoteReport &quizText8(const RemoteId &remote, const std::string &text, uint8_t question, uint8_t quiz,
                          uint8_t voteSeq);
    VoteReport &quizText16(const RemoteId &remote, const std::string &text, uint8_t question, uint8_t quiz,
                           uint8_t voteSeq);
    VoteReport &rawRecord(const std::vector<uint8_t> &bytes);
    // Puts `count` in the byte-count field instead of the records' real size.
    VoteReport &declaredCount(uint8_t count);

    // The 64-byte input report; records past its end are cut off.
    std::vector<uint8_t> bytes() const;
    size_t recordBytes() const { return records_.size(); }

    static std::vector<uint8_t> encodeText(const std::string &text, size_t codes);
    static std::array<uint8_t, 5> encodeNumeric(const std::string &text);

private:
    VoteReport &record(uint8_t type, const RemoteId &remote, const std::vector<uint8_t> &answer,
                       const std::vector<uint8_t> &selfPaced, uint8_t voteSeq);

    uint8_t seq_;
    bool countSet_ = false;
    uint8_t count_ = 0;
    std::vector<uint8_t> records_;
};
