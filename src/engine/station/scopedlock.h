// A pthread mutex held for one scope, and the recursive mutexes the library
// guards its handles and links with.
#pragma once

#include <pthread.h>

class bx_scoped_lock
{
public:
    explicit bx_scoped_lock(pthread_mutex_t *m) : m_(m) { pthread_mutex_lock(m_); }
    ~bx_scoped_lock() { pthread_mutex_unlock(m_); }
    bx_scoped_lock(const bx_scoped_lock &) = delete;
    bx_scoped_lock &operator=(const bx_scoped_lock &) = delete;

private:
    pthread_mutex_t *m_;
};

inline void bx_recursive_mutex_init(pthread_mutex_t *m)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
}
