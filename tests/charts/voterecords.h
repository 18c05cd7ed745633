// Lines of a vote-record file as a base station's input reports would give
// them: 64-byte reports in upper-case hexadecimal.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <initializer_list>

namespace voterecords {

constexpr int reportSize = 64;

// The defaulted type comes last, so a vote can be written as {remote, sequence}.
struct Vote
{
    quint32 remote;
    quint8 sequence;
    quint8 type = 0x01;
};

inline QByteArray padded(QByteArray bytes)
{
    // Longer input comes back uncut. With a 4-byte header and 5 bytes a vote, twelve votes fill 64
    // bytes exactly; a thirteenth makes a line longer than a report.
    if (bytes.size() < reportSize)
        bytes.append(reportSize - bytes.size(), '\0');
    return bytes;
}

inline QByteArray voteBytes(const Vote &vote)
{
    QByteArray bytes;
    bytes.append(char(vote.type));
    // Only the low 24 bits of remote are written, high byte first: 0xA1B2C3 gives A1 B2 C3.
    bytes.append(char(vote.remote >> 16));
    bytes.append(char(vote.remote >> 8));
    bytes.append(char(vote.remote));
    bytes.append(char(vote.sequence));
    return bytes;
}

// A data report carrying the votes; length -1 gives the true payload length.
inline QByteArray dataReport(std::initializer_list<Vote> votes, int length = -1, bool pad = true)
{
    QByteArray payload;
    for (const Vote &vote : votes)
        payload += voteBytes(vote);
    // The explicit count keeps the zero byte, at which a plain C string would end.
    QByteArray bytes("\x02\x30\x00", 3);
    // Two votes give 0x0A here; a length passed in replaces that and leaves the payload as it is.
    bytes.append(char(length < 0 ? payload.size() : length));
    bytes += payload;
    return (pad ? padded(bytes) : bytes).toHex().toUpper();
}

inline QByteArray votes(std::initializer_list<Vote> votes)
{
    return dataReport(votes);
}

inline QByteArray reply(quint8 command, quint8 status = 0xAA)
{
    QByteArray bytes;
    bytes.append('\x01');
    bytes.append(char(command));
    bytes.append(char(status));
    return padded(bytes).toHex().toUpper();
}

inline QByteArray start()
{
    return reply(0x11);
}

inline QByteArray stop()
{
    return reply(0x12);
}

inline bool writeLines(const QString &path, const QList<QByteArray> &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QByteArray &line : lines)
        file.write(line + "\r\n");
    // Flushing here lets a failed write of the buffered lines show in the result.
    return file.flush();
}

} // namespace voterecords
