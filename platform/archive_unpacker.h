#pragma once

#include <QString>

// The updater's unpacking tool, in process: a zip archive is unpacked into a
// folder and a folder packed into a zip archive without starting any program,
// so nothing that was downloaded ever runs.
namespace Unpacker {

// Unpacks every entry of the zip archive into targetFolder (created when
// missing). Every entry name is checked before anything is written: an
// absolute name, a drive letter, a ".." part, a link or any entry that is not
// a plain file or folder refuses the whole archive. A CRC mismatch or a write
// error fails the extraction; what was written before it stays inside
// targetFolder. Files keep the permission bits the archive gives them (an
// execute bit included). False with a reason in error on failure.
bool extract(const QString &archivePath, const QString &targetFolder, QString *error = nullptr);

// Packs folder, under its own name as the entries' first part, into a new zip
// archive at archivePath. Links are refused, since extract would refuse them.
bool pack(const QString &folder, const QString &archivePath, QString *error = nullptr);

} // namespace Unpacker
