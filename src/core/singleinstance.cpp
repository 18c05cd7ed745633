#include "core/singleinstance.h"

#include "core/logs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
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

QString SingleInstance::lockFilePath() const
{
    // The user's own runtime folder (private to them; Qt checks its owner
    // and mode and falls back to a private folder of its own), so that no
    // other user's instance or planted file can block or redirect the start.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QStringLiteral("/ballotix-instance-") + QLatin1String(hash) + QStringLiteral(".lock");
}

SingleInstance::Result SingleInstance::acquire()
{
    // One instance per user: the segment's name carries the user too, as the
    // segments of different users' sessions are apart elsewhere.
    segment.setKey(key + QStringLiteral("-uid") + QString::number(::geteuid()));

    const QByteArray lockPath = QFile::encodeName(lockFilePath());
    if (lockFd < 0 && !lockPath.isEmpty()) {
        lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat st = {};
        if (lockFd >= 0 && (::fstat(lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
            ::close(lockFd);
            lockFd = -1;
            errno = EPERM;
        }
    }
    if (lockFd < 0) {
        // Without a lock file only the segment decides, as it would elsewhere.
        BXWARNING << "single-instance lock file" << lockPath << "cannot be opened:" << std::strerror(errno);
        if (segment.attach(QSharedMemory::ReadOnly)) {
            segment.detach();
            return AlreadyRunning;
        }
        return acquireSegment(false);
    }
    const bool locked = ::flock(lockFd, LOCK_EX | LOCK_NB) == 0;
    if (!locked) {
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
    return acquireSegment(locked);
}

SingleInstance::Result SingleInstance::acquireSegment(bool locked)
{
    const auto create = [this] {
        if (!segment.create(1, QSharedMemory::ReadWrite))
            return false;
        static const bool registered = std::atexit(releaseHeldInstance) == 0;
        Q_UNUSED(registered)
        heldInstance = this;
        return true;
    };
    if (create())
        return Acquired;
    // Under the lock an existing segment is a dead instance's too, even when
    // the look above missed it: its key file had gone (a cleaned temporary
    // folder), and the file made anew was given the same key. Detached by
    // its last user it is removed, and made again.
    if (locked && segment.error() == QSharedMemory::AlreadyExists &&
        segment.attach(QSharedMemory::ReadOnly)) {
        BXDEBUG << "freeing a single-instance segment whose key file had gone";
        segment.detach();
        if (create())
            return Acquired;
    }
    error = segment.errorString();
    // The key can also be another program's: ftok keeps 16 bits of the key
    // file's inode. Under the lock such a segment is no instance of ours,
    // and the lock alone decides.
    if (locked && segment.error() == QSharedMemory::AlreadyExists && heldByAnotherProgram()) {
        BXWARNING << "the single-instance key is held by another program's segment; the lock decides";
        return Acquired;
    }
    // Still attached by a live process that holds no lock (it skipped the
    // check after an update): it counts as running.
    if (segment.error() == QSharedMemory::AlreadyExists)
        return AlreadyRunning;
    return Failed;
}

// Ours is one byte, made by this user; anything else under our key is not.
bool SingleInstance::heldByAnotherProgram() const
{
    const key_t ipcKey = ::ftok(QFile::encodeName(segment.nativeKey()).constData(), 'Q');
    if (ipcKey == -1)
        return false;
    const int id = ::shmget(ipcKey, 0, 0);
    struct shmid_ds info = {};
    if (id == -1 || ::shmctl(id, IPC_STAT, &info) != 0)
        return false;
    return info.shm_segsz != 1 || info.shm_perm.cuid != ::geteuid();
}
