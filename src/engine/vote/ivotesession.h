#pragma once

#include "engine/vote/ivotesessionmutators.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QTime>
#include <QUuid>

#include <atomic>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class BallotixSettings;
class IVoteEvents;
class IVoteSessionStack;
class TotalAnswers;

// One question's vote session, the common part of ordinary, roll-call and
// capture sessions. Votes arrive on the vote sources' threads; status, times
// and results are handled on the GUI thread.
//
// The session's vote list, vote maps, times and status change under
// votesMutex. A vote is admitted only while the session is not Finished, and
// setting Finished waits for the votes being counted, so once it returns the
// session no longer changes and the file writers read it without racing.
class IVoteSession : public IVoteSessionMutators
{
public:
    IVoteSession(unsigned int id, IVoteConstants::VoteMode voteMode, bool anonymous, bool demographics,
                 unsigned int questionNumber, IVoteEvents *events, BallotixSettings *settings,
                 IVoteSessionStack *stack, int numOfQuestions, int quizID, ISppProgress *sppProgress);
    IVoteSession(const IVoteSession &) = delete;
    IVoteSession &operator=(const IVoteSession &) = delete;
    ~IVoteSession() override;

    // Stamps the times and raises the vote events. Finished first waits for
    // the votes being counted: never call it holding a lock the vote path
    // takes (the stack's registered table, the tally).
    void setVoteStatus(VoteStatus status) override;
    void aVoteIsLostSlot() override;
    void aReportIsLostSlot() override;

    virtual void setQBaseSessionID(const std::string &id, const int &baseIdx);
    virtual std::string getQBaseSessionID(const int &baseIdx) const;
    virtual void setBaseQuestionNumber(const int &number, const int &baseIdx);
    virtual int getBaseQuestionNumber(const int &baseIdx) const;
    virtual void setUuid(QUuid uuid);
    virtual QUuid getUuid();
    virtual void registerUsage() = 0;
    virtual void unregisterUsage() = 0;
    virtual boost::posix_time::ptime getStartPTime();
    virtual boost::posix_time::ptime getStopPTime();
    virtual QString getStartTimeString();
    virtual QString getStopTimeString();
    virtual QDateTime getStartDateTime();
    virtual QDateTime getStopDateTime();
    virtual QTime getStartQTime();
    virtual QTime getStopQTime();
    virtual QDateTime ptimeToQDateTime(const boost::posix_time::ptime &t);
    virtual QTime ptimeToQTime(const boost::posix_time::ptime &t);
    virtual int getElapsedSeconds();
    virtual QString getElapsedTimeString();
    virtual bool isAnonymous();
    virtual bool isDemographics();
    virtual unsigned int getQuestionNumber();
    virtual TotalAnswers *getTotalAnswers() = 0;
    virtual void setCorrectAnswer(const QString &answer) = 0;
    virtual void unsetCorrectAnswer(const QString &answer) = 0;
    virtual QList<QString> getCorrectAnswers() = 0;
    virtual bool isCorrectAnswer(const QString &answer) = 0;
    virtual bool isRegisteredRemote(QString clickerID) const;
    virtual void setName(const QString &name);
    virtual QString getName();
    virtual int getPrecision() = 0;
    virtual void setPrecision(int precision) = 0;
    // Called by the tally, with its lock held, once it has judged a vote.
    virtual void addAcceptedVote(IVoteElement *vote, QString clickerID) = 0;
    virtual void addRejectedVote(IVoteElement *vote, QString clickerID) = 0;
    // The tally's verdicts on a run of votes, in order, as the two calls
    // above one by one.
    struct Verdict
    {
        IVoteElement *vote;
        const QString *clickerID;
        bool accepted;
    };
    virtual void addVerdicts(const std::vector<Verdict> &verdicts);
    virtual void changePrecision(const int &precision, int questionNum) = 0;
    virtual bool getResultsNum() = 0;
    virtual void setResultsNum(const bool &resultsNum, int questionNum) = 0;
    virtual void getResults(QString clickerID, QMap<int, QMap<QString, QList<IVoteElement *>>> &results) = 0;

    void insertQBaseSessionID(QString id, const int &baseIdx);

    // Copies for readers; the elements stay owned by the session.
    QList<IVoteElement *> getVotes() const;
    QMap<QString, IVoteElement *> getAcceptedVotes() const;
    QMap<QString, IVoteElement *> getRejectedVotes() const;
    QMap<int, QMap<QString, IVoteElement *>> getAcceptedVotesByQuestion() const;
    QMap<int, QMap<QString, IVoteElement *>> getRejectedVotesByQuestion() const;
    QMultiMap<QString, IVoteElement *> getVoteHistory() const;

    // The same maps read in place, for readers that would only walk a copy:
    // read gets a const QHash<QString, IVoteElement *> & (the newest vote per
    // remote) or a const QHash<QString, QList<IVoteElement *>> & (every vote
    // per remote, newest first), under the votes lock. It must not call into
    // the session or take a lock of the vote path (the tally's is taken
    // before this one there).
    template <typename Read> void readAcceptedVotes(Read &&read) const
    {
        std::lock_guard<std::mutex> guard(votesMutex);
        read(qAsConst(acceptedVotes));
    }
    template <typename Read> void readVoteHistory(Read &&read) const
    {
        std::lock_guard<std::mutex> guard(votesMutex);
        read(qAsConst(voteHistory));
    }

protected:
    enum class Admission { Dropped, KeptOnly, Admitted };
    // First step of every addVote: takes ownership of the vote. Dropped: the
    // session is Finished and the vote was deleted. KeptOnly: kept in the
    // list but not to be counted (NotStarted). Admitted: to be judged and
    // counted; the caller calls voteDone() when it has finished with it.
    Admission admitVote(IVoteElement *vote);
    void voteDone();
    // admitVote for a run of votes under one lock: the admitted ones go to
    // `admitted` in order; voteDone(count) when finished with them.
    void admitVotes(IVoteElement *const *votes, size_t count, std::vector<IVoteElement *> &admitted);
    void voteDone(size_t count);

    mutable std::mutex votesMutex;
    std::condition_variable votesDoneCondition;
    int votesInFlight = 0;

    // The per-remote vote maps are written for every vote and read once
    // voting is over, so they are kept by hash; the getters give them in
    // remote-ID order.
    QHash<QString, IVoteElement *> acceptedVotes;
    QMap<int, QHash<QString, IVoteElement *>> acceptedVotesByQuestion;
    // Every accepted vote per remote, newest first.
    QHash<QString, QList<IVoteElement *>> voteHistory;
    IVoteSessionStack *stack;
    QHash<QString, IVoteElement *> rejectedVotes;
    QMap<int, QHash<QString, IVoteElement *>> rejectedVotesByQuestion;
    boost::posix_time::ptime startTime;
    boost::posix_time::ptime stopTime;
    IVoteEvents *events;
    BallotixSettings *settings;
    QList<IVoteElement *> votes;
    bool anonymous;
    bool demographics;
    unsigned int questionNumber;
    QString name;
    QMap<int, QString> baseSessionIDs;
    QMap<int, int> baseQuestionNumbers;
    // Read by the tally on the vote sources' threads.
    std::atomic<bool> resultsNum{true};
    QUuid uuid;
};
