/*
 * Commits only after a full write and flush; a write() result of -1 fails the size comparison too.
 */
#include "core/savefilewrite.h"

#include <QSaveFile>

bool writeAndCommit(QSaveFile &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
