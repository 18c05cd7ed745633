#pragma once

// Small session files for the document and scoring tests: the fixtures in
// tests/sessions/data and inline documents written into a course folder.

#include "support/workingfolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

inline QString sessionFixturePath(const QString &name)
{
    return QStringLiteral(BALLOTIX_SOURCE_DIR "/tests/sessions/data/") + name;
}

// Writes bytes as <course>/SessionData/<name>; returns the file's path.
inline QString writeSessionFile(const QString &course, const QString &name, const QByteArray &bytes)
{
    QDir(course).mkpath(QStringLiteral("SessionData"));
    const QString path = course + QStringLiteral("/SessionData/") + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Copies a fixture into the course's SessionData under the same name.
inline QString copySessionFixture(const QString &course, const QString &name)
{
    return writeSessionFile(course, name, readFile(sessionFixturePath(name)));
}

// A session document from the root's attributes and its question elements.
inline QByteArray sessionXml(const QString &rootAttributes, const QString &questions)
{
    return (QStringLiteral("<!--**************** Naming Convention **********-->\n<ssn ") + rootAttributes +
            QStringLiteral(">\n") + questions + QStringLiteral("</ssn>\n"))
        .toUtf8();
}
