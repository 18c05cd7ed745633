// Loading a course's session files through clsLectures, at three course
// sizes (sessions x questions x remotes), against one QXmlStreamReader pass
// over the same files that only counts elements and reads their attributes.
// Peak resident growth of the load is measured in a child process per size
// (VmHWM), against the files' bytes. Last, crafted shapes at n, 2n and 4n:
// many attributes on questions and a typed question with many distinct
// responses; a linear read takes about twice as long at each doubling.

#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/besttime.h"
#include "support/coursefiles.h"
#include "support/generatedcourse.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 5;

bool writeFinishedFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // As the gradebook meets them: files of meetings that are over.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    return true;
}

qint64 writeSessionFiles(const QString &course, int sessions, int questions, int remotes)
{
    const QString folder = course + QStringLiteral("/SessionData");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
    qint64 bytes = 0;
    for (int s = 0; s < sessions; ++s) {
        const QString name = QStringLiteral("L") + start.addDays(s).toString(QStringLiteral("yyMMddhhmm")) +
                             QStringLiteral(".xml");
        const QByteArray text = meeting(s, questions, remotes);
        if (!writeFinishedFile(folder + QLatin1Char('/') + name, text))
            return -1;
        bytes += text.size();
    }
    return bytes;
}

// Child: one load of the course, its time and the peak resident growth.
int loadInChild(const QString &course)
{
    const qint64 before = residentKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    clsLectures lectures(course);
    if (!lectures.loadSessions(nullptr))
        return 1;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qint64 peak = residentKiB("VmHWM:");
    std::printf("%.3f %lld %d %.2f\n", ms, (peak - before) * 1024LL, int(lectures.sessions.size()),
                lectures.getTotalScores(QString()));
    return 0;
}

struct ChildFigures
{
    double loadMs = 1e300;
    qint64 growthBytes = -1;
    bool ok = false;
};

// Each run loads the course in a child and, when given, runs the baseline
// right before it: both sides of the ratio meet the same machine load.
ChildFigures measureInChildren(const QString &course, const std::function<void()> &baseline = nullptr,
                               double *baselineMs = nullptr)
{
    ChildFigures figures;
    for (int run = 0; run < runs; ++run) {
        if (baseline) {
            const double ms = bestMillisOf(1, baseline);
            *baselineMs = run == 0 ? ms : std::min(*baselineMs, ms);
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), course});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return figures;
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        figures.loadMs = std::min(figures.loadMs, parts.value(0).toDouble());
        // The first run's peak: later runs find the files in the page cache
        // alike, and the peak does not depend on time.
        if (run == 0)
            figures.growthBytes = parts.value(1).toLongLong();
    }
    figures.ok = true;
    return figures;
}

// Crafted sessions: questions of many "resp_" attributes each, or one typed
// question of n distinct responses each answered once.
QByteArray craftedSession(bool attributes, int n, int questions = 1)
{
    QByteArray out = "<ssn part=\"0\" perf=\"0\" minrep=\"1\">\n";
    for (int q = 1; q <= questions; ++q) {
        out += " <p qn=\"Q\" idx=\"" + QByteArray::number(q) + "\" anspt=\"1\" anypt=\"0\" ";
        if (attributes) {
            out += "qType=\"MC\" cans=\"x0\"";
            for (int i = 0; i < n; ++i)
                out += " resp_x" + QByteArray::number(i) + "=\"1||0.50\"";
            out += ">\n";
            for (int i = 0; i < 100; ++i)
                out += "  <v id=\"" + remoteId(i) + "\" ans=\"x" + QByteArray::number(i) + "\"/>\n";
        } else {
            out += "qType=\"AN\" cans=\"w0\">\n  <respLs>\n";
            for (int i = 0; i < n; ++i)
                out += "   <respR respLS=\"w" + QByteArray::number(i) + "\" respS=\"W" +
                       QByteArray::number(i) + "\" respCP=\"1||0.50\"/>\n";
            out += "  </respLs>\n";
            for (int i = 0; i < n; ++i)
                out += "  <v id=\"" + remoteId(i) + "\" ans=\"W" + QByteArray::number(i) + "\"/>\n";
        }
        out += " </p>\n";
    }
    out += "</ssn>\n";
    return out;
}

double craftedLoadMs(const QString &course, const QByteArray &text, double *checksum)
{
    const QString name = QStringLiteral("L2401011000.xml");
    const QString path = course + QStringLiteral("/SessionData/") + name;
    QDir(course + QStringLiteral("/SessionData")).removeRecursively();
    QDir().mkpath(course + QStringLiteral("/SessionData"));
    writeFinishedFile(path, text);
    return bestMillisOf(runs, [&] {
        clsSession session(1, path, course, name);
        // A rescoring of the same text, as the reports ask for.
        double performance = 0;
        *checksum += session.getAverageScores(&performance, nullptr) + session.getNumberOfStudents();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    if (argc == 3 && qstrcmp(argv[1], "--load") == 0)
        return loadInChild(QString::fromLocal8Bit(argv[2]));

    // Figures show as each course size finishes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir course;
    long long checksum = 0;
    double largePerSession = 0;
    struct Size
    {
        int sessions;
        int questions;
        int remotes;
    };
    // What any load costs in resident memory: code paged in, the locale,
    // the allocator's first arenas.
    {
        QDir().mkpath(course.path() + QStringLiteral("/SessionData"));
        const ChildFigures empty = measureInChildren(course.path());
        std::printf("empty_course_peak_rss_growth_bytes: %lld\n", empty.growthBytes);
    }
    // The last size is the first large one's sessions at the small one's
    // count: the time per session must not grow with the course.
    for (const Size size : {Size{10, 20, 100}, Size{50, 40, 300}, Size{120, 40, 400}, Size{10, 40, 400}}) {
        const qint64 bytes = writeSessionFiles(course.path(), size.sessions, size.questions, size.remotes);
        if (bytes < 0) {
            std::printf("error: cannot write the course\n");
            return 1;
        }
        const QString tag =
            QStringLiteral("S%1xQ%2xR%3").arg(size.sessions).arg(size.questions).arg(size.remotes);
        const QByteArray name = tag.toLatin1();
        double streamMs = 0;
        const ChildFigures load = measureInChildren(
            course.path(), [&] { checksum += streamingPass(course.path()); }, &streamMs);
        if (!load.ok) {
            std::printf("error: the load of %s failed\n", name.constData());
            return 1;
        }
        std::printf("%s_file_bytes: %lld\n", name.constData(), bytes);
        std::printf("%s_stream_ms: %.1f\n", name.constData(), streamMs);
        std::printf("%s_load_ms: %.1f\n", name.constData(), load.loadMs);
        std::printf("%s_load_ms_per_session: %.2f\n", name.constData(), load.loadMs / size.sessions);
        std::printf("%s_peak_rss_growth_bytes: %lld\n", name.constData(), load.growthBytes);
        std::printf("ratio: %.2f (%s load ms over streaming pass ms)\n", load.loadMs / streamMs,
                    name.constData());
        std::printf("ratio: %.2f (%s peak resident growth bytes over file bytes)\n",
                    double(load.growthBytes) / double(bytes), name.constData());
        const double perSession = load.loadMs / size.sessions;
        if (size.sessions == 120)
            largePerSession = perSession;
        else if (size.sessions == 10 && size.remotes == 400)
            std::printf(
                "ratio: %.2f (load ms per session at S=120 over at S=10, 40 questions x 400 remotes)\n",
                largePerSession / perSession);
    }

    // Crafted shapes at n, 2n and 4n: a linear read takes about twice as
    // long at each doubling.
    struct Shape
    {
        const char *name;
        bool attributes;
        int n;
        int questions;
        int step; // what doubles: 0 the count n, 1 the questions
    };
    double crafted = 0;
    for (const Shape shape : {Shape{"attributes_per_question_1000_questions", true, 1000, 40, 1},
                              Shape{"attributes_on_one_question_refused", true, 200000, 1, 0},
                              Shape{"distinct_typed_responses", false, 20000, 1, 0}}) {
        const int single = shape.step == 0 ? shape.n : shape.questions;
        double ms[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int factor = 1 << k;
            const int n = shape.step == 0 ? factor * shape.n : shape.n;
            const int questions = shape.step == 1 ? factor * shape.questions : shape.questions;
            ms[k] = craftedLoadMs(course.path(), craftedSession(shape.attributes, n, questions), &crafted);
            std::printf("%s_%d_ms: %.1f\n", shape.name, factor * single, ms[k]);
        }
        std::printf("ratio: %.2f (%s load ms at %d over at %d)\n", ms[1] / ms[0], shape.name, 2 * single,
                    single);
        std::printf("ratio: %.2f (%s load ms at %d over at %d)\n", ms[2] / ms[1], shape.name, 4 * single,
                    2 * single);
    }
    std::printf("checksum: %lld\n", checksum + qRound64(crafted));
    return 0;
}
