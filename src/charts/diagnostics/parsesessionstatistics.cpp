/*
 * Reads a vote-record file line by line and works out how many votes were received, counted and
 * lost. parseLine() decodes a line and carries the polling state and the remotes already counted
 * from one line to the next. analyse() compares the sequence numbers it returns with the last one
 * seen, and the constructor turns the totals into texts.
 */
#include "charts/diagnostics/parsesessionstatistics.h"

#include "core/logs.h"

#include <QFile>
#include <QStringList>

namespace {

// One bit for each 24-bit ID, 16,777,216 in all.
constexpr quint32 remoteIdSpace = 1u << 24;
const QLatin1String hexExtension(".hex");

// Without its line end, as a text reader hands the line over.
void chopLineEnd(QByteArray &line)
{
    while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r')))
        line.chop(1);
}

} // namespace

// Before the first insert the bitmap is empty, so the size test answers false for any ID.
bool CountedRemotes::contains(quint32 remote) const
{
    return remote < bits.size() && bits[remote];
}

// The mask keeps the index inside the bitmap, which is allocated only on first use. Returning
// early for a known remote keeps members free of duplicates.
void CountedRemotes::insert(quint32 remote)
{
    remote &= remoteIdSpace - 1;
    if (bits.empty())
        bits.resize(remoteIdSpace, false);
    if (bits[remote])
        return;
    bits[remote] = true;
    members.push_back(remote);
}

// Resets just the bits that were set and keeps the bitmap allocated for the next period.
void CountedRemotes::clear()
{
    for (const quint32 remote : members)
        bits[remote] = false;
    members.clear();
}

// The analysis has to come before the texts, which are made from its totals. A file that cannot be
// opened gives zeros. The summary is appended to, not replaced.
ParseSessionStatistics::ParseSessionStatistics(const QString &name, const QString &path, QString &summary,
                                               QObject *parent)
    : QObject(parent)
{
    sessionName = sessionNameOf(name);
    analyse(path);

    totalLossesOfVotes = QString::number(lostVotes);
    totalCountedVotes = QString::number(countedVotes);
    totalCountedVotesAfterPollingStopped = QString::number(votesWhilePollingOff);
    totalRxVotes = QString::number(receivedVotes);
    QString lossList;
    // A pair that occurs twice adds 2 to the lost votes but is listed once, so the list can be
    // shorter than the total.
    for (const QString &pair : lossPairs) {
        seqNumOfLosVotes += QStringLiteral(" %1,").arg(pair);
        lossList += QStringLiteral(" %1").arg(pair);
    }
    sessionRxHostoryFile = path;

    summary += QStringLiteral("Total Losses of Votes: ") + totalLossesOfVotes + QStringLiteral("\n\n") +
               QStringLiteral("Sequence Number of Lost Votes: ") + lossList + QStringLiteral("\n\n") +
               QStringLiteral("Total Counted Vote Records: ") + totalCountedVotes + QStringLiteral("\n\n") +
               QStringLiteral("Total Received Vote Records: ") + totalRxVotes + QStringLiteral("\n\n") +
               QStringLiteral("Session Received Vote History File: ") + path;
}

QString ParseSessionStatistics::sessionNameOf(const QString &name)
{
    // Only the extension goes: "a.hexagon" keeps its name.
    return name.endsWith(hexExtension) ? name.chopped(hexExtension.size()) : name;
}

void ParseSessionStatistics::analyse(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;

    bool polling = false;
    CountedRemotes countedRemotes;
    CountedFlags countedFlags;
    QVector<quint8> sequenceList;
    sequenceList.reserve(256);
    int lastSequenceNumber = 0;
    qint64 voteLines = 0;
    QByteArray previousLine;
    qint64 lineNumber = 0;
    const bool logLines = bx7Category().isDebugEnabled();

    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        chopLineEnd(line);
        ++lineNumber;

        // parseLine() only adds to these two, so they must be emptied for each line.
        countedFlags.reset();
        sequenceList.clear();
        if (parseLine(line, polling, countedFlags, sequenceList, countedRemotes)) {
            const bool repeatedLine = line == previousLine;
            for (const quint8 number : qAsConst(sequenceList)) {
                // Counts distinct sequence numbers per line, not records: two records with the
                // same number in one line add 1.
                ++receivedVotes;
                if (!polling)
                    ++votesWhilePollingOff;
                if (countedFlags[number])
                    ++countedVotes;
                // The first vote line has nothing to be compared with. An exact repeat of the line
                // before is left out too: a line with 7 and 8 sent again would otherwise show 7
                // after 8 as a gap.
                if (voteLines > 0 && !repeatedLine) {
                    // Numbers may advance by one, stay the same or wrap from 255 to 0. The wrap
                    // needs its own test because the sum is an int, giving 256. A jump from 5 to 9
                    // is one loss, noted as (5,9), however many numbers were skipped.
                    const bool inStep = number == lastSequenceNumber + 1 || number == lastSequenceNumber ||
                                        (number == 0 && lastSequenceNumber == 255);
                    if (!inStep) {
                        ++lostVotes;
                        writeLogDump(QtDebugMsg, QStringLiteral("ParseSessionStatistics(): loss of vote "
                                                                "--lastSequenceNumber=%1, sequenceNumber=%2, "
                                                                "rawLineNum=%3")
                                                     .arg(lastSequenceNumber)
                                                     .arg(number)
                                                     .arg(lineNumber));
                        lossPairs.insert(QStringLiteral("(%1,%2)").arg(lastSequenceNumber).arg(number));
                    }
                }
                lastSequenceNumber = number;
            }
            ++voteLines;
        }
        if (logLines)
            BXDEBUG.noquote() << QString::fromLocal8Bit(line);
        previousLine = line;
    }
}

bool ParseSessionStatistics::parseLine(const QByteArray &line, bool &polling, CountedFlags &countedFlags,
                                       QVector<quint8> &sequenceList, CountedRemotes &countedRemotes)
{
    if (line.isEmpty())
        return false;
    // fromHex skips whatever is not a hexadecimal digit.
    const QByteArray record = QByteArray::fromHex(line);
    // Four header bytes come first; byte 3 holds the length of what follows.
    if (record.size() < 4)
        return false;
    const auto byte = [&record](int i) { return quint8(record.at(i)); };

    if (byte(0) == commandReply) {
        // Only acknowledged commands change the polling state. A start also opens a new period in
        // which each remote can be counted again.
        if (byte(2) == acknowledged) {
            if (byte(1) == startCommand) {
                polling = true;
                countedRemotes.clear();
            } else if (byte(1) == stopCommand) {
                polling = false;
            }
        }
        return false;
    }
    if (byte(0) != dataRecord || byte(1) != voteData)
        return false;

    const int length = byte(3);
    // The size test on byte 4 is needed here because the check for a record that is too short
    // comes afterwards.
    if (length == voteRecordSize && record.size() > 4 && byte(4) == notVoteType)
        return false;
    if (record.size() < length + 4)
        return false;

    // Bytes beyond the last whole record are ignored: a length of 12 gives two records, at offsets
    // 4 and 9.
    const int records = length / voteRecordSize;
    for (int k = 0; k < records; ++k) {
        const int at = 4 + voteRecordSize * k;
        // The ID is stored high byte first: 12 34 56 in hexadecimal becomes 0x123456.
        const quint32 remote = quint32(byte(at + 1)) << 16 | quint32(byte(at + 2)) << 8 | byte(at + 3);
        const quint8 number = byte(at + 4);
        if (!sequenceList.contains(number))
            sequenceList.append(number);
        // A remote counts once per period, with its first vote while polling is on. Flags are kept
        // by sequence number, so among records of a line sharing a number the last one decides.
        if (polling && !countedRemotes.contains(remote)) {
            countedFlags.set(number);
            countedRemotes.insert(remote);
        } else {
            countedFlags.reset(number);
        }
    }
    return true;
}
