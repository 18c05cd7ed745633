#pragma once

// Small file helpers of the tests that work on real folders.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestFiles {

// The whole file, or nothing when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or replaces the file with data.
inline bool makeFile(const QString &path, const QByteArray &data = QByteArray())
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace TestFiles
