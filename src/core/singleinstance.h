#pragma once

#include <QSharedMemory>
#include <QString>

// The one-instance rule, per user: a one-byte shared-memory segment keyed by
// the version text and the user. On Linux such a segment outlives a crashed
// (killed) owner, so it is paired with an flock()ed lock file in the user's
// runtime folder: the kernel drops the lock when its process dies, and a
// segment whose lock is free is stale.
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
    // Where the lock file is kept: empty when the user has no runtime folder.
    QString lockFilePath() const;

private:
    // locked: this process holds the lock file's lock.
    Result acquireSegment(bool locked);
    // The segment under our key is not one this program makes.
    bool heldByAnotherProgram() const;

    QString key;
    QSharedMemory segment;
    int lockFd = -1;
    QString error;
};
