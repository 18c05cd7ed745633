/*
 * Packs a folder tree into a new zip archive, then reopens the result to confirm it holds the
 * package relationships part, appending that part if it is absent. Both passes write entries
 * through one helper, and zero means success throughout; the first failure ends the work with its
 * status.
 */
#include "reports/myzip.h"

#include "core/logs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

// Returns 0, QuaZip's error code, or -1 where QuaZip reports none, as when the source cannot be
// opened. The file is held in memory whole.
int addFile(QuaZip &zip, const QString &path, const QString &entryName)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QuaZipFile out(&zip);
    if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, path), nullptr, 0, Z_DEFLATED,
                  Z_DEFAULT_COMPRESSION))
        return out.getZipError() ? out.getZipError() : -1;
    const QByteArray bytes = in.readAll();
    const bool written = out.write(bytes) == bytes.size();
    // Closing finishes the compressed entry, so the error is read only afterwards.
    out.close();
    if (out.getZipError() != ZIP_OK)
        return out.getZipError();
    return written ? 0 : -1;
}

} // namespace

int MyZip::zipFolder(QString, QString zipFile, QString folder)
{
    const QDir root(folder);
    QStringList names;
    // The Hidden filter matters on Unix, where the leading dot hides .rels. Only files are listed,
    // so empty folders leave no entry.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    // Directory listing order is unspecified; sorting keeps the entry order stable.
    names.sort();

    {
        QuaZip zip(zipFile);
        if (!zip.open(QuaZip::mdCreate))
            return zip.getZipError() ? zip.getZipError() : -1;
        for (const QString &name : names) {
            const int status = addFile(zip, root.filePath(name), name);
            if (status != 0) {
                BXWARNING << "zip: cannot add" << name << "to" << zipFile << status;
                return status;
            }
        }
        // The central directory is written here, so a failure may first show now.
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            return zip.getZipError();
    }

    QuaZip check(zipFile);
    if (!check.open(QuaZip::mdUnzip))
        return check.getZipError() ? check.getZipError() : -1;
    // Must match the whole entry name: _RELS/.rels counts, word/_rels/document.xml.rels does not.
    static const QRegularExpression rels(QRegularExpression::anchoredPattern(QStringLiteral("^_rels/.rels")),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList entries = check.getFileNameList();
    check.close();
    for (const QString &entry : entries) {
        if (rels.match(entry).hasMatch())
            return 0;
    }
    // A package is unreadable without its relationships part.
    QuaZip add(zipFile);
    if (!add.open(QuaZip::mdAdd))
        return add.getZipError() ? add.getZipError() : -1;
    const int status =
        addFile(add, root.filePath(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    add.close();
    if (status != 0)
        return status;
    return add.getZipError();
}
