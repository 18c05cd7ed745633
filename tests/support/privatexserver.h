#pragma once

// An X server of the test's own (Xvfb) with the screens the test needs,
// started before the application object: DISPLAY and the xcb platform then
// point at it. Xvfb chooses a free display and reports it once it accepts
// clients, so no test waits on a guess. Stopped when the object goes.

#include <QByteArray>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class PrivateXServer
{
public:
    // screens: "WIDTHxHEIGHT" each. Qt sees each as a screen of its own
    // (both with their origin at 0,0); a window goes to one through
    // QWindow::setScreen.
    explicit PrivateXServer(const QStringList &screens)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp"};
        for (int i = 0; i < screens.size(); ++i) {
            args.push_back("-screen");
            args.push_back(std::to_string(i));
            args.push_back(screens.at(i).toStdString() + "x24");
        }
        if (screens.size() > 1) {
            args.push_back("+xinerama");
            // Qt reads the screens from RandR when it is there, and Xvfb's
            // RandR shows only the first.
            args.push_back("-extension");
            args.push_back("RANDR");
        }
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            std::vector<char *> argv;
            for (auto &a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(ready[1]);
        if (pid < 0) {
            close(ready[0]);
            return;
        }
        // Blocks until the server writes its display number, or ends.
        QByteArray number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        close(ready[0]);
        if (number.isEmpty())
            return;
        display = QByteArray(":") + number;
        setenv("DISPLAY", display.constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    ~PrivateXServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool isRunning() const { return !display.isEmpty(); }

private:
    pid_t pid = -1;
    QByteArray display;
};
