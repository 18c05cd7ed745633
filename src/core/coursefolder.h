#pragma once

#include <QString>

// Names inside a course folder that several libraries read or write, each
// spelled here alone. Plain characters, so that constants made from them
// at start-up in any library are safe to initialise.
namespace CourseFolder {

// The folder of the course's session files, its "config.csv" and its
// registrations.
constexpr char sessionData[] = "SessionData";
// The course's remote registrations, in the session-data folder.
constexpr char remoteIdFile[] = "RemoteID.csv";
// The course's settings, in the session-data folder.
constexpr char settingsFile[] = "config.csv";

// "<coursePath>/SessionData", and "/<name>" after it when name is given.
inline QString sessionDataPath(const QString &coursePath, const QString &name = QString())
{
    QString path = coursePath + QLatin1Char('/') + QLatin1String(sessionData);
    if (!name.isEmpty())
        path += QLatin1Char('/') + name;
    return path;
}

} // namespace CourseFolder
