// A system-wide lock known by name, held by at most one open lock at a time:
// an advisory flock() on a lock file in the user's runtime folder. The kernel
// drops the lock when its holder exits or dies, so a killed process leaves
// nothing behind.
#pragma once

#include <cstddef>

struct bx_named_lock;

// Creates or opens the lock called `name` (letters, digits, '_', '-', '.';
// at most 99 characters), not taken. Null when the name is refused or the
// lock file cannot be opened.
bx_named_lock *bx_named_lock_open(const char *name);
// Takes the lock without waiting; false when anyone else holds it, another
// open lock of the same name in this process included.
bool bx_named_lock_try_acquire(bx_named_lock *lock);
void bx_named_lock_release(bx_named_lock *lock);
// Releases it when taken and frees it; null is allowed.
void bx_named_lock_close(bx_named_lock *lock);

// The folder of the lock files: $XDG_RUNTIME_DIR when it is set to a usable
// folder, else /tmp/ballotix-<uid> (made private to the user). False when no
// safe folder is available or the buffer is too small.
bool bx_named_lock_folder(char *buffer, size_t capacity);
