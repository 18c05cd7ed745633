#pragma once

// Zip archives and installation folders of the updater's tests.

#include "support/readonlyfolder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QtTest>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

struct ZipEntry
{
    enum Kind { File, Folder, Link };
    QString name;
    QByteArray data;
    int mode = 0644;
    Kind kind = File;
};

// Writes the entries as given, names and Unix modes unchecked, stored
// uncompressed when `stored` so that a test can damage an entry's bytes.
inline bool makeZip(const QString &path, const QList<ZipEntry> &entries, bool stored = false)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &entry : entries) {
        const quint32 type = entry.kind == ZipEntry::Folder ? 0040000u
                             : entry.kind == ZipEntry::Link ? 0120000u
                                                            : 0100000u;
        QuaZipNewInfo info(entry.name);
        info.externalAttr = (type | quint32(entry.mode)) << 16;
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED,
                      stored ? 0 : Z_DEFAULT_COMPRESSION))
            return false;
        if (out.write(entry.data) != entry.data.size())
            return false;
        out.close();
        if (out.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

inline bool writeFileWithMode(const QString &path, const QByteArray &data, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    QFile::Permissions permissions;
    const QFile::Permission bits[] = {QFile::ExeOther, QFile::WriteOther, QFile::ReadOther,
                                      QFile::ExeGroup, QFile::WriteGroup, QFile::ReadGroup,
                                      QFile::ExeOwner, QFile::WriteOwner, QFile::ReadOwner};
    for (int i = 0; i < 9; ++i)
        if (mode & (1 << i))
            permissions |= bits[i];
    return QFile::setPermissions(path, permissions);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Path below root → type, size, SHA-256 and permission bits of every entry,
// hidden ones included, links not followed.
inline QMap<QString, QString> snapshot(const QString &root, const QStringList &ignored = {})
{
    QMap<QString, QString> entries;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = base.relativeFilePath(path);
        bool skip = false;
        for (const QString &prefix : ignored)
            skip = skip || name == prefix || name.startsWith(prefix + QLatin1Char('/'));
        if (skip)
            continue;
        const QFileInfo info(path);
        const QString type = info.isSymLink() ? QStringLiteral("link")
                             : info.isDir()   ? QStringLiteral("dir")
                                              : QStringLiteral("file");
        QString hash;
        if (type == QLatin1String("file"))
            hash = QString::fromLatin1(
                QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex());
        entries.insert(name, QStringLiteral("%1 %2 %3 %4")
                                 .arg(type)
                                 .arg(type == QLatin1String("file") ? info.size() : 0)
                                 .arg(hash)
                                 .arg(int(info.permissions()), 0, 16));
    }
    return entries;
}

// Folders made unwritable for as long as the object lives (as root too,
// through ReadOnlyFolder); their permissions, and those of the parents opened
// for reading, come back afterwards.
class BlockedFolders
{
public:
    BlockedFolders(const QStringList &folders, const QStringList &openParents)
    {
        for (const QString &path : folders + openParents)
            saved.append({path, QFile::permissions(path)});
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther;
        // The others first: the last one may give up root's rights.
        for (int i = 1; i < folders.size(); ++i)
            QFile::setPermissions(folders.at(i), readOnly);
        guard = std::make_unique<ReadOnlyFolder>(folders.first(), openParents);
    }
    ~BlockedFolders()
    {
        guard.reset();
        for (const auto &entry : saved)
            QFile::setPermissions(entry.first, entry.second);
    }
    BlockedFolders(const BlockedFolders &) = delete;
    BlockedFolders &operator=(const BlockedFolders &) = delete;

private:
    QList<QPair<QString, QFile::Permissions>> saved;
    std::unique_ptr<ReadOnlyFolder> guard;
};

// The package's program: a script that writes the path it was started by and
// its number of arguments to the file $BALLOTIX_TEST_LAUNCH_RECORD names.
inline QByteArray recordingProgram()
{
    return "#!/bin/sh\n"
           "printf '%s\\n%s\\n' \"$0\" \"$#\" > \"$BALLOTIX_TEST_LAUNCH_RECORD.part\" &&\n"
           "  mv \"$BALLOTIX_TEST_LAUNCH_RECORD.part\" \"$BALLOTIX_TEST_LAUNCH_RECORD\"\n";
}

// An installed version in w: the program, "Libs", the two documents,
// resources, a course and an archived earlier version.
inline void makeInstallation(const QString &w)
{
    const auto make = [&w](const char *name, const QByteArray &data, int mode = 0644) {
        return writeFileWithMode(w + QLatin1Char('/') + QLatin1String(name), data, mode);
    };
    QVERIFY(make("ballotix", "old program", 0755));
    QVERIFY(make("Libs/libcore.so.1", "old core", 0755));
    QVERIFY(make("Libs/plugins/platform.so", "old plugin"));
    QVERIFY(make("Libs/.hidden", "old hidden"));
    QVERIFY(make("UserGuide.pdf", "old guide"));
    QVERIFY(make("QuickStartGuide.pdf", "old quick"));
    QVERIFY(make("Resources/global_config.xml", "<config/>"));
    QVERIFY(make("Classes/Math/Session 1.xml", "<session/>"));
    QVERIFY(make("Archive/Version_7.27.0_b120/ballotix", "older", 0755));
    // Written while a step runs without root's rights, too.
    QVERIFY(make("logdump.txt", QByteArray(), 0666));
}

struct PackageContents
{
    bool program = true;
    // The program's bytes; empty: recordingProgram().
    QByteArray programText;
    int programMode = 0755;
    bool libs = true;
    bool quickStart = true;
    bool entryOutside = false;
};

// The update package at path, with the newer version of each installed file.
inline bool makePackage(const QString &path, const PackageContents &contents = {})
{
    QList<ZipEntry> entries;
    if (contents.program)
        entries << ZipEntry{QStringLiteral("ballotix"),
                            contents.programText.isEmpty() ? recordingProgram() : contents.programText,
                            contents.programMode};
    if (contents.libs)
        entries << ZipEntry{QStringLiteral("Libs/"), QByteArray(), 0755, ZipEntry::Folder}
                << ZipEntry{QStringLiteral("Libs/libcore.so.1"), "new core", 0755}
                << ZipEntry{QStringLiteral("Libs/newlib.so"), "new lib"};
    if (contents.entryOutside)
        entries << ZipEntry{QStringLiteral("../x"), "outside"};
    entries << ZipEntry{QStringLiteral("UserGuide.pdf"), "new guide"};
    if (contents.quickStart)
        entries << ZipEntry{QStringLiteral("QuickStartGuide.pdf"), "new quick"};
    return makeZip(path, entries);
}

// A tmpfs of a few KiB mounted at path for as long as the object lives (the
// tests run as root); fill() makes it full, as a full disk.
class SmallTmpfs
{
public:
    SmallTmpfs(const QString &path, int kib) : path(path)
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted)
            error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallTmpfs()
    {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool isMounted() const { return mounted; }
    QString errorString() const { return error; }
    // A file beside everything else grows until no byte more fits.
    void fill()
    {
        QFile filler(path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    void unfill() { QFile::remove(path + QStringLiteral("/filler")); }

private:
    QString path;
    bool mounted = false;
    QString error;
};
