#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// The baseline of the course benchmarks: each session file of a course read
// and passed over once, elements counted and their attributes read.
inline long long streamingPass(const QString &course)
{
    const QDir folder(course + QStringLiteral("/SessionData"));
    long long count = 0;
    for (const QString &name : folder.entryList({QStringLiteral("L*.xml")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(file.readAll());
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            ++count;
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                count += attribute.value().size();
        }
    }
    return count;
}

// A field of this process's /proc status in KiB ("VmRSS:", "VmHWM:"), -1
// when unreadable.
inline qint64 residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
