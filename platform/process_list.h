#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The running processes as the process file system shows them, and ending
// them by name: the stand-in for the process enumeration and "taskkill".
// Each process is read from its own folder below the root ("/proc", or a
// fixture folder in tests): its name ("comm") and the base name of its
// executable (the "exe" link). No other process's memory is read; an entry
// that cannot be read gives no name.
namespace ProcessList {

struct Process
{
    qint64 pid = 0;
    QStringList names; // the name and the executable's base name, when readable
};

// Every numbered entry of procRoot that is a folder.
QList<Process> running(const QString &procRoot = QStringLiteral("/proc"));

// Sends SIGTERM to each process of this user whose names contain
// nameContains (case-sensitive), then waits up to timeoutMs for them to end.
// Returns how many ended; found, when given, receives how many were signalled.
int endProcesses(const QString &nameContains, int timeoutMs, int *found = nullptr,
                 const QString &procRoot = QStringLiteral("/proc"));

} // namespace ProcessList
