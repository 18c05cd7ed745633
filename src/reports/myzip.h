#pragma once

#include <QString>

// Packs a folder into a zip archive.
class MyZip
{
public:
    // Every file under folder, hidden ones included, as an entry named by its
    // path below folder; a workbook's "_rels/.rels" is always among them.
    // 0 when the archive is complete, else non-zero (the zip library's error
    // or -1).
    static int zipFolder(QString unused, QString zipFile, QString folder);
};
