#pragma once

#include <QByteArray>

class QSaveFile;

// Writes the whole of bytes into an open QSaveFile and renames it into place.
// commit() alone does not see a short write in the buffer's last flush (a
// full disk, a size limit) and would rename a short file over the old one, so
// the flush is checked first and a failure discards the new file.
bool writeAndCommit(QSaveFile &file, const QByteArray &bytes);
