#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

class BallotixSettings;
class RichQClickerAnswer;

// Histogram and statistics of the numeric answers of one question, over the
// answer records of its tally. The records are read live: callers hold the
// tally's lock while they ask for anything that recomputes (the tally's own
// getters do). Recomputations are serialised by this object's own lock.
//
// Only the operations that say so write the records back (bin index,
// in-histogram flag, shown answer): their callers hold the tally's lock for
// writing, so no reader of the records runs meanwhile. The others recompute
// the histogram itself and leave the records alone, which is all a reader
// under the tally's read lock may do.
class HistogramData
{
public:
    HistogramData(QMap<QString, RichQClickerAnswer *> *answers, BallotixSettings *settings, int binNumber);

    // Marks the histogram for recomputation; safe from any thread.
    void setDirty();
    // Recomputes at once and writes the records back: tally's write lock held.
    void setBinNumber(int n);

    // The object literal the histogram page draws; always recomputed. With
    // writeBack the records get their bins: tally's write lock held.
    QString getHistogramDataJSON(unsigned int totalVotes, bool writeBack = true);
    // Bin label to count, the upper edge's label included with 0.
    QMap<QString, int> getVisualizedDataSource();
    // All entries of the answer map.
    int getAnswerCount();
    // Counted answers inside the histogram's range.
    int getShownCount();
    // Answers taking part (all, or the registered ones only).
    int getTotalVotesRegistered();
    int getBinNumber();

    // "[low ; high[" per bin ("[low ; high]" for the last) and the bins' keys.
    void getIntervals(QStringList &intervals, QStringList &keys) const;

    // Caller holds this object's lock for writing; with writeBack also the
    // tally's.
    void recomputeHistogramFromSratchUnlocked(bool writeBack = false);

    // A number as Qt's 'g' or 'G' format prints it at that many significant
    // digits (QString::number, QString::arg), faster.
    static QString numberText(double value, int digits, char format);
    // 'G' at 6 significant digits (2.5, 0.333333, 1E+06).
    static QString binEdgeLabel(double value);
    // The labels of ascending edges: 6 digits, more where two neighbours
    // would read the same, so every bin keeps a key of its own.
    // digitsUsed, if given, receives their number of significant digits.
    static QStringList binEdgeLabels(const QList<double> &edges, int *digitsUsed = nullptr);
    // The same into out, whose entries are replaced.
    static void fillEdgeLabels(QStringList &out, const QList<double> &edges, int *digitsUsed = nullptr);

private:
    class TextWriter;
    void putLimit(TextWriter &json, double value, int edge) const;
    // The labels of the current edges, written into the label texts no one
    // else holds, or into spare ones, before any is allocated.
    void refillLabelsUnlocked();
    void recomputeIfDirtyUnlocked();
    void writeBackUnlocked();
    // Counts the bins' answers and, with writeBack, gives the records their
    // bins; the number shown.
    int binUnlocked(int *binCount, double width, bool writeBack);
    void clearBinsUnlocked();
    int countUnlocked(bool registeredOnly) const;
    bool onlyRegistered() const;

    QList<double> edges;
    QList<int> counts;
    QStringList labels;
    int labelDigits = 0;
    QMap<QString, RichQClickerAnswer *> *answers;
    BallotixSettings *settings;
    int binNumber;
    // A standard lock, which the thread sanitizer sees (Qt's it does not).
    mutable std::shared_mutex lock;
    double min = 0;
    double max = 0;
    double mean = 0;
    // Boost's P-square estimate, not the exact median: with fewer than five
    // values it is the third value fed (0 with fewer than three).
    double median = 0;
    double stdev = 0;
    const int minAnswersForMedianRange = 4;
    const int stdevRangeFactor = 4;
    int countedAnswers = 0;
    int shownAnswers = 0;
    int answerCount = 0;
    // Label to count, brought up to date by the one reader that asks.
    QMap<QString, int> labelCounts;
    bool labelKeysStale = false;
    bool labelCountsStale = false;
    std::atomic<bool> dirty{true};
    // The counted answers since the last vote, while the rest waits for a
    // recomputation.
    std::atomic<bool> countDirty{true};
    bool countedRegisteredOnly = false;
    int countedNow = 0;
    // Each counted record with its value, from the last recomputation.
    struct Placement
    {
        // Built in place, field by field: a temporary copied in whole stalls
        // on its own partial stores at every answer.
        Placement(RichQClickerAnswer *record, double value) : record(record), value(value) {}
        RichQClickerAnswer *record;
        double value;
    };
    std::vector<Placement> placements;
    // Texts the records gave up that no one else held any more: their
    // blocks take the next labels.
    std::vector<QString> spareTexts;
    // The last object text; written over in place when its reader has let
    // go of it.
    QString objectText;
};
