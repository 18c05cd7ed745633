#include "core/singleinstance.h"

#include "core/logs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The instance that holds the segment, released also when the process ends
// through exit() (the folder layout does so) instead of leaving main.
SingleInstance *heldInstance = nullptr;

extern "C" void releaseHeldInstance()
{
    if (heldInstance)
        heldInstance->release();
}

} // namespace

SingleInstance::SingleInstance(const QString &key) : key(key) {}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (heldInstance == this)
        heldInstance = nullptr;
    // Segment first: while the lock is held nobody takes it for stale.
    segment.detach();
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
}

SingleInstance::Result SingleInstance::acquire()
{
    segment.setKey(key);

    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QByteArray lockPath = QFile::encodeName(QDir::tempPath() + QStringLiteral("/ballotix-instance-") +
                                                  QLatin1String(hash) + QStringLiteral(".lock"));
    if (lockFd < 0)
        lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        // Without a lock file only the segment decides, as it would elsewhere.
        BXWARNING << "single-instance lock file" << lockPath << "cannot be opened:" << std::strerror(errno);
        if (segment.attach(QSharedMemory::ReadOnly)) {
            segment.detach();
            return AlreadyRunning;
        }
        return acquireSegment();
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return AlreadyRunning;
        BXWARNING << "single-instance lock failed:" << std::strerror(errno);
    }

    // We hold the lock: a segment that can still be attached was left by a
    // process that died. Detaching as its last user removes it.
    if (segment.attach(QSharedMemory::ReadOnly)) {
        BXDEBUG << "freeing the single-instance segment of an instance that ended without releasing it";
        segment.detach();
    }
    return acquireSegment();
}

SingleInstance::Result SingleInstance::acquireSegment()
{
    if (segment.create(1, QSharedMemory::ReadWrite)) {
        static const bool registered = std::atexit(releaseHeldInstance) == 0;
        Q_UNUSED(registered)
        heldInstance = this;
        return Acquired;
    }
    error = segment.errorString();
    // Still attached by a live process that holds no lock (it skipped the
    // check after an update): it counts as running.
    if (segment.error() == QSharedMemory::AlreadyExists)
        return AlreadyRunning;
    return Failed;
}
