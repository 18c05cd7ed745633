// Loss counting over a made vote-record file of 200,000 64-byte reports
// with gaps, repeated lines and command replies, with and without the dump
// log, against reading the same lines and decoding them with fromHex only.
#include "charts/diagnostics/parsesessionstatistics.h"
#include "charts/voterecords.h"
#include "support/coursefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace voterecords;

namespace {

constexpr int lineCount = 200000;
// Odd, so that the median is a measured value: with 5 rounds, the third smallest.
constexpr int rounds = 5;

// What was put into the file, to be printed beside the losses found. bytes stays 0 if the file
// could not be opened, which main takes as failure.
struct Made
{
    qint64 bytes = 0;
    int gaps = 0;
    int repeats = 0;
    int replies = 0;
};

// A question every 2000 lines (stop, then start), 300 remotes in turn,
// a gap of three numbers every 97th report and a repeated report every 53rd.
Made makeFile(const QString &path)
{
    Made made;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return made;
    // One counter runs through all remotes and wraps from 255 to 0.
    quint8 sequence = 0;
    quint32 remote = 0;
    QByteArray previous;
    QByteArray out;
    for (int i = 0; i < lineCount; ++i) {
        QByteArray line;
        if (i % 2000 == 0) {
            line = stop();
            ++made.replies;
        } else if (i % 2000 == 1) {
            line = start();
            ++made.replies;
        } else if (i % 53 == 0 && !previous.isEmpty()) {
            // Copies the last report and leaves sequence and remote alone, so the next new report
            // continues as if the repeat were absent.
            line = previous;
            ++made.repeats;
        } else {
            if (i % 97 == 0) {
                // If the next number were 10, the report starts at 13, and 10, 11 and 12 never
                // appear.
                sequence = quint8(sequence + 3);
                ++made.gaps;
            }
            // From 9 to 12 records of 5 bytes. With the 4 bytes before them, 12 records make the
            // full 64 bytes; shorter reports are left to padded().
            const int records = 12 - i % 4;
            // The length is given because the literal holds a zero byte, at which the constructor
            // would otherwise stop.
            QByteArray report("\x02\x30\x00", 3);
            report.append(char(records * 5));
            for (int k = 0; k < records; ++k) {
                report += voteBytes({0x400000 + remote, sequence});
                // 7 and 300 share no factor, so each remote has its turn before one comes again:
                // 0, 7, up to 294, then 1.
                remote = (remote + 7) % 300;
                sequence = quint8(sequence + 1);
            }
            line = padded(report).toHex().toUpper();
            previous = line;
        }
        out += line;
        out += "\r\n";
    }
    file.write(out);
    made.bytes = out.size();
    return made;
}

// On Linux, writing 5 here sets the peak resident size (VmHWM) back to the current one. Without
// it, a later measurement would still show an earlier one's peak.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct Figures
{
    std::vector<double> ms;
    qint64 peakRiseKiB = 0;
};

// Memory is read outside the timed span. The rise is the peak during work over the resident size
// before it, and the largest of all rounds is kept; where the peak cannot be reset, -1 loses to
// the initial 0.
void measure(Figures &figures, const std::function<void()> &work)
{
    const bool peakReset = resetPeak();
    const qint64 before = residentKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    work();
    figures.ms.push_back(timer.nsecsElapsed() / 1e6);
    const qint64 rise = peakReset ? residentKiB("VmHWM:") - before : -1;
    figures.peakRiseKiB = std::max(figures.peakRiseKiB, rise);
}

// Takes a copy, so sorting leaves the caller's rounds in order. The vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    QTemporaryDir dir;
    // The dump log is named by a relative path below, so this puts it into the temporary folder.
    QDir::setCurrent(dir.path());
    const QString path = dir.filePath(QStringLiteral("L2401011000.hex"));
    const Made made = makeFile(path);
    if (made.bytes == 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    // Adds up over all rounds and is divided by their number when printed.
    qint64 decoded = 0;
    QString lost;
    Figures fromHexOnly, withoutDumpLog, withDumpLog;
    // Interleaved, so a loaded machine slows every side alike.
    for (int round = 0; round < rounds; ++round) {
        measure(fromHexOnly, [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            while (!file.atEnd()) {
                QByteArray line = file.readLine();
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                decoded += QByteArray::fromHex(line).size();
            }
        });
        // The two loss counts differ only in whether this file exists beforehand; from the second
        // round on, the previous round has left one.
        QFile::remove(QStringLiteral("logdump.txt"));
        measure(withoutDumpLog, [&] {
            QString summary;
            ParseSessionStatistics statistics(QStringLiteral("L2401011000"), path, summary);
            lost = statistics.totalLossesOfVotes;
        });
        // Emptied each round, so the log does not grow from round to round, and closed before the
        // measurement starts.
        QFile dumpLog(QStringLiteral("logdump.txt"));
        dumpLog.open(QIODevice::WriteOnly | QIODevice::Truncate);
        dumpLog.close();
        measure(withDumpLog, [&] {
            QString summary;
            ParseSessionStatistics statistics(QStringLiteral("L2401011000"), path, summary);
            lost = statistics.totalLossesOfVotes;
        });
    }

    const double base = median(fromHexOnly.ms);
    const double plain = median(withoutDumpLog.ms);
    const double dumped = median(withDumpLog.ms);
    std::printf("lines: %d\n", lineCount);
    std::printf("file_mb: %.1f\n", made.bytes / 1e6);
    std::printf("made_gaps: %d\n", made.gaps);
    std::printf("made_repeated_lines: %d\n", made.repeats);
    std::printf("made_command_replies: %d\n", made.replies);
    // Comes from the last round's count with the dump log, as both sides assign the same variable.
    std::printf("losses_found: %s\n", qPrintable(lost));
    std::printf("decoded_mb_per_round: %.1f\n", decoded / 1e6 / rounds);
    std::printf("fromhex_only_ms: %.1f\n", base);
    std::printf("loss_count_ms: %.1f\n", plain);
    std::printf("loss_count_with_dump_log_ms: %.1f\n", dumped);
    std::printf("fromhex_only_peak_rise_kib: %lld\n", static_cast<long long>(fromHexOnly.peakRiseKiB));
    std::printf("loss_count_peak_rise_kib: %lld\n", static_cast<long long>(withoutDumpLog.peakRiseKiB));
    std::printf("loss_count_with_dump_log_peak_rise_kib: %lld\n",
                static_cast<long long>(withDumpLog.peakRiseKiB));
    std::printf("ratio: %.2f (loss count without dump log over fromHex only, ms)\n", plain / base);
    std::printf("ratio: %.2f (loss count with dump log over fromHex only, ms)\n", dumped / base);
    return 0;
}
