#pragma once

#include <QFile>
#include <QString>
#include <QtTest>

#include <sys/fsuid.h>
#include <unistd.h>

// Makes a folder unwritable for as long as the object lives. Root passes
// every permission check, so as root the thread's file-system user becomes
// "nobody" meanwhile, which drops that override; the folder's parents are
// opened for reading so the files stay readable.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const QString &folder, const QStringList &openParents) : folder(folder)
    {
        for (const QString &parent : openParents)
            QVERIFY(QFile::setPermissions(parent, QFile::permissions(parent) | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        if (geteuid() == 0) {
            setfsuid(65534);
            droppedRoot = true;
        }
    }
    ~ReadOnlyFolder()
    {
        if (droppedRoot)
            setfsuid(0);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString folder;
    bool droppedRoot = false;
};
