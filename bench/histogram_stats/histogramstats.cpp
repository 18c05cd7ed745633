// Histogram statistics of a numeric question: a full recomputation with the
// page's object text, for 100, 1,000 and 10,000 answers and 5 and 10 bins,
// against a plain sort, mean, variance and binning of the same values; once
// redrawing the same answers, once with one answer changed between calls.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/richqclickeranswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Answers around 20 with a few far outliers, as a class answers.
std::vector<double> valuesFor(int n)
{
    std::mt19937 random(12345u + unsigned(n));
    std::normal_distribution<double> around(20.0, 4.0);
    std::vector<double> values;
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        values.push_back(i % 97 == 0 ? 1000.0 + i : std::round(around(random) * 10) / 10);
    return values;
}

// Microseconds per call of one batch of calls: a batch runs long enough
// (milliseconds) that the timer's own cost and resolution vanish.
template <typename Work> double timeBatch(int calls, Work &&work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1000.0 / calls;
}

struct Figures
{
    double histogram = 1e300;
    double baseline = 1e300;
    int shownHistogram = 0;
    int shownBaseline = 0;
    // Between calls one answer changes, as after a vote: new edges, labels
    // and bin keys at every call.
    double histogramChanging = 1e300;
    double baselineChanging = 1e300;
};

QMap<QString, RichQClickerAnswer *> recordsOf(const std::vector<double> &values)
{
    QMap<QString, RichQClickerAnswer *> records;
    for (size_t i = 0; i < values.size(); ++i) {
        const QString id = QStringLiteral("%1").arg(0x100000 + int(i), 6, 16).toUpper();
        const QString text = QString::number(values[i]);
        auto *record = new RichQClickerAnswer(id, text, text, values[i]);
        record->setAttribute(QStringLiteral("Registered"), QStringLiteral("0"));
        records.insert(id, record);
    }
    return records;
}

// The same statistics the plain way: sort (for the median), mean, sample
// variance, range around the median, one pass of binning.
int plainStatistics(const std::vector<double> &values, int bins)
{
    std::vector<double> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    const double n = double(sorted.size());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / n;
    double squares = 0;
    for (double v : sorted)
        squares += (v - mean) * (v - mean);
    const double stdev = std::sqrt(squares / (n - 1));
    const double median = sorted[sorted.size() / 2];
    const double min = median - 4 * stdev;
    const double max = median + 4 * stdev;
    const double width = (max - min) / bins;
    std::vector<int> counts(size_t(bins), 0);
    int inside = 0;
    for (double v : values) {
        const double x = (v - min) / width;
        if (x >= 0 && v <= max) {
            ++counts[size_t(std::min(int(std::floor(x)), bins - 1))];
            ++inside;
        }
    }
    return inside;
}

// Best batch of each side, the batches of the two sides alternating so that
// both meet the same machine load; the first batches warm caches and
// allocator up and are not counted.
Figures measure(BallotixSettings *settings, const std::vector<double> &values, int bins)
{
    QMap<QString, RichQClickerAnswer *> records = recordsOf(values);
    HistogramData histogram(&records, settings, bins);
    const int calls = std::max(1, 100000 / int(values.size()));
    const int warmUp = 3;
    const int batches = 40;
    Figures figures;
    bool textMissing = false;
    for (int batch = 0; batch < warmUp + batches; ++batch) {
        const double h = timeBatch(
            calls, [&] { textMissing |= histogram.getHistogramDataJSON(unsigned(values.size())).isEmpty(); });
        const double b = timeBatch(calls, [&] { figures.shownBaseline = plainStatistics(values, bins); });
        if (batch >= warmUp) {
            figures.histogram = std::min(figures.histogram, h);
            figures.baseline = std::min(figures.baseline, b);
        }
    }
    figures.shownHistogram = histogram.getShownCount();

    // The same with the first answer 0.5 higher at every other call: the
    // tally's map swaps its contents (the records stay), the plain side
    // switches vectors.
    std::vector<double> changed(values);
    changed.front() += 0.5;
    QMap<QString, RichQClickerAnswer *> other = recordsOf(changed);
    const std::vector<double> *plain[2] = {&values, &changed};
    int turn = 0;
    int shownChanging = 0;
    for (int batch = 0; batch < warmUp + batches; ++batch) {
        const double h = timeBatch(calls, [&] {
            records.swap(other);
            histogram.setDirty();
            textMissing |= histogram.getHistogramDataJSON(unsigned(values.size())).isEmpty();
        });
        const double b = timeBatch(calls, [&] {
            turn ^= 1;
            shownChanging += plainStatistics(*plain[turn], bins);
        });
        if (batch >= warmUp) {
            figures.histogramChanging = std::min(figures.histogramChanging, h);
            figures.baselineChanging = std::min(figures.baselineChanging, b);
        }
    }
    if (textMissing || shownChanging == 0)
        std::printf("error: no object text or nothing shown\n");
    qDeleteAll(records);
    qDeleteAll(other);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As in the running program once start-up is done: debug output filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("Resources"));
    clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile();
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setOnlyRegistered(false);
    settings.setShowRegisteredRemoteOnly(false);

    // Answer counts on the command line run only those (for profiling one).
    std::vector<int> sizes;
    for (const QString &arg : app.arguments().mid(1)) {
        bool ok = false;
        const int n = arg.toInt(&ok);
        if (ok && n > 1)
            sizes.push_back(n);
    }
    if (sizes.empty())
        sizes = {100, 1000, 10000};
    for (int n : sizes) {
        const std::vector<double> values = valuesFor(n);
        for (int bins : {5, 10}) {
            const Figures f = measure(&settings, values, bins);
            std::printf("histogram_%d_answers_%d_bins_us: %.2f\n", n, bins, f.histogram);
            std::printf("plain_%d_answers_%d_bins_us: %.2f\n", n, bins, f.baseline);
            std::printf("shown_%d_answers_%d_bins: %d (plain %d)\n", n, bins, f.shownHistogram,
                        f.shownBaseline);
            std::printf("ratio: %.2f (recompute with object text over plain sort, mean, variance and "
                        "binning, %d answers, %d bins)\n",
                        f.histogram / f.baseline, n, bins);
            std::printf("histogram_%d_answers_%d_bins_changing_us: %.2f\n", n, bins, f.histogramChanging);
            std::printf("plain_%d_answers_%d_bins_changing_us: %.2f\n", n, bins, f.baselineChanging);
            std::printf("ratio: %.2f (the same with one answer changed between calls, %d answers, %d bins)\n",
                        f.histogramChanging / f.baselineChanging, n, bins);
        }
    }
    return 0;
}
