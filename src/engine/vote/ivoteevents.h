#pragma once

#include <QString>

// Vote and vote-session callbacks the engine makes, mostly on its worker
// threads. Implemented by the Qt bridge VoteEventsQt.
class IVoteEvents
{
public:
    virtual ~IVoteEvents() = default;
    virtual void voteAnswerReceived(QString clickerID, bool isSppPolling, int qIndex) = 0;
    virtual void voteStarted() = 0;
    virtual void voteStopping() = 0;
    virtual void voteStopped() = 0;
    virtual void registerRemote(QString code, QString clickerID) = 0;
    virtual void unregisterRemote(QString clickerID) = 0;
    virtual void captureRemoteID(QString code, QString clickerID) = 0;
};
