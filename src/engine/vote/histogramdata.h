#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

class BallotixSettings;
class RichQClickerAnswer;

// Histogram and statistics of the numeric answers of one question, over the
// answer records of its tally. The records are read live: callers hold the
// tally's lock while they ask for anything that recomputes (the tally's own
// getters do). Recomputations are serialised by this object's own lock.
class HistogramData
{
public:
    HistogramData(QMap<QString, RichQClickerAnswer *> *answers, BallotixSettings *settings, int binNumber);

    // Marks the histogram for recomputation; safe from any thread.
    void setDirty();
    void setBinNumber(unsigned int bins);

    // The object literal the histogram page draws; always recomputed.
    QString getHistogramDataJSON(unsigned int totalVotes);
    // Answers inside the histogram's range.
    int getNumInHisto();
    // Answers taking part (all, or the registered ones only).
    int getTotalVotesRegistered();
    // Bin label to count, the upper edge's label included with 0.
    QMap<QString, int> getVisualizedDataSource();
    int getBinNumber();

    // "[low ; high[" per bin ("[low ; high]" for the last) and the bins' keys.
    void getIntervals(QStringList &intervals, QStringList &keys);

    static QString binEdgeLabel(double value);

private:
    void recomputeIfDirtyUnlocked();
    void recomputeHistogramFromSratchUnlocked();
    bool onlyRegistered() const;

    QList<double> edges;
    QList<int> counts;
    QStringList labels;
    QMap<QString, RichQClickerAnswer *> *answers;
    BallotixSettings *settings;
    int binNumber;
    std::mutex lock;
    double min = 0;
    double max = 0;
    double mean = 0;
    double median = 0;
    double stdev = 0;
    const int minAnswersForMedianRange = 4;
    const int stdevRangeFactor = 4;
    int countedAnswers = 0;
    int shownAnswers = 0;
    int answerCount = 0;
    QMap<QString, int> labelCounts;
    std::atomic<bool> dirty{true};
};
