// A pthread mutex held for one scope.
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
