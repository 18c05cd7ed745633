#pragma once

#include "engine/vote/ivotesession.h"

#include <memory>

class RollCallModel;

// The vote session current while roll call runs: every key press goes on to
// the roll-call model on the engine's parser thread; nothing is tallied.
class RollCallSession : public IVoteSession
{
public:
    RollCallSession(RollCallModel *model, IVoteEvents *events);
    ~RollCallSession() override;

    void addVote(IVoteElement *vote) override;
    void registerUsage() override {}
    void unregisterUsage() override {}
    // An empty tally, so readers of the current session find one.
    TotalAnswers *getTotalAnswers() override { return tally.get(); }
    void setCorrectAnswer(const QString &) override {}
    void unsetCorrectAnswer(const QString &) override {}
    QList<QString> getCorrectAnswers() override { return {}; }
    bool isCorrectAnswer(const QString &) override { return false; }
    int getPrecision() override { return 0; }
    void setPrecision(int) override {}
    void addAcceptedVote(IVoteElement *, QString) override {}
    void addRejectedVote(IVoteElement *, QString) override {}
    void changePrecision(const int &, int) override {}
    bool getResultsNum() override { return false; }
    void setResultsNum(const bool &, int) override {}
    void getResults(QString, QMap<int, QMap<QString, QList<IVoteElement *>>> &) override {}

private:
    RollCallModel *model;
    std::unique_ptr<TotalAnswers> tally;
};
