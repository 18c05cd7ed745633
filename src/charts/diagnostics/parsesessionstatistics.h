#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <bitset>
#include <cstdint>
#include <set>
#include <vector>

// The remotes already counted in the current polling period. Remote IDs are
// 24 bits wide, so a bitmap answers membership without hashing; the members
// are remembered as well so that a new period clears only what was set.
class CountedRemotes
{
public:
    bool contains(quint32 remote) const;
    void insert(quint32 remote);
    void clear();
    int size() const { return int(members.size()); }

private:
    std::vector<bool> bits;
    std::vector<quint32> members;
};

// Vote-loss analysis of one vote-record file: one raw base-station input
// report per line in hexadecimal. Losses are gaps in the running 8-bit
// sequence number of the vote records. The whole analysis runs in the
// constructor; the object is used once.
class ParseSessionStatistics : public QObject
{
    Q_OBJECT
public:
    // Sequence number -> the line counted the vote record carrying it.
    using CountedFlags = std::bitset<256>;

    static constexpr quint8 commandReply = 1;
    static constexpr quint8 dataRecord = 2;
    static constexpr quint8 startCommand = 0x11;
    static constexpr quint8 stopCommand = 0x12;
    static constexpr quint8 acknowledged = 0xAA;
    static constexpr quint8 voteData = 0x30;
    static constexpr quint8 notVoteType = 0x86;
    static constexpr int voteRecordSize = 5;

    ParseSessionStatistics(const QString &name, const QString &path, QString &summary,
                           QObject *parent = nullptr);

    // Decodes one line and updates the state given; true for a vote line.
    // sequenceList receives the line's distinct sequence numbers in order of
    // first appearance, countedFlags whether each was counted.
    static bool parseLine(const QByteArray &line, bool &polling, CountedFlags &countedFlags,
                          QVector<quint8> &sequenceList, CountedRemotes &countedRemotes);

    // The session name shown for a name that may end in ".hex".
    static QString sessionNameOf(const QString &name);

    // The seven results, as the statistics dialogs show them.
    QString sessionName;
    QString totalLossesOfVotes;
    QString seqNumOfLosVotes;
    QString totalCountedVotes;
    QString totalCountedVotesAfterPollingStopped;
    QString totalRxVotes;
    QString sessionRxHostoryFile;

private:
    void analyse(const QString &path);

    qint64 receivedVotes = 0;
    qint64 countedVotes = 0;
    qint64 votesWhilePollingOff = 0;
    qint64 lostVotes = 0;
    // Text order, each pair once.
    std::set<QString> lossPairs;
};
