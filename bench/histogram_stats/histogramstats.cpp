// Histogram statistics of a numeric question: a full recomputation with the
// page's object text, for 100, 1,000 and 10,000 answers and 5 and 10 bins,
// against a plain sort, mean, variance and binning of the same values.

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

// Best of runs, microseconds per recomputation with the object text.
double timeHistogram(BallotixSettings *settings, const std::vector<double> &values, int bins, int runs,
                     int *shown)
{
    QMap<QString, RichQClickerAnswer *> records;
    for (size_t i = 0; i < values.size(); ++i) {
        const QString id = QStringLiteral("%1").arg(0x100000 + int(i), 6, 16).toUpper();
        const QString text = QString::number(values[i]);
        auto *record = new RichQClickerAnswer(id, text, text, values[i]);
        record->setAttribute(QStringLiteral("Registered"), QStringLiteral("0"));
        records.insert(id, record);
    }
    HistogramData histogram(&records, settings, bins);
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString json = histogram.getHistogramDataJSON(unsigned(values.size()));
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0);
        if (json.isEmpty())
            std::printf("error: no object text\n");
    }
    *shown = histogram.getShownCount();
    qDeleteAll(records);
    return best;
}

// The same statistics the plain way: sort (for the median), mean, sample
// variance, range around the median, one pass of binning.
double timeBaseline(const std::vector<double> &values, int bins, int runs, int *shown)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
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
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0);
        *shown = inside;
    }
    return best;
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

    for (int n : {100, 1000, 10000}) {
        const std::vector<double> values = valuesFor(n);
        const int runs = n == 10000 ? 30 : 200;
        for (int bins : {5, 10}) {
            int shownHistogram = 0;
            int shownBaseline = 0;
            const double histogram = timeHistogram(&settings, values, bins, runs, &shownHistogram);
            const double baseline = timeBaseline(values, bins, runs, &shownBaseline);
            std::printf("histogram_%d_answers_%d_bins_us: %.1f\n", n, bins, histogram);
            std::printf("plain_%d_answers_%d_bins_us: %.1f\n", n, bins, baseline);
            std::printf("shown_%d_answers_%d_bins: %d (plain %d)\n", n, bins, shownHistogram, shownBaseline);
            std::printf("ratio: %.2f (recompute with object text over plain sort, mean, variance and "
                        "binning, %d answers, %d bins)\n",
                        histogram / baseline, n, bins);
        }
    }
    return 0;
}
