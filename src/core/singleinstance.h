#pragma once

#include <QSharedMemory>
#include <QString>

// The one-instance rule: a one-byte shared-memory segment keyed by the version
// text. On Linux such a segment outlives a crashed (killed) owner, so it is
// paired with an flock()ed lock file in the temporary folder: the kernel drops
// the lock when its process dies, and a segment whose lock is free is stale.
class SingleInstance
{
public:
    enum Result {
        Acquired,       // this process is the instance
        AlreadyRunning, // a live process holds the segment
        Failed          // the segment can be neither attached nor created
    };

    explicit SingleInstance(const QString &key);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Result acquire();
    // Detaches the segment and drops the lock; the destructor does the same.
    void release();
    QString errorString() const { return error; }

private:
    Result acquireSegment();

    QString key;
    QSharedMemory segment;
    int lockFd = -1;
    QString error;
};
