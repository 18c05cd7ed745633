// The session file rewritten at the k-th stopped question of a meeting of
// R remotes and Q questions, against two QSaveFile writes of the same
// document's bytes in the same folder: the file and its live copy are two
// files, so two writes are the floor.
//
// A stop happens once per question, so it cannot be repeated: each figure
// of the stop is taken over the window of stops ending at k (starting at 1
// for the first), each stop paired with one plain write of the bytes it
// wrote, and best and median are compared with the best and median of those
// plain writes.

#include "core/ballotixsettings.h"
#include "sessions/meetingfixture.h"
#include "sessions/votesessionstackexporter.h"
#include "support/besttime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int remotes = 1000;
// SESSION_EXPORT_QUESTIONS ends the meeting after that many questions, to
// profile its first stops alone; unset, it has the full hundred.
const int questions = qEnvironmentVariableIsSet("SESSION_EXPORT_QUESTIONS")
                          ? qBound(1, qEnvironmentVariableIntValue("SESSION_EXPORT_QUESTIONS"), 100)
                          : 100;
constexpr int runs = 3;
constexpr int window = 5;

QString remoteId(int r)
{
    return QStringLiteral("%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool saveBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The baseline: the bytes written to a file and then to its copy.
bool saveTwice(const QString &path, const QString &copyPath, const QByteArray &bytes)
{
    return saveBytes(path, bytes) && saveBytes(copyPath, bytes);
}

// The process's own CPU time: the stop's work without the waits on the
// disk, which vary most between runs.
double cpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double best(std::vector<double> samples)
{
    return *std::min_element(samples.begin(), samples.end());
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    // No window is shown: runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    MeetingFixture meeting;
    meeting.settings->setSessionName(QStringLiteral("L2401011000"));
    meeting.settings->setPerformanceCorrectChoice(2);
    meeting.settings->setPerformanceAnyChoice(0.5f);
    meeting.settings->setParticipationPoints(1);
    VoteSessionStackProcess process(meeting.stack.get());
    VoteSessionStackExporter exporter(meeting.stack.get(), &process, meeting.settings.get());
    bool ok = true;
    exporter.setWriteFailureHandler([&ok](const QString &) { return ok = false; });
    const QString folder = meeting.coursePath + QStringLiteral("/SessionData/");
    const QString sessionFile = folder + QStringLiteral("L2401011000.xml");
    const QString plainFile = folder + QStringLiteral("plain.xml");
    const QString plainCopy = folder + QStringLiteral("plain.xraw");

    std::printf("remotes: %d\nquestions: %d\n", remotes, questions);
    const QList<int> measured = {1, 10, 25, 50, 75, 100};
    const QStringList words = {"paris", "london", "rome", "berlin", "madrid"};
    double firstRatio = 0;
    double worstRatio = 0;
    double tenthPerByte = 1;
    // Stop figures of the window being measured: stop and plain write.
    std::vector<double> stops, plains, stopCpus;
    auto inWindow = [&measured](int k) {
        for (const int m : measured) {
            const int first = m == 1 ? 1 : m - window + 1;
            if (k >= first && k < first + window)
                return m;
        }
        return 0;
    };
    for (int k = 1; k <= questions; ++k) {
        // Choice, numeric and short-answer questions in turn; most remotes
        // answer, some twice.
        const int kind = k % 3;
        const auto mode = kind == 0   ? IVoteConstants::MC
                          : kind == 1 ? IVoteConstants::NU
                                      : IVoteConstants::AN;
        meeting.stack->newVoteSessionWithPrecision(mode, k % 10 == 0, 3, false, 0);
        IVoteSession *session = meeting.stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);
        for (int r = 0; r < remotes; ++r) {
            if ((r + k) % 13 == 0)
                continue;
            const QString answer = mode == IVoteConstants::MC ? QString(QLatin1Char(char('A' + (r + k) % 5)))
                                   : mode == IVoteConstants::NU ? QString::number(3.1 + (r % 7) * 0.01)
                                                                : words.at((r * 3 + k) % words.size());
            MeetingFixture::vote(session, remoteId(r), answer, mode);
            if (r % 17 == 0)
                MeetingFixture::vote(session, remoteId(r), answer, mode);
        }
        // The question runs for a while with the event loop turning, as in
        // the program, before it is stopped.
        QCoreApplication::processEvents();
        session->setVoteStatus(IVoteSessionMutators::Stopping);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        session->setCorrectAnswer(mode == IVoteConstants::MC   ? QStringLiteral("B")
                                  : mode == IVoteConstants::NU ? QStringLiteral("3.12")
                                                               : QStringLiteral("paris"));
        QElapsedTimer timer;
        const double cpuBefore = cpuMillis();
        timer.start();
        if (!process.storeData(QString()).isEmpty())
            ok = false;
        const double storeMs = double(timer.nsecsElapsed()) / 1e6;
        const double storeCpuMs = cpuMillis() - cpuBefore;
        const int rebuilt = exporter.fileWriter().rebuiltQuestions();
        const int target = inWindow(k);
        if (target != 0) {
            stops.push_back(storeMs);
            stopCpus.push_back(storeCpuMs);
            const QByteArray stopBytes = readAll(sessionFile);
            QElapsedTimer plainTimer;
            plainTimer.start();
            ok = saveTwice(plainFile, plainCopy, stopBytes) && ok;
            plains.push_back(double(plainTimer.nsecsElapsed()) / 1e6);
        }
        if (target != 0 && int(stops.size()) == window) {
            const int first = target == 1 ? 1 : target - window + 1;
            std::printf("k%d_stops_measured: %d-%d\n", target, first, first + window - 1);
            std::printf("k%d_stop_best_ms: %.1f\n", target, best(stops));
            std::printf("k%d_stop_median_ms: %.1f\n", target, median(stops));
            std::printf("k%d_stop_cpu_median_ms: %.1f\n", target, median(stopCpus));
            std::printf("k%d_stop_two_savefiles_best_ms: %.1f\n", target, best(plains));
            std::printf("k%d_stop_two_savefiles_median_ms: %.1f\n", target, median(plains));
            std::printf("ratio: %.2f (best store and export over stops %d-%d ms over best two QSaveFile "
                        "writes of each stop's bytes ms)\n",
                        best(stops) / best(plains), first, first + window - 1);
            std::printf("ratio: %.2f (median store and export over stops %d-%d ms over median two "
                        "QSaveFile writes of each stop's bytes ms)\n",
                        median(stops) / median(plains), first, first + window - 1);
            stops.clear();
            stopCpus.clear();
            plains.clear();
        }
        if (!measured.contains(k))
            continue;

        const double exportMs =
            bestMillisOf(runs, [&] { ok = exporter.exportData(xml, false, QString()).isEmpty() && ok; });
        const QByteArray bytes = readAll(sessionFile);
        const double plainMs = bestMillisOf(runs, [&] { ok = saveTwice(plainFile, plainCopy, bytes) && ok; });
        const double ratio = exportMs / plainMs;
        std::printf("k%d_file_bytes: %lld\n", k, qint64(bytes.size()));
        std::printf("k%d_questions_formatted_at_stop: %d\n", k, rebuilt);
        std::printf("k%d_export_ms: %.1f\n", k, exportMs);
        std::printf("k%d_two_savefiles_ms: %.1f\n", k, plainMs);
        std::printf("ratio: %.2f (export at stop %d ms over two QSaveFile writes of its bytes ms)\n", ratio,
                    k);
        // The file grows with k; the export's cost per written byte shows
        // whether it grows faster than the file.
        const double perByte = exportMs * 1e6 / double(qMax(1, bytes.size()));
        std::printf("k%d_export_ns_per_byte: %.1f\n", k, perByte);
        if (k == 10)
            tenthPerByte = perByte;
        if (k == questions)
            std::printf("ratio: %.2f (export ns per byte at stop %d over at stop 10)\n",
                        perByte / tenthPerByte, k);
        if (k == 1)
            firstRatio = ratio;
        worstRatio = std::max(worstRatio, ratio);
    }
    std::printf("ratio: %.2f (worst export ratio over the ratio at stop 1)\n", worstRatio / firstRatio);
    if (!ok) {
        std::printf("error: a write failed\n");
        return 1;
    }
    return 0;
}
