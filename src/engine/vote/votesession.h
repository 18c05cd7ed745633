#pragma once

#include "engine/vote/ivotesession.h"

#include <QSet>

// The vote session of an ordinary question or of a self-paced run: judges
// every vote, counts it in its tally and announces it.
class VoteSession : public IVoteSession
{
public:
    VoteSession(unsigned int id, IVoteConstants::VoteMode voteMode, bool anonymous, bool demographics,
                unsigned int questionNumber, IVoteEvents *events, BallotixSettings *settings,
                IVoteSessionStack *stack, int numOfQuestions = 0, int quizID = 0,
                ISppProgress *sppProgress = nullptr);
    ~VoteSession() override;

    void addVote(IVoteElement *vote) override;
    // Each lock once for the run: admission, tally, vote maps.
    void addVotes(IVoteElement *const *votes, size_t count) override;
    bool takesVoteRuns() const override { return true; }
    void registerUsage() override;
    void unregisterUsage() override;
    TotalAnswers *getTotalAnswers() override;
    void setCorrectAnswer(const QString &answer) override;
    void unsetCorrectAnswer(const QString &answer) override;
    QList<QString> getCorrectAnswers() override;
    bool isCorrectAnswer(const QString &answer) override;
    bool isRegisteredRemote(QString clickerID) const override;
    int getPrecision() override;
    void setPrecision(int precision) override;
    void addAcceptedVote(IVoteElement *vote, QString clickerID) override;
    void addRejectedVote(IVoteElement *vote, QString clickerID) override;
    void addVerdicts(const std::vector<Verdict> &verdicts) override;
    void changePrecision(const int &precision, int questionNum) override;
    bool getResultsNum() override;
    void setResultsNum(const bool &resultsNum, int questionNum) override;
    void getResults(QString clickerID, QMap<int, QMap<QString, QList<IVoteElement *>>> &results) override;

private:
    bool isAcceptable(const IVoteElement *vote, const QString &answer) const;
    bool isCounted(const IVoteElement *vote) const;
    // The vote maps' change for one verdict; votesMutex held.
    void recordAccepted(IVoteElement *vote, const QString &clickerID);
    void recordRejected(IVoteElement *vote, const QString &clickerID);

    TotalAnswers *totalAnswers;
    QSet<QString> correctAnswerSet;
};
