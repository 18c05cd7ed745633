#include "engine/vote/histogramdata.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/richqclickeranswer.h"

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/max.hpp>
#include <boost/accumulators/statistics/mean.hpp>
#include <boost/accumulators/statistics/median.hpp>
#include <boost/accumulators/statistics/min.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/sum.hpp>
#include <boost/accumulators/statistics/variance.hpp>
#include <cmath>

namespace acc = boost::accumulators;

HistogramData::HistogramData(QMap<QString, RichQClickerAnswer *> *answers, BallotixSettings *settings,
                             int binNumber)
    : answers(answers), settings(settings), binNumber(binNumber > 0 ? binNumber : 1)
{
    BXDEBUG << "HistogramData constructor";
    std::lock_guard<std::mutex> guard(lock);
    recomputeHistogramFromSratchUnlocked();
}

void HistogramData::setDirty()
{
    // Called for every vote: no store (and no cache-line transfer) when the
    // flag is already set.
    if (!dirty.load(std::memory_order_acquire))
        dirty.store(true, std::memory_order_release);
}

void HistogramData::setBinNumber(unsigned int bins)
{
    std::lock_guard<std::mutex> guard(lock);
    // At least one bin: the bin width divides by it.
    binNumber = bins > 0 ? int(bins) : 1;
    recomputeHistogramFromSratchUnlocked();
}

int HistogramData::getBinNumber()
{
    std::lock_guard<std::mutex> guard(lock);
    return binNumber;
}

QString HistogramData::binEdgeLabel(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'G');
}

bool HistogramData::onlyRegistered() const
{
    return settings && (settings->getOnlyRegistered() || settings->getShowRegisteredRemoteOnly());
}

void HistogramData::recomputeIfDirtyUnlocked()
{
    if (dirty.load())
        recomputeHistogramFromSratchUnlocked();
}

void HistogramData::recomputeHistogramFromSratchUnlocked()
{
    dirty.store(false);
    edges.clear();
    counts.clear();
    labels.clear();
    labelCounts.clear();
    min = max = mean = median = stdev = 0;
    countedAnswers = shownAnswers = 0;
    answerCount = answers ? answers->size() : 0;
    BXDEBUG << "HistogramData recomputeHistogramFromSratch";
    if (!answers || answers->isEmpty())
        return;

    const bool registeredOnly = onlyRegistered();
    QList<double> values;
    acc::accumulator_set<double, acc::stats<acc::tag::count, acc::tag::sum, acc::tag::min, acc::tag::max,
                                            acc::tag::mean, acc::tag::variance, acc::tag::median>>
        stats;
    for (auto it = answers->constBegin(); it != answers->constEnd(); ++it) {
        const RichQClickerAnswer *record = it.value();
        if (!record)
            continue;
        if (registeredOnly && !record->hasAttributeValue(QStringLiteral("Registered"), QStringLiteral("1")))
            continue;
        values.append(record->numericValue());
        stats(record->numericValue());
    }
    countedAnswers = values.size();
    if (countedAnswers == 0)
        return;

    if (countedAnswers == 1) {
        const double v = values.first();
        min = 0.9 * v;
        max = 1.1 * v;
        mean = median = v;
        stdev = 0;
    } else {
        min = acc::min(stats);
        max = acc::max(stats);
        mean = acc::sum(stats) / acc::count(stats);
        median = acc::median(stats);
        stdev = std::sqrt(countedAnswers * acc::variance(stats) / (countedAnswers - 1));
        if (max == min) {
            min = 0.9 * values.first();
            max = 1.1 * values.first();
        } else if (countedAnswers >= minAnswersForMedianRange) {
            min = median - stdevRangeFactor * stdev;
            max = median + stdevRangeFactor * stdev;
        }
    }
    if (max < min)
        std::swap(min, max); // negative answers give 0.9 v > 1.1 v
    if (max == min) {
        // All answers 0: give the bins a width.
        min -= 1;
        max += 1;
    }

    const double width = (max - min) / binNumber;
    for (int i = 0; i <= binNumber; ++i) {
        const double edge = min + i * width;
        edges.append(edge);
        labels.append(binEdgeLabel(edge));
        labelCounts.insert(labels.last(), 0);
    }
    for (int i = 0; i < binNumber; ++i)
        counts.append(0);

    for (double v : values) {
        const double x = (v - min) / width;
        if (x >= 0 && v <= max) {
            int bin = int(std::floor(x));
            if (bin >= binNumber)
                bin = binNumber - 1;
            ++shownAnswers;
            ++counts[bin];
            ++labelCounts[labels.at(bin)];
        }
    }
    BXDEBUG << "min =" << min << "; max =" << max << "; mean =" << mean << "; median =" << median
            << "; std dev =" << stdev << edges << counts << labels;
    BXDEBUG << "Shown in histo:" << shownAnswers << "Not Shown:" << countedAnswers - shownAnswers;
}

QString HistogramData::getHistogramDataJSON(unsigned int totalVotes)
{
    std::lock_guard<std::mutex> guard(lock);
    recomputeHistogramFromSratchUnlocked();
    QStringList parts;
    parts << QStringLiteral("mean: \"%1\"").arg(QString::number(mean, 'g', 3));
    parts << QStringLiteral("median: %1").arg(QString::number(median, 'g', 3));
    parts << QStringLiteral("stdev: \"%1\"").arg(QString::number(stdev, 'g', 3));
    parts << QStringLiteral("binNum: %1").arg(binNumber);
    parts << QStringLiteral("numInHisto: %1").arg(shownAnswers);
    parts << QStringLiteral("totalVotesRegistered: %1").arg(countedAnswers);
    parts << QStringLiteral("totalVotes: %1").arg(totalVotes);
    parts << QStringLiteral("min: %1").arg(QString::number(min, 'g', 6));
    parts << QStringLiteral("max: %1").arg(QString::number(max, 'g', 6));
    const bool showStat = settings && settings->getShowStandardDeviation();
    parts << QStringLiteral("showStat: %1").arg(showStat ? 1 : 0);
    if (labels.isEmpty())
        parts << QStringLiteral("binTicks: []");
    else
        parts << QStringLiteral("binTicks: [\"%1\"]").arg(labels.join(QStringLiteral("\",\"")));
    QStringList values;
    QStringList chartData;
    for (int i = 0; i < counts.size(); ++i) {
        values << QString::number(counts.at(i));
        chartData << QStringLiteral("{key:\"%1\", value:%2}").arg(labels.at(i)).arg(counts.at(i));
    }
    parts << QStringLiteral("histoValues: [%1]").arg(values.join(QLatin1Char(',')));
    parts << QStringLiteral("chartData: [%1]").arg(chartData.join(QLatin1Char(',')));
    const QString json = QStringLiteral("{%1}").arg(parts.join(QLatin1Char(',')));
    BXDEBUG << "JSON HERE" << json;
    return json;
}

int HistogramData::getNumInHisto()
{
    std::lock_guard<std::mutex> guard(lock);
    recomputeIfDirtyUnlocked();
    return shownAnswers;
}

int HistogramData::getTotalVotesRegistered()
{
    std::lock_guard<std::mutex> guard(lock);
    recomputeIfDirtyUnlocked();
    return countedAnswers;
}

QMap<QString, int> HistogramData::getVisualizedDataSource()
{
    std::lock_guard<std::mutex> guard(lock);
    recomputeIfDirtyUnlocked();
    BXDEBUG << "totalVotesByResponse" << labelCounts;
    return labelCounts;
}

void HistogramData::getIntervals(QStringList &intervals, QStringList &keys)
{
    std::lock_guard<std::mutex> guard(lock);
    if (labels.isEmpty())
        return;
    keys = labels.mid(0, labels.size() - 1);
    for (int i = 0; i + 1 < labels.size(); ++i) {
        const bool last = i + 2 == labels.size();
        intervals << QStringLiteral("[%1 ; %2%3")
                         .arg(labels.at(i), labels.at(i + 1),
                              last ? QStringLiteral("]") : QStringLiteral("["));
    }
    BXDEBUG << "intervals" << intervals;
}
