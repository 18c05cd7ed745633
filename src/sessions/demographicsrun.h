#pragma once

#include <QString>
#include <QStringList>

// The demographic questions of the running meeting as the session exporter
// stores their votes: the questions' seed IDs in menu order, the one being
// polled (1 for the first, 0 for none), whether all are run in turn, and
// whether a question or run has just ended. The toolbar and the polling
// states set it; made once at start-up, GUI thread only.
class DemographicsRun
{
public:
    void setQuestions(const QStringList &seedIds) { seeds = seedIds; }
    int count() const { return seeds.size(); }

    int index() const { return current; }
    void setIndex(int value) { current = value; }
    bool isRunAll() const { return runAll; }
    void setRunAll(bool value) { runAll = value; }
    bool isDone() const { return done; }
    void setDone(bool value) { done = value; }

    // The seed ID of the question being polled, empty when none is.
    QString currentSeedId() const
    {
        return current >= 1 && current <= seeds.size() ? seeds.at(current - 1) : QString();
    }

private:
    QStringList seeds;
    int current = 0;
    bool runAll = false;
    bool done = false;
};
