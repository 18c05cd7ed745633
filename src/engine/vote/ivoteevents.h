#pragma once

#include <QString>

#include <vector>

// Vote and vote-session callbacks the engine makes, mostly on its worker
// threads. Implemented by the Qt bridge VoteEventsQt.
class IVoteEvents
{
public:
    virtual ~IVoteEvents() = default;
    // totalVotes: the session's count once this vote is in, so a receiver
    // that shows it need not ask the tally again.
    virtual void voteAnswerReceived(QString clickerID, bool isSppPolling, int qIndex, int totalVotes = 0) = 0;
    struct ReceivedAnswer
    {
        QString clickerID;
        bool isSppPolling;
        int qIndex;
        int totalVotes = 0;
    };
    // A run of answers in order, as voteAnswerReceived one by one; taken
    // (moved from) by the call.
    virtual void voteAnswersReceived(std::vector<ReceivedAnswer> &answers)
    {
        for (ReceivedAnswer &answer : answers)
            voteAnswerReceived(std::move(answer.clickerID), answer.isSppPolling, answer.qIndex,
                               answer.totalVotes);
    }
    virtual void voteStarted() = 0;
    virtual void voteStopping() = 0;
    virtual void voteStopped() = 0;
    virtual void registerRemote(QString code, QString clickerID) = 0;
    virtual void unregisterRemote(QString clickerID) = 0;
    virtual void captureRemoteID(QString code, QString clickerID) = 0;
};
