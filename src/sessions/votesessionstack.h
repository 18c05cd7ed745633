#pragma once

#include "engine/vote/ivoteconstants.h"
#include "engine/vote/ivotesessionstack.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class BallotixSettings;
class CaptureBaseCodeModel;
class IVoteEvents;
class IVoteSession;
class RollCallModel;
class ISppProgress;
class RemoteIDWatcher;
class VoteSessionStackProcess;

// The one in-memory record of the class meeting that runs in the current
// course: one vote session per polled question (or per self-paced quiz), the
// current session the vote sources feed, the course's registered remotes, the
// meeting's running answer tallies and the usage counter that lets the end of
// a meeting wait for every user of a session.
//
// Everything but the usage counter and the registered-remote test runs on the
// GUI thread without locks. The registered-remote test is asked by the tally
// on the engine's threads, so it reads an immutable snapshot that the GUI
// thread swaps whole.
class VoteSessionStack : public IVoteSessionStack
{
public:
    // How a later subsystem makes the roll-call session; without one a plain
    // multiple-choice session stands in, counted nowhere.
    using RollCallSessionMaker = std::function<IVoteSession *(RollCallModel *, IVoteEvents *)>;

    VoteSessionStack(IVoteEvents *voteEvents, BallotixSettings *settings,
                     RollCallModel *rollCallModel = nullptr, CaptureBaseCodeModel *captureModel = nullptr);
    ~VoteSessionStack() override;
    VoteSessionStack(const VoteSessionStack &) = delete;
    VoteSessionStack &operator=(const VoteSessionStack &) = delete;

    // Read and written directly by the processor, the exporter and resume.
    QMap<unsigned int, IVoteSession *> voteSessions;
    QMap<int, unsigned int> questionSessionIds;
    IVoteSession *currentSession = nullptr;
    QMap<QString, unsigned int> responseTotals;
    QMap<QString, unsigned int> answerTotals;
    QMap<QString, unsigned int> remoteAnswerCounts;
    // Normal form of the remote ID (see registeredKey) to the file's second
    // column. Written only through loadRegisteredRemotes and reInit, which
    // also publish the snapshot the engine's threads read.
    QMap<QString, QString> registeredRemotes;

    IVoteEvents *voteEvents;
    BallotixSettings *settings;
    VoteSessionStackProcess *process = nullptr;
    RollCallModel *rollCallModel;
    CaptureBaseCodeModel *captureModel;
    bool resumed = false;
    QUuid stackUuid;
    unsigned int sppNumOfQuestions = 0;
    unsigned int sppQuizId = 0;
    bool sppSession = false;
    ISppProgress *sppProgress = nullptr;
    QMap<int, QString> sourceSessions;

    // The key a registered remote is filed and looked up under: the long
    // normal form of the ID in upper case, so neither the case of the
    // hexadecimal digits nor the ID's length decides a match.
    static QString registeredKey(const QString &clickerID);

    void setProcess(VoteSessionStackProcess *stackProcess);
    void setRollCallSessionMaker(RollCallSessionMaker maker);
    void reInit();
    void loadRegisteredRemotes();
    void refreshRegisteredRemotes();
    unsigned int newVoteSessionWithPrecision(IVoteConstants::VoteMode mode, bool anonymous,
                                             unsigned int precision, bool demographics,
                                             unsigned int demographicsQuestion);
    unsigned int newVoteSession(IVoteConstants::VoteMode mode, bool anonymous, bool demographics,
                                unsigned int demographicsQuestion);
    unsigned int newSppVoteSession(IVoteConstants::VoteMode mode, bool anonymous, int numOfQuestions,
                                   int quizId, ISppProgress *progress);
    unsigned int getNumOfQuestions() const;
    unsigned int getQuizId() const;
    bool isSppSession() override;
    IVoteEvents *getVoteEvents() override { return voteEvents; }
    IVoteSession *newRollCallSession();
    void closeRollCallSession();
    IVoteSession *newCaptureBaseCodeSession();
    void closeCaptureBaseCodeSession();
    void countQuestionAnswers(QMap<QString, unsigned int> &out, int questionNumber);
    // counted, when given, receives each voter's counted answer in the
    // order they were counted (the meeting's remotes in ID order, then any
    // new to it): a stop storing the session next need not ask the tally
    // for them again.
    void countSessionAnswers(QMap<QString, unsigned int> &out,
                             std::vector<std::pair<QString, QString>> *counted = nullptr);
    void recountSessionAnswers(IVoteSession *session, QMap<QString, unsigned int> &out);
    void correctAnswerSet(unsigned int sessionId, QString answer);
    void correctAnswerUnset(unsigned int sessionId, QString answer);
    unsigned int getLastVoteSessionID() const override;
    unsigned int getLastQuestionNumber() const override;
    IVoteSession *getVoteSessionById(const unsigned int &id) const;
    IVoteSession *getVoteSessionByQuestion(const int &questionNumber) const;
    void resetStackUuid();
    void setSourceSession(QString reply, const int &sourceKey);
    QString getSourceSession(const int &sourceKey) const;
    unsigned int previousVoteSession();
    unsigned int nextVoteSession();
    void changePrecision(int precision, unsigned int sessionId);
    int getUsageCount();
    // Waits until no user holds a session, at most usageWaitLimit in all;
    // false (and a log line) when users were still left at the limit, so the
    // GUI thread is never held for ever by a user that never lets go.
    bool waitUnusage();
    bool isResumed() const;
    void setResumed(bool value);
    QUuid getStackUuid();

    // The engine's view of the stack.
    bool hasCurrentSession() override;
    IVoteSession *getCurrentVoteSession() override;
    bool isRegistered(QString clickerID) override;
    void registerUsage() override;
    // Never takes the counter below 0: an extra release is logged and ignored.
    void unregisterUsage() override;
    void setCorrectAnswer(unsigned int voteSessionID, QString answer) override;
    void unsetCorrectAnswer(unsigned int voteSessionID, QString answer) override;

    // The results windows' view of the stack.
    IVoteSession *getVoteSession(const unsigned int &voteSessionID) override
    {
        return getVoteSessionById(voteSessionID);
    }
    IVoteSession *getVoteSessionByQuestionNumber(const int &questionNumber) override
    {
        return getVoteSessionByQuestion(questionNumber);
    }

    std::chrono::milliseconds usageWaitLimit{10000};

private:
    using RegisteredSet = QSet<QString>;
    void publishRegistered();
    void makeCurrentNewest();
    bool isSpecial(IVoteSession *session) const;

    int usageCount = 0;
    std::mutex usageMutex;
    std::condition_variable usageCondition;

    // Swapped whole on the GUI thread; the engine's threads copy the pointer
    // under the small lock and read the set without it.
    std::shared_ptr<const RegisteredSet> registeredSnapshot;
    std::mutex snapshotMutex;

    RollCallSessionMaker rollCallMaker;
    // Its notification reloads the registered remotes.
    std::unique_ptr<RemoteIDWatcher> remoteIdWatcher;
};
