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

QByteArray remoteId(int r)
{
    return QStringLiteral("#%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper().toLatin1();
}

// A meeting as the exporter writes it, choice and short-answer questions in
// turn; every 50th remote lent to a student of the roster.
QByteArray meeting(int seed, int questions, int remotes)
{
    static const QList<QByteArray> words = {"paris", "london", "rome", "berlin", "madrid"};
    QByteArray out;
    out += "<!--**************** Naming Convention **********-->\n<ssn ssnn=\"Session " +
           QByteArray::number(seed) + "\" cdts=\"\" suuid=\"";
    out += QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    out += "\" perf=\"-1\" part=\"2\" minrep=\"1\" MinPart_S=\"at least one question\" spp=\"false\">\n";
    for (int q = 1; q <= questions; ++q) {
        const bool choice = q % 2 == 0;
        out += " <p qn=\"Question " + QByteArray::number(q) + "\" idx=\"" + QByteArray::number(q) +
               "\" qType=\"" + (choice ? "MC" : "AN") +
               "\" sig=\"16\" isspp=\"N\" isap=\"N\" isDel=\"N\" strt=\"10:00:00\" stp=\"10:01:00\" cans=\"" +
               (choice ? "B" : "PARIS") + "\" anspt=\"1\" anypt=\"0.5\"";
        if (choice) {
            for (char c = 'a'; c <= 'e'; ++c)
                out += QByteArray(" resp_") + c + "=\"60||" + (c == 'b' ? "1.50" : "0.50") + '"';
        }
        out += ">\n";
        if (!choice) {
            out += "  <respLs>\n";
            for (const QByteArray &word : words)
                out += "   <respR respLS=\"" + word + "\" respS=\"" + word.toUpper() + "\" respCP=\"60||" +
                       (word == "paris" ? "1.50" : "0.50") + "\"/>\n";
            out += "  </respLs>\n";
        }
        for (int r = 0; r < remotes; ++r) {
            QByteArray a;
            if ((r + q + seed) % 11 != 0)
                a = choice ? QByteArray(1, char('A' + (r * 7 + q) % 5)) : words.at((r + q) % words.size());
            const QByteArray time =
                a.isEmpty() ? QByteArray() : QByteArray::number(5 + (r * 13 + q) % 50) + ".25";
            out += "  <v id=\"" + remoteId(r) + "\" lto=\"" +
                   (r % 50 == 7 ? "s" + QByteArray::number((r + seed) % remotes) : QByteArray()) +
                   "\" tscr=\"12.5\" ans=\"" + a + "\" scr=\"" + (a.isEmpty() ? "" : "0.50") + "\" fanst=\"" +
                   time + "\" att=\"" + (a.isEmpty() ? "" : "1") + "\" fans=\"" + a + "\" tm=\"" + time +
                   "\"/>\n";
        }
        out += " </p>\n";
    }
    out += "</ssn>\n";
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The session files' bytes; the roster and registrations of 95 % of the
// remotes besides.
qint64 writeCourse(const QString &course, int sessions, int questions, int remotes)
{
    const QString folder = course + QStringLiteral("/SessionData");
    QDir(course).removeRecursively();
    QDir().mkpath(folder);
    const int registered = remotes * 95 / 100;
    QByteArray roster;
    QByteArray registrations;
    for (int r = 0; r < registered; ++r) {
        roster += "Last" + QByteArray::number(r) + ", First" + QByteArray::number(r) + ", S" +
                  QByteArray::number(r) + "\r\n";
        registrations += "\"" + remoteId(r) + "\",\"s" + QByteArray::number(r) + "\"\n";
    }
    if (!writeFile(course + QStringLiteral("/roster.txt"), roster) ||
        !writeFile(folder + QStringLiteral("/RemoteID.csv"), registrations))
        return -1;
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
    qint64 bytes = 0;
    for (int s = 0; s < sessions; ++s) {
        const QString name = QStringLiteral("L") + start.addDays(s).toString(QStringLiteral("yyMMddhhmm")) +
                             QStringLiteral(".xml");
        const QByteArray text = meeting(s, questions, remotes);
        if (!writeFile(folder + QLatin1Char('/') + name, text))
            return -1;
        bytes += text.size();
    }
    return bytes;
}

// Child: one table load, its time, the longest probe gap and the growth.
int loadInChild(const QString &course)
{
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    settings.setCms(1);
    GradebookWindow window(nullptr, nullptr, nullptr, &settings, nullptr, {}, nullptr, nullptr,
                           nullptr, nullptr, &variables, nullptr);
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
