#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

// Files of a report template or base package, by entry name.
using ZipEntries = QMap<QString, QByteArray>;

// A zip archive holding exactly entries, written with the zip library itself.
inline bool writeZip(const QString &path, const ZipEntries &entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key())))
            return false;
        file.write(it.value());
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

inline bool zipBytes(const ZipEntries &entries, QByteArray &bytes, const QString &scratch)
{
    if (!writeZip(scratch, entries))
        return false;
    QFile file(scratch);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    file.close();
    QFile::remove(scratch);
    return true;
}

// The entries of a zip archive in the order they are stored, with their
// contents.
inline QList<QPair<QString, QByteArray>> readZipInOrder(const QString &path)
{
    QList<QPair<QString, QByteArray>> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly))
            entries.append({zip.getCurrentFileName(), file.readAll()});
    }
    return entries;
}

// The entries of a zip archive with their contents.
inline ZipEntries readZip(const QString &path)
{
    ZipEntries entries;
    for (const auto &entry : readZipInOrder(path))
        entries.insert(entry.first, entry.second);
    return entries;
}

// Every file under folder, hidden ones included, by its path below folder.
inline ZipEntries readTree(const QString &folder)
{
    ZipEntries files;
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(root.relativeFilePath(path), file.readAll());
    }
    return files;
}

inline QByteArray xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The definition stylesheet the tests use: it writes the text of /ROOT/def,
// so each data file carries its own step lines.
inline QByteArray definitionFromData()
{
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
           "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\n"
           "<xsl:template match=\"/\"><xsl:value-of select=\"/ROOT/def\"/></xsl:template>\n"
           "</xsl:stylesheet>\n";
}

// A part stylesheet that writes the parameters it was given.
inline QByteArray partWritingParameters()
{
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
           "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\n"
           "<xsl:param name=\"QN\" select=\"'none'\"/>\n"
           "<xsl:param name=\"filename\" select=\"'none'\"/>\n"
           "<xsl:template match=\"/\">QN=<xsl:value-of select=\"$QN\"/> filename=<xsl:value-of "
           "select=\"$filename\"/></xsl:template>\n"
           "</xsl:stylesheet>\n";
}
