// The gradebook's table load of generated courses (sessions x questions x
// remotes, 5 % of the remotes registered to nobody, some lent), from the
// roster to the last cell, against one QXmlStreamReader pass over the same
// session files. Each load runs in a child process, which also reports the
// longest gap of a 10 ms probe timer on the GUI thread during the load and
// the peak resident growth (VmHWM), set against the files' bytes.
// For a profiler: "--write <course> <sessions> <questions> <remotes>" writes
// a course and keeps it, "--load <course>" loads it once.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/gradebookwindow.h"
#include "sessions/clslectures.h"
#include "support/besttime.h"
#include "support/coursefiles.h"
#include "support/generatedcourse.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int runs = 3;

// Child: one table load, its time, the longest probe gap and the growth.
int loadInChild(const QString &course)
{
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    settings.setCms(1);
    GradebookWindow window(nullptr, nullptr, nullptr, &settings, nullptr, {}, nullptr, nullptr, nullptr,
                           nullptr, &variables, nullptr);
    QCoreApplication::processEvents();
    const qint64 before = residentKiB("VmRSS:");
    QElapsedTimer probe;
    qint64 longestGap = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { longestGap = std::max(longestGap, probe.restart()); });
    QElapsedTimer clock;
    clock.start();
    probe.start();
    timer.start();
    const bool whole = window.loadTableDataWork();
    longestGap = std::max(longestGap, probe.elapsed());
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const qint64 peak = residentKiB("VmHWM:");
    if (!whole)
        return 1;
    std::printf("%.3f %lld %lld %d\n", ms, (peak - before) * 1024LL, longestGap,
                window.tableModel()->rowCount());
    return 0;
}

struct ChildFigures
{
    double loadMs = 1e300;
    qint64 growthBytes = -1;
    qint64 gapMs = -1;
    int rows = 0;
    bool ok = false;
};

ChildFigures measureInChildren(const QString &course, const std::function<void()> &baseline,
                               double *baselineMs)
{
    ChildFigures figures;
    for (int run = 0; run < runs; ++run) {
        const double ms = bestMillisOf(1, baseline);
        *baselineMs = run == 0 ? ms : std::min(*baselineMs, ms);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), course});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return figures;
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        figures.loadMs = std::min(figures.loadMs, parts.value(0).toDouble());
        if (run == 0)
            figures.growthBytes = parts.value(1).toLongLong();
        figures.gapMs = std::max(figures.gapMs, parts.value(2).toLongLong());
        figures.rows = parts.value(3).toInt();
    }
    figures.ok = true;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--load") == 0) {
        QApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return loadInChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    // For a profiler: only the course, kept, then "--load" on it.
    if (argc == 6 && qstrcmp(argv[1], "--write") == 0)
        return writeCourse(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])) < 0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir folder;
    const QString course = folder.path() + QStringLiteral("/Course");
    long long checksum = 0;
    struct Size
    {
        int sessions;
        int questions;
        int remotes;
    };
    for (const Size size : {Size{10, 20, 100}, Size{120, 40, 400}}) {
        const qint64 bytes = writeCourse(course, size.sessions, size.questions, size.remotes);
        if (bytes < 0) {
            std::printf("error: cannot write the course\n");
            return 1;
        }
        const QByteArray name =
            QStringLiteral("S%1xQ%2xR%3").arg(size.sessions).arg(size.questions).arg(size.remotes).toLatin1();
        double streamMs = 0;
        const ChildFigures load = measureInChildren(
            course, [&] { checksum += streamingPass(course); }, &streamMs);
        if (!load.ok) {
            std::printf("error: the table load of %s failed\n", name.constData());
            return 1;
        }
        std::printf("%s_file_bytes: %lld\n", name.constData(), bytes);
        std::printf("%s_table_rows: %d\n", name.constData(), load.rows);
        std::printf("%s_stream_ms: %.1f\n", name.constData(), streamMs);
        std::printf("%s_table_ms: %.1f\n", name.constData(), load.loadMs);
        std::printf("%s_longest_gui_gap_ms: %lld\n", name.constData(), load.gapMs);
        std::printf("%s_peak_rss_growth_bytes: %lld\n", name.constData(), load.growthBytes);
        std::printf("ratio: %.2f (%s table load ms over streaming pass ms)\n", load.loadMs / streamMs,
                    name.constData());
        std::printf("ratio: %.2f (%s peak resident growth bytes over file bytes)\n",
                    double(load.growthBytes) / double(bytes), name.constData());
    }
    std::printf("checksum: %lld\n", checksum);
    return 0;
}
