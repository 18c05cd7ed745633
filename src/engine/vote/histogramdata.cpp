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
    QWriteLocker guard(&lock);
    recomputeHistogramFromSratchUnlocked();
}

void HistogramData::setDirty()
{
    // Called for every vote: no store (and no cache-line transfer) when the
    // flag is already set.
    if (!dirty.load(std::memory_order_acquire))
        dirty.store(true, std::memory_order_release);
}

void HistogramData::setBinNumber(int n)
{
    QWriteLocker guard(&lock);
    // At least one bin: the bin width divides by it.
    binNumber = n > 0 ? n : 1;
    recomputeHistogramFromSratchUnlocked(true);
}

int HistogramData::getBinNumber()
{
    QReadLocker guard(&lock);
    return binNumber;
}

QString HistogramData::binEdgeLabel(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'G');
}

QStringList HistogramData::binEdgeLabels(const QList<double> &edges)
{
    QStringList out;
    // 17 significant digits tell any two different doubles apart.
    for (int digits = 6; digits <= 17; ++digits) {
        out.clear();
        bool distinct = true;
        for (double edge : edges) {
            out.append(digits == 6 ? binEdgeLabel(edge) : QStringLiteral("%1").arg(edge, 0, 'G', digits));
            if (out.size() > 1 && out.at(out.size() - 2) == out.last())
                distinct = false;
        }
        if (distinct)
            break;
    }
    return out;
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

void HistogramData::recomputeHistogramFromSratchUnlocked(bool writeBack)
{
    dirty.store(false);
    edges.clear();
    counts.clear();
    labels.clear();
    labelCounts.clear();
    placements.clear();
    min = max = mean = median = stdev = 0;
    countedAnswers = shownAnswers = 0;
    answerCount = answers ? answers->size() : 0;
    BXDEBUG << "HistogramData recomputeHistogramFromSratch";
    if (!answers || answers->isEmpty())
        return;

    const bool registeredOnly = onlyRegistered();
    acc::accumulator_set<double, acc::stats<acc::tag::count, acc::tag::sum, acc::tag::min, acc::tag::max,
                                            acc::tag::mean, acc::tag::variance, acc::tag::median>>
        stats;
    for (auto it = answers->constBegin(); it != answers->constEnd(); ++it) {
        RichQClickerAnswer *record = it.value();
        if (!record)
            continue;
        if (registeredOnly && !record->hasAttributeValue(QStringLiteral("Registered"), QStringLiteral("1")))
            continue;
        // The tally refuses non-finite numbers; one that got here anyway
        // would make every statistic non-finite.
        if (!std::isfinite(record->numericValue()))
            continue;
        placements.append(qMakePair(record, -1));
        stats(record->numericValue());
    }
    countedAnswers = placements.size();
    if (countedAnswers == 0) {
        // Nothing counted: no bins, totals 0, and the records keep their texts.
        if (writeBack)
            writeBackUnlocked();
        return;
    }

    const double first = placements.first().first->numericValue();
    if (countedAnswers == 1) {
        min = 0.9 * first;
        max = 1.1 * first;
        mean = median = first;
        stdev = 0;
    } else {
        min = acc::min(stats);
        max = acc::max(stats);
        mean = acc::sum(stats) / acc::count(stats);
        median = acc::median(stats);
        stdev = std::sqrt(countedAnswers * acc::variance(stats) / (countedAnswers - 1));
        if (max == min) {
            min = 0.9 * first;
            max = 1.1 * first;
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
    // Answers near the limits of a double overflow the sums: no usable range,
    // so no bins rather than infinite edges.
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(width) || !(width > 0)) {
        BXWARNING << "HistogramData: no finite range for" << countedAnswers << "answers";
        min = max = 0;
        if (!std::isfinite(mean))
            mean = 0;
        if (!std::isfinite(median))
            median = 0;
        if (!std::isfinite(stdev))
            stdev = 0;
        if (writeBack)
            writeBackUnlocked();
        return;
    }

    for (int i = 0; i <= binNumber; ++i)
        edges.append(min + i * width);
    labels = binEdgeLabels(edges);
    for (const QString &label : qAsConst(labels))
        labelCounts.insert(label, 0);
    for (int i = 0; i < binNumber; ++i)
        counts.append(0);

    for (auto &placement : placements) {
        const double v = placement.first->numericValue();
        const double x = (v - min) / width;
        if (x >= 0 && v <= max) {
            int bin = int(std::floor(x));
            if (bin >= binNumber)
                bin = binNumber - 1;
            ++shownAnswers;
            ++counts[bin];
            placement.second = bin;
        }
    }
    // The labels are distinct: each bin's count goes to its key once, not a
    // look-up per answer.
    for (int i = 0; i < binNumber; ++i)
        labelCounts[labels.at(i)] = counts.at(i);
    BXDEBUG << "min =" << min << "; max =" << max << "; mean =" << mean << "; median =" << median
            << "; std dev =" << stdev << edges << counts << labels;
    BXDEBUG << "Shown in histo:" << shownAnswers << "Not Shown:" << countedAnswers - shownAnswers;
    if (writeBack)
        writeBackUnlocked();
}

void HistogramData::writeBackUnlocked()
{
    for (const auto &placement : qAsConst(placements)) {
        RichQClickerAnswer *record = placement.first;
        const int bin = placement.second;
        if (bin >= 0) {
            record->setIndex(bin, true);
            record->setShownAnswer(labels.at(bin));
        } else {
            record->setIndex(-1, false);
        }
    }
}

namespace {

// Never a non-finite number in the page's object text.
QString number(double value, int digits)
{
    return QString::number(std::isfinite(value) ? value : 0.0, 'g', digits);
}

} // namespace

QString HistogramData::getHistogramDataJSON(unsigned int totalVotes, bool writeBack)
{
    QWriteLocker guard(&lock);
    recomputeHistogramFromSratchUnlocked(writeBack);
    QStringList parts;
    parts << QStringLiteral("mean: \"%1\"").arg(number(mean, 3));
    parts << QStringLiteral("median: %1").arg(number(median, 3));
    parts << QStringLiteral("stdev: \"%1\"").arg(number(stdev, 3));
    parts << QStringLiteral("binNum: %1").arg(binNumber);
    parts << QStringLiteral("numInHisto: %1").arg(shownAnswers);
    parts << QStringLiteral("totalVotesRegistered: %1").arg(countedAnswers);
    parts << QStringLiteral("totalVotes: %1").arg(totalVotes);
    parts << QStringLiteral("min: %1").arg(number(min, 6));
    parts << QStringLiteral("max: %1").arg(number(max, 6));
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

int HistogramData::getShownCount()
{
    QWriteLocker guard(&lock);
    recomputeIfDirtyUnlocked();
    return shownAnswers;
}

int HistogramData::getAnswerCount()
{
    QWriteLocker guard(&lock);
    recomputeIfDirtyUnlocked();
    return answerCount;
}

int HistogramData::getTotalVotesRegistered()
{
    QWriteLocker guard(&lock);
    recomputeIfDirtyUnlocked();
    return countedAnswers;
}

QMap<QString, int> HistogramData::getVisualizedDataSource()
{
    QWriteLocker guard(&lock);
    recomputeIfDirtyUnlocked();
    BXDEBUG << "totalVotesByResponse" << labelCounts;
    return labelCounts;
}

void HistogramData::getIntervals(QStringList &intervals, QStringList &keys) const
{
    QReadLocker guard(&lock);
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
