#include "platform/process_list.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace ProcessList {

namespace {

// True while the process exists and has not ended; a zombie has ended.
bool alive(const QString &procRoot, qint64 pid)
{
    QFile stat(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "pid (comm) S ...": the state follows the last parenthesis.
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace

QList<Process> running(const QString &procRoot)
{
    QList<Process> processes;
    const QDir root(procRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        Process process;
        process.pid = pid;
        const QString folder = root.absoluteFilePath(entry);
        QFile comm(folder + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(comm.readAll()).trimmed();
            if (!name.isEmpty())
                process.names << name;
        }
        const QString exe = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty()) {
            QString base = QFileInfo(exe).fileName();
            // A replaced executable reads as "name (deleted)".
            base.remove(QStringLiteral(" (deleted)"));
            if (!base.isEmpty() && !process.names.contains(base))
                process.names << base;
        }
        processes << process;
    }
    return processes;
}

int endProcesses(const QString &nameContains, int timeoutMs, int *found, const QString &procRoot)
{
    const uint user = uint(geteuid());
    QList<qint64> signalled;
    for (const Process &process : running(procRoot)) {
        bool matches = false;
        for (const QString &name : process.names)
            matches = matches || name.contains(nameContains);
        if (!matches || process.pid == qint64(getpid()))
            continue;
        // Only the user's own processes: as root another user's program of
        // that name is not ours to end.
        const QFileInfo owner(procRoot + QLatin1Char('/') + QString::number(process.pid));
        if (owner.ownerId() != user)
            continue;
        if (::kill(pid_t(process.pid), SIGTERM) == 0)
            signalled << process.pid;
    }
    if (found)
        *found = signalled.size();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> waiting = signalled;
    for (;;) {
        waiting.erase(
            std::remove_if(waiting.begin(), waiting.end(), [&](qint64 pid) { return !alive(procRoot, pid); }),
            waiting.end());
        if (waiting.isEmpty() || clock.elapsed() >= timeoutMs)
            break;
        // The caller blocks as it did for the command it stands in for.
        QThread::msleep(20);
    }
    return signalled.size() - waiting.size();
}

} // namespace ProcessList
