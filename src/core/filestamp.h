#pragma once

#include <QString>
#include <QtGlobal>

// What tells whether a file changed since it was last read, without reading
// it: size, modification and change times and, where there is one, the
// inode (a file replaced through a save file is another inode). A reader
// that keeps what it parsed takes the stamp before reading, so a change
// during the read shows as a new stamp next time.
struct FileStamp
{
    bool exists = false;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since 1970
    qint64 changed = 0;
    quint64 inode = 0;

    static FileStamp of(const QString &path);

    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && size == o.size && modified == o.modified && changed == o.changed &&
               inode == o.inode;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};
