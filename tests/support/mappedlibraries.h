#pragma once

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

// The shared libraries a process has mapped, by file name, as the kernel
// lists them ("self" or a process ID).
inline QSet<QString> mappedLibraries(const QString &process = QStringLiteral("self"))
{
    QSet<QString> names;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
    if (!maps.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
        if (name.contains(QLatin1String(".so")))
            names.insert(name);
    }
    return names;
}

// The mapped libraries whose names start with any of prefixes
// ("libQt5Quick." for libQt5Quick.so.5.15.8).
inline QStringList mappedAmong(const QStringList &prefixes, const QString &process = QStringLiteral("self"))
{
    QStringList found;
    for (const QString &name : mappedLibraries(process)) {
        for (const QString &prefix : prefixes) {
            if (name.startsWith(prefix)) {
                found << name;
                break;
            }
        }
    }
    found.sort();
    return found;
}
