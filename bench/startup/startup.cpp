// Start to the start window: the program in a fresh working folder (with a
// stored language, so the picker closes at once), against an empty
// QApplication showing one QMainWindow, each started as a child process the
// same way and timed until it reports its window shown. Prints the median
// of several runs of each.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 7;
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

// Milliseconds until the program's log shows the start window's state.
double timeProgram(const QProcessEnvironment &env)
{
    QTemporaryDir work;
    const QString log = work.filePath(QStringLiteral("bx7debuglog.txt"));
    QFile(log).open(QIODevice::WriteOnly);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(work.path());
    QElapsedTimer timer;
    timer.start();
    child.start(QStringLiteral(BALLOTIX_BINARY), QStringList());
    double ms = -1;
    while (timer.elapsed() < timeoutMs && child.state() != QProcess::NotRunning) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("StateMainWinShown::onEntry")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
        child.waitForFinished(2);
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

    std::vector<double> baseline;
    std::vector<double> program;
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(timeBaseline(QCoreApplication::applicationFilePath(), env));
        program.push_back(timeProgram(env));
        if (baseline.back() < 0 || program.back() < 0) {
            std::fprintf(stderr, "a child did not reach its window\n");
            return 1;
        }
    }
    const double b = median(baseline);
    const double p = median(program);
    std::printf("baseline_window_ms: %.1f\n", b);
    std::printf("start_window_ms: %.1f\n", p);
    std::printf("ratio: %.2f (start to start window ms over empty main window ms)\n", p / b);
    return 0;
}
