#pragma once

#include <QString>

// The updater's unpacking tool, in process: a zip archive is unpacked into a
// folder and a folder packed into a zip archive without starting any program,
// so nothing that was downloaded ever runs.
namespace Unpacker {

// What an extraction may write at most; negative: no bound.
struct Limits
{
    qint64 maxUnpackedBytes = -1;
};

// Unpacks every entry of the zip archive into targetFolder (created when
// missing). Every entry is checked before anything is written: an absolute
// name, a drive letter, a ".." part, a link, any entry that is not a plain
// file or folder, two entries naming the same path (compared as the file
// system compares them: case-sensitive, after "." parts and repeated
// separators are resolved), or declared sizes adding up to more than
// limits.maxUnpackedBytes refuse the whole archive. Writing stops as soon as
// an entry yields more bytes than it declared. A CRC mismatch or a write
// error fails the extraction; what was written before it stays inside
// targetFolder. Files keep the permission bits the archive gives them (an
// execute bit included). False with a reason in error on failure.
bool extract(const QString &archivePath, const QString &targetFolder, QString *error = nullptr,
             const Limits &limits = Limits());

// The sum of the uncompressed sizes the archive's entries declare; -1 when
// the archive cannot be read.
qint64 declaredUnpackedSize(const QString &archivePath);

// Packs folder, under its own name as the entries' first part, into a new zip
// archive at archivePath. Links are refused, since extract would refuse them.
bool pack(const QString &folder, const QString &archivePath, QString *error = nullptr);

} // namespace Unpacker
