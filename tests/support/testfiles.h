#pragma once

// Small file helpers of the tests that work on real folders.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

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

// Rows of (blocker, entry): a regular file put where a folder of the
// application layout must go, which fails even for root, and the error-log
// entry of the layout step that then fails.
inline void addLayoutBlockerRows()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("Classes") << "Classes"
                             << QByteArray("Fatal: CourseModel::createFolderStructure(): Ops: Error creating "
                                           "directory Classes\r\n\n");
    QTest::newRow("Resources") << "Resources"
                               << QByteArray("Fatal: CourseModel::createFolderStructure(): Ops: failed to "
                                             "create Resource folder\r\n\n");
    QTest::newRow("DeletedCourses") << "Resources/DeletedCourses"
                                    << QByteArray(
                                           "Fatal: CourseModel::createFolderStructure(): Ops: failed to "
                                           "create trash folder DeletedCourses\r\n\n");
}

} // namespace TestFiles
