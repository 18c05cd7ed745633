#include "platform/station_namedlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

struct bx_named_lock
{
    int fd;
    bool held;
};

namespace {

bool isPrivateFolderOfUser(const char *path)
{
    struct stat st
    {
    };
    if (lstat(path, &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool validName(const char *name)
{
    const size_t length = strnlen(name, 100);
    if (length == 0 || length > 99 || name[0] == '.')
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool bx_named_lock_folder(char *buffer, size_t capacity)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat st
        {
        };
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && access(runtime, W_OK | X_OK) == 0) {
            const int n = snprintf(buffer, capacity, "%s", runtime);
            return n > 0 && static_cast<size_t>(n) < capacity;
        }
    }
    // No runtime folder (services, containers): a folder of our own in /tmp,
    // refused when someone else made it or can look inside.
    const int n = snprintf(buffer, capacity, "/tmp/ballotix-%u", static_cast<unsigned>(geteuid()));
    if (n <= 0 || static_cast<size_t>(n) >= capacity)
        return false;
    if (mkdir(buffer, 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolderOfUser(buffer);
}

bx_named_lock *bx_named_lock_open(const char *name)
{
    if (!name || !validName(name))
        return nullptr;
    char folder[4096];
    if (!bx_named_lock_folder(folder, sizeof folder))
        return nullptr;
    char path[4096 + 128];
    const int n = snprintf(path, sizeof path, "%s/%s.lock", folder, name);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path)
        return nullptr;

    // The file is left in place when released: removing it would let two
    // processes lock two different files of the same name.
    // Never through a symlink, and only a plain file of our own: a file
    // someone else planted there could be held by them or point elsewhere.
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 0777) != 0600 && fchmod(fd, 0600) != 0)) {
        close(fd);
        return nullptr;
    }
    auto *lock = new (std::nothrow) bx_named_lock{fd, false};
    if (!lock)
        close(fd);
    return lock;
}

bool bx_named_lock_try_acquire(bx_named_lock *lock)
{
    if (!lock)
        return false;
    if (lock->held)
        return true;
    int rc;
    do {
        rc = flock(lock->fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    lock->held = rc == 0;
    return lock->held;
}

void bx_named_lock_release(bx_named_lock *lock)
{
    if (!lock || !lock->held)
        return;
    flock(lock->fd, LOCK_UN);
    lock->held = false;
}

void bx_named_lock_close(bx_named_lock *lock)
{
    if (!lock)
        return;
    bx_named_lock_release(lock);
    close(lock->fd);
    delete lock;
}
