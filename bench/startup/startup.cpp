// Start to the start window (with a stored language, so the picker closes at
// once), against an empty QApplication showing one QMainWindow, each started
// as a child process the same way and timed until it reports its window
// shown. The program starts twice per run: in the working folder of an
// earlier start, as on every day of its use, and for the first time in an
// empty one, which also creates the folder's files. Prints the median of
// several runs of each.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 15;
constexpr int timeoutMs = 60000;

int baselineChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

QProcessEnvironment childEnvironment(const QString &config, const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BALLOTIX_NONINTERACTIVE"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), runtime);
    return env;
}

// Milliseconds until the baseline prints that its window is shown.
double timeBaseline(const QString &self, const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(self, {QStringLiteral("--baseline")});
    QByteArray out;
    while (!out.contains("shown")) {
        if (!child.waitForReadyRead(timeoutMs))
            return -1;
        out += child.readAllStandardOutput();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(timeoutMs);
    return ms;
}

// Milliseconds until the program's log shows the start window's state, for a
// start in the given working folder. The log is read as it grows, woken by
// the file system's change notices, as the baseline is by its pipe.
double timeProgram(const QProcessEnvironment &env, const QString &folder)
{
    const QString logPath = QDir(folder).filePath(QStringLiteral("bx7debuglog.txt"));
    QFile log(logPath);
    if (!log.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return -1;
    QFileSystemWatcher watcher({logPath});
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    QEventLoop loop;
    QByteArray text;
    double ms = -1;
    QElapsedTimer timer;
    const auto look = [&] {
        text += log.readAll();
        if (ms < 0 && text.contains("StateMainWinShown::onEntry")) {
            ms = timer.nsecsElapsed() / 1e6;
            loop.quit();
        }
    };
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, look);
    QObject::connect(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    child.start(QStringLiteral(BALLOTIX_BINARY), QStringList());
    loop.exec();
    if (ms < 0)
        look();
    if (ms < 0) {
        // What the start did instead, for whoever reads the failure.
        std::fprintf(stderr, "no start window in %s: %s, exit code %d; the log ends with:\n%s\n",
                     qPrintable(folder),
                     child.state() == QProcess::NotRunning ? "the program ended" : "the program still runs",
                     child.exitCode(), text.right(2000).constData());
    }
    child.terminate();
    child.waitForFinished(timeoutMs);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--baseline")
        return baselineChild(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    QTemporaryDir runtime;
    QDir(config.path()).mkpath(QStringLiteral("orvelle"));
    QFile conf(config.filePath(QStringLiteral("orvelle/ballotix.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write("[General]\nlanguage=build133\n") < 0)
        return 1;
    conf.close();
    const QProcessEnvironment env = childEnvironment(config.path(), runtime.path());

    // The folder of the later starts has had its first start.
    QTemporaryDir used;
    if (timeProgram(env, used.path()) < 0) {
        std::fprintf(stderr, "the program did not reach its window\n");
        return 1;
    }
    std::vector<double> baseline;
    std::vector<double> later;
    std::vector<double> first;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir empty;
        baseline.push_back(timeBaseline(QCoreApplication::applicationFilePath(), env));
        later.push_back(timeProgram(env, used.path()));
        first.push_back(timeProgram(env, empty.path()));
        if (baseline.back() < 0 || later.back() < 0 || first.back() < 0) {
            std::fprintf(stderr, "a child did not reach its window\n");
            return 1;
        }
    }
    const double b = median(baseline);
    const double p = median(later);
    const double f = median(first);
    std::printf("baseline_window_ms: %.1f\n", b);
    std::printf("start_window_ms: %.1f\n", p);
    std::printf("first_start_window_ms: %.1f\n", f);
    std::printf(
        "ratio: %.2f (start to start window ms over empty main window ms, in the working folder of an "
        "earlier start)\n",
        p / b);
    std::printf("ratio: %.2f (first start to start window ms over empty main window ms, in an empty working "
                "folder)\n",
                f / b);
    return 0;
}
