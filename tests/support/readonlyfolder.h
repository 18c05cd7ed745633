#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <sys/fsuid.h>
#include <unistd.h>

// Makes a folder unwritable for as long as the object lives. Root passes
// every permission check, so as root the thread's file-system user and group
// become "nobody" meanwhile, which drops that override; the folder and its
// listed parents are opened for reading so its files stay readable.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const QString &folder, const QStringList &openParents) : folder(folder)
    {
        const QFileDevice::Permissions readable =
            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        for (const QString &parent : openParents)
            QVERIFY(QFile::setPermissions(parent, QFile::permissions(parent) | readable));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | readable));
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
            droppedRoot = true;
        }
    }
    ~ReadOnlyFolder()
    {
        if (droppedRoot) {
            setfsuid(0);
            setfsgid(0);
        }
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString folder;
    bool droppedRoot = false;
};
