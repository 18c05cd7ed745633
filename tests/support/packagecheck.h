#pragma once

#include <QString>
#include <QStringList>

// What a spreadsheet program would call damage in an XLSX package: a part
// without a content type, a relationship to a missing part, an r:id or
// r:embed no relationship resolves, a sheet name it refuses or repeats, a
// number cell that holds no number, a one-cell or overlapping merge, a merge
// count that is not the number of merges, a part that is not well-formed.
// Empty when the package is sound.
QStringList checkXlsxPackage(const QString &path);
