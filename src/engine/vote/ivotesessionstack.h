#pragma once

#include <QString>

class IVoteEvents;
class IVoteSession;

// The in-memory stack of vote sessions as a vote session sees its owner: the
// registered-remote test, the usage counter that keeps the stack from being
// cleared while a holder uses one of its sessions, and the correct answers
// handed on to the stored session data. Called from engine threads as well as
// the GUI thread, so implementations guard their state.
class IVoteSessionStack
{
public:
    virtual ~IVoteSessionStack();

    virtual bool hasCurrentSession() = 0;
    // The current vote session, null when there is none; the base LCD texts
    // read it every second.
    virtual IVoteSession *getCurrentVoteSession();
    // The current session is a self-paced one.
    virtual bool isSppSession();
    // The vote-event bridge the stack's sessions report to; the polling
    // toolbar counts votes from its signals.
    virtual IVoteEvents *getVoteEvents();
    // The results windows' look-ups; without an override the stack is empty.
    // True while the stack has a current vote session.
    virtual bool hasCurrentVoteSession();
    // Question number of the newest session that is no demographics poll; 0
    // when there is none.
    virtual unsigned int getLastQuestionNumber() const;
    // Highest session ID; 0 when the stack is empty.
    virtual unsigned int getLastVoteSessionID() const;
    virtual IVoteSession *getVoteSession(const unsigned int &voteSessionID);
    virtual IVoteSession *getVoteSessionByQuestionNumber(const int &questionNumber);
    virtual bool isRegistered(QString clickerID) = 0;
    virtual void registerUsage() = 0;
    virtual void unregisterUsage() = 0;
    virtual void setCorrectAnswer(unsigned int voteSessionID, QString answer) = 0;
    virtual void unsetCorrectAnswer(unsigned int voteSessionID, QString answer) = 0;
};
