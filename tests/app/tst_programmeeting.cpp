// A class meeting on the built program as a user runs it: its own process, a
// course of a fresh application folder, on an X server, with no switch for
// the web engine's sandbox set by the test. The base station is the
// emulator, preloaded in place of the HID library; the instructor starts the
// session with Ctrl+S and runs the question and the chart with the
// instructor remote's keys; the students' votes come from the station.

#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

constexpr int waitMs = 60000;

// Key strokes on the X server the program shows on, through XTest, to the
// program's start window.
class Keyboard
{
public:
    Keyboard() : display(XOpenDisplay(nullptr))
    {
        // A window gone meanwhile is no reason to end the test.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
    ~Keyboard()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool isOpen() const { return display != nullptr; }

    // The shown top-level window of the process whose title contains text.
    Window findWindow(const QString &text)
    {
        Window found = 0;
        visit(DefaultRootWindow(display), [&](Window w) {
            XWindowAttributes attributes;
            if (found || !XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable)
                return;
            char *name = nullptr;
            if (XFetchName(display, w, &name) && name) {
                if (QString::fromUtf8(name).contains(text))
                    found = w;
                XFree(name);
            }
        });
        return found;
    }

    // Ctrl and a letter, with the keyboard focus on window.
    void control(Window window, KeySym letter)
    {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const KeyCode ctrl = XKeysymToKeycode(display, XK_Control_L);
        const KeyCode key = XKeysymToKeycode(display, letter);
        XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
        XFlush(display);
    }

private:
    void visit(Window window, const std::function<void(Window)> &each)
    {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            each(children[i]);
            visit(children[i], each);
        }
        if (children)
            XFree(children);
    }

    Display *display;
};

// The program in an application folder of its own.
class Program
{
public:
    Program()
    {
        QVERIFY(work.isValid() && instance.isValid() && config.isValid());
        // A stored language: no picker.
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("orvelle")));
        QVERIFY(TestFiles::makeFile(config.filePath(QStringLiteral("orvelle/ballotix.conf")),
                                    "[General]\nlanguage=build133\n"));
        pipe = instance.filePath(QStringLiteral("station"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    ~Program()
    {
        if (pipeFd >= 0)
            ::close(pipeFd);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment(bool withStation) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The environment a user has: the sandbox is the program's to decide.
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("BALLOTIX_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("TMPDIR"), instance.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), instance.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        if (withStation) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BALLOTIX_STATION_PRELOAD));
            env.insert(QStringLiteral("BALLOTIX_TEST_STATION_PIPE"), pipe);
        }
        return env;
    }

    void start(const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(BALLOTIX_BINARY), QStringList());
        QVERIFY(process.waitForStarted(waitMs));
    }

    // The first start lays the folder out; the course goes into it then.
    bool prepareCourse()
    {
        start(environment(false));
        if (!waitFor(
                [this] { return QDir(work.filePath(QStringLiteral("Resources/DeletedCourses"))).exists(); }))
            return false;
        if (!stop())
            return false;
        course = work.filePath(QStringLiteral("Classes/Biology"));
        // The instructor remote, no frequency alert, no countdown; the debug
        // log on, where the test follows the program.
        return QDir().mkpath(course + QStringLiteral("/SessionData")) &&
               TestFiles::makeFile(course + QStringLiteral("/SessionData/config.csv"),
                                   "\"InstructorRemote\",\"11223300\"\r\n\"FrequencyAlert\",\"-1\"\r\n"
                                   "\"Timer\",\"00:00\"\r\n") &&
               TestFiles::makeFile(work.filePath(QStringLiteral("bx7debuglog.txt")), QByteArray());
    }

    QByteArray debugLog() const
    {
        return TestFiles::readAll(work.filePath(QStringLiteral("bx7debuglog.txt")));
    }
    QByteArray errorLog() const { return TestFiles::readAll(work.filePath(QStringLiteral("errorlog.txt"))); }
    int count(const QByteArray &text) const { return debugLog().count(text); }

    // Waits while the program runs; false when it ended first or in time.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = waitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (condition())
                return true;
            if (process.state() != QProcess::Running)
                return condition();
            process.waitForFinished(50);
        }
        return condition();
    }

    // A command line for the station; its end of the pipe opens once the
    // program has started its HID layer.
    bool station(const QByteArray &command)
    {
        if (pipeFd < 0 && !waitFor([this] {
                pipeFd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                return pipeFd >= 0;
            }))
            return false;
        const QByteArray line = command + '\n';
        return ::write(pipeFd, line.constData(), size_t(line.size())) == line.size();
    }

    // One key of the instructor remote, pressed again until the program
    // takes it: a key may come while its action is locked (just after a
    // start) or so soon after the last one that it counts as a double press.
    bool remoteKey(char key)
    {
        const QList<QByteArray> outcomes = {"Trigger action (", "Action not available",
                                            "Double click remote"};
        // Bounded by time, not tries: on a loaded machine the lock after a
        // start outlasts any fixed number of quick presses.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < waitMs) {
            QList<int> before;
            for (const QByteArray &outcome : outcomes)
                before << count(outcome);
            if (!station(QByteArray("key ") + key))
                return false;
            int changed = -1;
            if (!waitFor([&] {
                    for (int i = 0; i < outcomes.size() && changed < 0; ++i)
                        changed = count(outcomes.at(i)) > before.at(i) ? i : -1;
                    return changed >= 0;
                }))
                return false;
            if (changed == 0)
                return true;
        }
        return false;
    }

    // SIGTERM: the program's normal shut-down, exit code 0.
    bool stop()
    {
        process.terminate();
        return process.waitForFinished(waitMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir work;
    QTemporaryDir instance;
    QTemporaryDir config;
    QString pipe;
    QString course;
    QProcess process;
    int pipeFd = -1;
};

} // namespace

class TestProgramMeeting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Keyboard keyboard;
        if (!keyboard.isOpen())
            QSKIP("no X server");
    }

    void questionAndChart_data()
    {
        QTest::addColumn<bool>("chartView");
        QTest::newRow("chart shown") << true;
        QTest::newRow("no chart view") << false;
    }

    // Start Session, a question with three votes started and stopped by
    // the remote, its results chart, a second question, then the program is
    // ended: the session file and its copy hold both questions, and the
    // program ends cleanly. Run as root, the chart's web engine goes without
    // its sandbox by the program's own decision. Where no chart view can be
    // made (the web engine's library is broken), the meeting goes on.
    void questionAndChart()
    {
        QFETCH(bool, chartView);
        Program program;
        QVERIFY(program.prepareCourse());
        QProcessEnvironment env = program.environment(true);
        QTemporaryDir broken;
        if (!chartView) {
            for (const char *name : {"libQt5WebEngineWidgets.so.5", "libQt5WebEngineCore.so.5"})
                QVERIFY(TestFiles::makeFile(broken.filePath(QLatin1String(name)), "not a library"));
            env.insert(QStringLiteral("LD_LIBRARY_PATH"), broken.path());
        }
        program.start(env);

        // The start window with the station connected; Ctrl+S starts the
        // session and the toolbar shows.
        Keyboard keyboard;
        Window startWindow = 0;
        QVERIFY2(program.waitFor([&] {
            startWindow = keyboard.findWindow(QStringLiteral("Ballotix"));
            return startWindow && program.count("ballotix_state_enter_login() returned 1") > 0;
        }),
                 program.errorLog().constData());
        for (int tries = 0; tries < 20 && !program.count("StateToolBarShown::onEntry finished"); ++tries) {
            keyboard.control(startWindow, XK_s);
            program.waitFor([&] { return program.count("StateToolBarShown::onEntry finished") > 0; }, 3000);
        }
        QVERIFY2(program.count("StateToolBarShown::onEntry finished") == 1, "the session did not start");

        auto question = [&](int number, const QByteArray &votes) {
            QVERIFY(program.remoteKey('A'));
            QVERIFY(program.waitFor(
                [&] { return program.count("StatePollingVotes::onEntry finished") == number; }));
            const int answers = program.count("Answer is:");
            QVERIFY(program.station("votes " + votes));
            QVERIFY(program.waitFor([&] { return program.count("Answer is:") >= answers + 3; }));
            QVERIFY(program.remoteKey('A'));
            QVERIFY(program.waitFor(
                [&] { return program.count("StatePollingVotes::onExit finished") == number; }));
        };
        question(1, "1A 2A 3B");

        // The results key: the chart of question 1.
        QVERIFY(program.remoteKey('B'));
        QVERIFY(program.waitFor([&] { return program.count("StateChartShown::onEntry finished") == 1; }));
        if (chartView) {
            QVERIFY2(program.waitFor([&] { return program.count("Page load succeeded") > 0; }),
                     program.errorLog().constData());
            if (geteuid() == 0)
                QCOMPARE(program.count("the web engine runs without its sandbox"), 1);
        } else {
            QVERIFY(program.waitFor([&] {
                return program.errorLog().contains("ProgramModule: module ballotix_chartview not loaded");
            }));
            QCOMPARE(program.count("Page load succeeded"), 0);
        }

        // The meeting goes on: a second question, then the program is ended.
        question(2, "1C 2D 4E");
        QVERIFY(program.stop());
        const QStringList files =
            QDir(program.course + QStringLiteral("/SessionData")).entryList({QStringLiteral("L*.xml")});
        QCOMPARE(files.size(), 1);
        const QByteArray session =
            TestFiles::readAll(program.course + QStringLiteral("/SessionData/") + files.first());
        QCOMPARE(session.count("<p "), 2);
        for (const char *vote : {"id=\"#0A0B0100\"", "id=\"#0A0B0203\"", "id=\"#0A0B0302\""})
            QVERIFY2(session.contains(vote), vote);
        QCOMPARE(TestFiles::readAll(
                     program.course + QStringLiteral("/SessionData/") +
                     QString(files.first()).replace(QStringLiteral(".xml"), QStringLiteral(".xraw"))),
                 session);
    }
};

QTEST_GUILESS_MAIN(TestProgramMeeting)
#include "tst_programmeeting.moc"
