/*
 * Turns SIGTERM and SIGINT into an ordinary quit. The handler writes the signal number to one end
 * of a socket pair; a notifier on the other end calls handleSignal, which tries the set route
 * before it quits directly. The pair is global because a signal handler is given no object.
 */
#include "app/quitonsignal.h"

#include "core/logs.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void writeSignalByte(int signalNumber)
{
    const char byte = char(signalNumber);
    // Nothing else is safe here; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        BXWARNING << "no signal pipe: SIGTERM and SIGINT end the program without its shut-down";
        return;
    }
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitOnSignal::handleSignal);

    // Installed last, once the pair and its reader are ready for a first byte.
    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    // Without a notifier the constructor stopped early and installed no handlers to put back.
    if (!notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void QuitOnSignal::handleSignal()
{
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1)
        BXDEBUG << "signal" << int(byte) << "received, quitting";
    requested = true;
    if (!quitRoute || !quitRoute())
        QCoreApplication::quit();
}
