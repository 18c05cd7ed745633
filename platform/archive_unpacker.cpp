/*
 * Unpacks a zip archive into a folder, packs a folder into one, and adds up the sizes an archive
 * declares. Extraction walks the archive twice: the first pass vets every entry's name, type and
 * size without writing any, the second creates the folders and copies the files. A refusal in the
 * first pass therefore leaves at most the target folder behind, while a failure in the second
 * leaves the entries unpacked before it. Extraction and packing report their reason through the
 * caller's error text, which stays untouched on success.
 */
#include "platform/archive_unpacker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <cstdint>

namespace Unpacker {

namespace {

// The file-type bits of the Unix mode a zip entry may carry in the upper half
// of its external attributes; 0 when the archive was made without them.
quint32 unixFileType(const QuaZipFileInfo64 &info)
{
    // A mode of 0100644 gives 0100000, a plain file; 0040755 gives 0040000, a folder.
    return (info.externalAttr >> 16) & 0170000u;
}

// Always returns false, so a caller can store the reason and leave in one statement. A null error
// pointer drops the text.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Why the entry may not be unpacked into root, or an empty text when it may.
QString refusal(const QuaZipFileInfo64 &info, const QString &root)
{
    const QString name = info.name;
    if (name.isEmpty())
        return QStringLiteral("an entry without a name");
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return QStringLiteral("an absolute entry name");
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (driveLetter.match(name).hasMatch())
        return QStringLiteral("an entry name with a drive letter");
    // Backslashes separate parts as well, so a\..\b is caught like a/../b.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    // Only a whole part counts: a..b passes, while a/../b is refused even though it would resolve
    // inside the root.
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("an entry name with a \"..\" part");
    // A type of 0 means the archive carries no Unix mode, and such an entry is let through;
    // devices, pipes and sockets are not.
    const quint32 type = unixFileType(info);
    if (info.isSymbolicLink() || (type != 0 && type != 0100000u && type != 0040000u))
        return QStringLiteral("an entry that is not a plain file or folder");
    // The slash after the root matters: without it /tmp/out2/x would pass for a root of /tmp/out.
    // It also refuses a name such as ./ that resolves to the root itself.
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    if (!target.startsWith(root + QLatin1Char('/')))
        return QStringLiteral("an entry outside the target folder");
    return QString();
}

// The folder, created, and still inside root once links are resolved.
bool makeFolderInside(const QString &root, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // The canonical path exists only for an existing folder, which is why the check follows
    // mkpath; an unresolved path is empty and fails. The root itself is accepted, for files at the
    // top level.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

// Copies the archive's current entry to path. The caller must have moved zip to the entry that
// info describes and created the parent folder.
bool writeEntry(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &path, QString *error)
{
    // The reader stops at the declared size too; this keeps a lying entry
    // from writing past it whatever the reader does.
    const qint64 declared = qint64(info.uncompressedSize);
    qint64 total = 0;
    // Opening a link for writing would change the file it points to.
    if (QFileInfo(path).isSymLink())
        return fail(error, QStringLiteral("a link stands where an entry goes"));
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("an entry cannot be read (zip error %1)").arg(in.getZipError()));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    char buffer[65536];
    bool written = true;
    for (;;) {
        // A negative count is a read error, zero the end of the entry.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            written = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        // Tested before the write, so the chunk that crosses the size never reaches the file. As
        // extract has already held the declared sizes to its limit, the bytes written keep to that
        // limit too.
        if (total > declared) {
            out.close();
            in.close();
            QFile::remove(path);
            return fail(error, QStringLiteral("entry %1 holds more than its declared size").arg(info.name));
        }
        if (out.write(buffer, n) != n) {
            written = false;
            break;
        }
    }
    // Buffered bytes may fail only now, for instance on a full disk, so the flush result counts
    // like a failed write.
    const bool flushed = out.flush();
    out.close();
    in.close();
    // The CRC is checked when the entry is closed.
    const int zipError = in.getZipError();
    // Any failure removes the partial file. A zip error is named first, since a damaged entry also
    // makes the read fail.
    if (!written || !flushed || zipError != UNZ_OK) {
        QFile::remove(path);
        return fail(error,
                    zipError != UNZ_OK
                        ? QStringLiteral("entry %1 is damaged (zip error %2)").arg(info.name).arg(zipError)
                        : QStringLiteral("cannot write %1").arg(path));
    }
    // Entries without a Unix mode keep the permissions the new file got from the system.
    if (unixFileType(info) != 0) {
        // Owner read and write stay, so the updater can move and remove it.
        const QFile::Permissions permissions =
            info.getPermissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (!QFile::setPermissions(path, permissions))
            return fail(error, QStringLiteral("cannot set the permissions of %1").arg(path));
    }
    return true;
}

} // namespace

// Reads only the listing and unpacks nothing. Returns -1 when the archive cannot be opened or
// read, or when the sum would not fit in 64 signed bits.
qint64 declaredUnpackedSize(const QString &archivePath)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return -1;
    qint64 sum = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        // Compared with the room left before adding, so the sum itself cannot overflow.
        if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(INT64_MAX - sum))
            return -1;
        sum += qint64(info.uncompressedSize);
    }
    // The loop ends the same way after the last entry and after an error; the zip error tells them
    // apart.
    return zip.getZipError() == UNZ_OK ? sum : -1;
}

// Files already in the target folder are overwritten when an entry has the same path. A negative
// maxUnpackedBytes sets no limit beyond the range of a 64-bit signed number.
bool extract(const QString &archivePath, const QString &targetFolder, QString *error, const Limits &limits)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(error, QStringLiteral("cannot open the archive (zip error %1)").arg(zip.getZipError()));
    if (!QDir().mkpath(targetFolder))
        return fail(error, QStringLiteral("cannot create %1").arg(targetFolder));
    // Resolved after mkpath, as a missing folder has no canonical path. All later containment
    // checks compare with this text.
    const QString root = QFileInfo(targetFolder).canonicalFilePath();
    if (root.isEmpty())
        return fail(error, QStringLiteral("cannot resolve %1").arg(targetFolder));

    // Every name and size is checked before the first byte is written.
    QList<QuaZipFileInfo64> entries;
    QSet<QString> paths;
    quint64 declared = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(error,
                        QStringLiteral("an entry cannot be read (zip error %1)").arg(zip.getZipError()));
        const QString reason = refusal(info, root);
        if (!reason.isEmpty())
            return fail(error, reason);
        // Names are compared as this file system does: by their resolved
        // path, letter case counting.
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + info.name);
        // A second entry would overwrite the first. Cleaned paths are compared, so a/b and a//b
        // count as the same.
        if (paths.contains(path))
            return fail(error, QStringLiteral("two entries named %1").arg(info.name));
        paths.insert(path);
        declared += info.uncompressedSize;
        // The sum was at most INT64_MAX before this entry, so adding a size within that range
        // cannot wrap; a larger size is caught by its own test. With a limit of 100, entries of 60
        // and 40 pass and one more byte is refused.
        if (info.uncompressedSize > quint64(INT64_MAX) || declared > quint64(INT64_MAX) ||
            (limits.maxUnpackedBytes >= 0 && declared > quint64(limits.maxUnpackedBytes)))
            return fail(
                error,
                QStringLiteral("the entries unpack to more than %1 bytes").arg(limits.maxUnpackedBytes));
        entries << info;
    }
    // A broken listing ends the loop just as the last entry does, so it is told apart here, before
    // anything is unpacked.
    if (zip.getZipError() != UNZ_OK)
        return fail(error,
                    QStringLiteral("the archive's listing is damaged (zip error %1)").arg(zip.getZipError()));

    int index = 0;
    // Walks the archive in the same order as the first pass, so index pairs each vetted info with
    // the entry zip stands on, which is the one writeEntry reads.
    for (bool more = zip.goToFirstFile(); more && index < entries.size(); more = zip.goToNextFile()) {
        const QuaZipFileInfo64 &info = entries.at(index++);
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + info.name);
        // Either mark is enough: a trailing slash, or the folder type in the Unix mode.
        const bool isFolder = info.name.endsWith(QLatin1Char('/')) || unixFileType(info) == 0040000u;
        if (isFolder) {
            if (!makeFolderInside(root, path))
                return fail(error, QStringLiteral("cannot create %1").arg(path));
            continue;
        }
        // An archive need not list a folder before its files, so the parent is created here as
        // well.
        if (!makeFolderInside(root, QFileInfo(path).absolutePath()))
            return fail(error, QStringLiteral("cannot create the folder of %1").arg(path));
        if (!writeEntry(zip, info, path, error))
            return false;
    }
    return true;
}

// Packs the folder under its own name: /a/data becomes data/, data/x.txt and so on. A link as the
// folder, or anywhere inside it, makes the packing fail.
bool pack(const QString &folder, const QString &archivePath, QString *error)
{
    const QFileInfo root(folder);
    if (!root.isDir() || root.isSymLink())
        return fail(error, QStringLiteral("%1 is not a folder").arg(folder));
    // Entry names are taken relative to the parent, which puts the folder's own name in front.
    const QDir base = root.absoluteDir();
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdCreate))
        return fail(error, QStringLiteral("cannot create the archive (zip error %1)").arg(zip.getZipError()));

    // The folder itself comes first, so even an empty one yields an entry. The archive is already
    // open when the listing is made, so archivePath should lie outside the folder.
    QStringList paths{root.absoluteFilePath()};
    QDirIterator it(root.absoluteFilePath(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    bool ok = true;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString name = base.relativeFilePath(path);
        // Links are refused instead of followed, in line with extract, which accepts no link
        // entries.
        if (info.isSymLink()) {
            ok = fail(error, QStringLiteral("%1 is a link").arg(path));
            break;
        }
        QuaZipFile out(&zip);
        if (info.isDir()) {
            // The trailing slash marks the entry as a folder, which extract looks for.
            ok = out.open(QIODevice::WriteOnly, QuaZipNewInfo(name + QLatin1Char('/'), path));
            out.close();
        } else {
            QFile in(path);
            // The entry is opened only if the source file could be read.
            ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path));
            while (ok && !in.atEnd()) {
                const QByteArray bytes = in.read(65536);
                ok = out.write(bytes) == bytes.size();
            }
            out.close();
        }
        // Both branches have closed the entry by now, so an error from finishing it is seen too.
        if (!ok || out.getZipError() != ZIP_OK) {
            ok = fail(error, QStringLiteral("cannot add %1 (zip error %2)").arg(path).arg(out.getZipError()));
            break;
        }
    }
    // Closing writes the archive's central directory, so its error can be read only afterwards. It
    // is reported only if nothing failed earlier, which keeps the first reason.
    zip.close();
    if (ok && zip.getZipError() != ZIP_OK)
        ok = fail(error, QStringLiteral("cannot finish the archive (zip error %1)").arg(zip.getZipError()));
    // No half-written archive stays behind after a failure.
    if (!ok)
        QFile::remove(archivePath);
    return ok;
}

} // namespace Unpacker
