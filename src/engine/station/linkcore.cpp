/*
 * Carries one request at a time from a calling thread to a station, and its reply back from a
 * reader thread, for whatever wire a link uses. The requester claims the slot under the core's
 * mutex, sends, then sleeps on the slot's flag with the mutex released, so that the reader can
 * take the mutex, copy the reply into the requester's buffer and raise the flag. Losing the device
 * or closing the link ends a pending wait through the same flag, with another result code. An
 * owner calls init, prepare, start, stop reader, closed and destroy in that order, and may go
 * round again from prepare after closed.
 */
#include "engine/station/linkcore.h"

#include "engine/station/scopedlock.h"
#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

void request_slot_init(request_slot *slot)
{
    slot->in_use = false;
    slot->result = BX_T_DONE;
    slot->timeout_ms = 0;
    memset(slot->request, 0, sizeof slot->request);
    slot->request_length = 0;
    slot->reply = nullptr;
    slot->reply_length = nullptr;
    slot->reply_capacity = 0;
    waitable_flag_init(&slot->flag);
}

void request_slot_destroy(request_slot *slot)
{
    waitable_flag_destroy(&slot->flag);
}

void request_slot_begin(request_slot *slot, const uint8_t *request, size_t length, uint32_t timeout_ms,
                        uint8_t *reply, size_t *reply_length, size_t capacity)
{
    slot->in_use = true;
    slot->result = BX_T_DONE;
    slot->timeout_ms = timeout_ms;
    // There is room for BX_REPORT_SIZE bytes here. The length was checked only against the maximum
    // the link passed in, so that maximum must not exceed 64.
    memcpy(slot->request, request, length);
    slot->request_length = length;
    slot->reply = reply;
    slot->reply_length = reply_length;
    slot->reply_capacity = capacity;
    // Zeroed up front, so a request that later fails or times out reports no reply bytes.
    if (reply_length)
        *reply_length = 0;
    // A flag still raised by the previous request would end the next wait at once.
    waitable_flag_reset(&slot->flag);
}

// The link is tested before the argument and the argument before the slot, so a closed link gives
// BX_T_NOT_OPEN even for a bad length. A refusal leaves the slot and *reply_length untouched.
uint32_t request_slot_take(request_slot *slot, bool open, bool lost, const uint8_t *request, size_t length,
                           size_t min_length, size_t max_length, uint32_t timeout_ms, uint8_t *reply,
                           size_t *reply_length, size_t capacity)
{
    if (!open)
        return BX_T_NOT_OPEN;
    if (lost)
        return BX_T_IO;
    if (!request || length < min_length || length > max_length)
        return BX_T_BAD_ARG;
    if (slot->in_use)
        return BX_T_BUSY;
    request_slot_begin(slot, request, length, timeout_ms, reply, reply_length, capacity);
    return BX_T_DONE;
}

void request_slot_free(request_slot *slot)
{
    // Once the pointers are cleared, a late reply can no longer be written to a buffer the
    // requester may have given up.
    slot->in_use = false;
    slot->reply = nullptr;
    slot->reply_length = nullptr;
}

void request_slot_end(request_slot *slot, uint32_t result)
{
    // A request already answered keeps its reply.
    if (!request_slot_waiting(slot))
        return;
    slot->result = result;
    // A null reply marks the request as finished, while in_use stays set so that nobody else takes
    // the slot before the requester has read the result.
    slot->reply = nullptr;
    waitable_flag_set(&slot->flag);
}

// Entered and left with the mutex held. The mutex is recursive, so the unlock lets the reader in
// only if the calling thread holds it exactly once.
uint32_t request_slot_await(request_slot *slot, pthread_mutex_t *mutex, uint32_t timeout_ms)
{
    pthread_mutex_unlock(mutex);
    waitable_flag_wait(&slot->flag, timeout_ms);
    pthread_mutex_lock(mutex);
    // Asked again under the lock: a reply that came between the time-out and
    // here has been copied already and must not be thrown away.
    const bool answered = waitable_flag_wait(&slot->flag, 0);
    const uint32_t result = answered ? slot->result : BX_T_TIMEOUT;
    request_slot_free(slot);
    return result;
}

bool startReader(pthread_t *thread, void *(*main)(void *), void *arg)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
    sigset_t all, previous;
    sigfillset(&all);
    // A new thread inherits its creator's signal mask, so everything is blocked around the
    // creation and the caller's own mask is put back afterwards, whether or not the thread
    // started.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const int rc = pthread_create(thread, &attr, main, arg);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

} // namespace

void waitable_flag_init(waitable_flag *flag)
{
    pthread_mutex_init(&flag->mutex, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Deadlines on the monotonic clock: a change of the wall-clock time must
    // neither cut a wait short nor stretch it.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&flag->cond, &attr);
    pthread_condattr_destroy(&attr);
    flag->value = false;
}

void waitable_flag_destroy(waitable_flag *flag)
{
    pthread_cond_destroy(&flag->cond);
    pthread_mutex_destroy(&flag->mutex);
}

void waitable_flag_reset(waitable_flag *flag)
{
    bx_scoped_lock lock(&flag->mutex);
    flag->value = false;
}

void waitable_flag_set(waitable_flag *flag)
{
    // Setting the value under the mutex keeps it from falling between a waiter's test and its
    // sleep, where the signal would be missed.
    bx_scoped_lock lock(&flag->mutex);
    flag->value = true;
    pthread_cond_signal(&flag->cond);
}

bool waitable_flag_wait(waitable_flag *flag, uint32_t timeout_ms)
{
    bx_scoped_lock lock(&flag->mutex);
    if (timeout_ms == 0)
        return flag->value;
    if (timeout_ms == BX_WAIT_FOREVER) {
        while (!flag->value)
            pthread_cond_wait(&flag->cond, &flag->mutex);
        return true;
    }
    // The deadline is absolute, so a spurious wake-up goes back to waiting for the remainder and
    // does not start the time-out afresh.
    const timespec deadline = bx_monotonic_after(timeout_ms);
    while (!flag->value) {
        if (pthread_cond_timedwait(&flag->cond, &flag->mutex, &deadline) == ETIMEDOUT)
            break;
    }
    // The value is read once more after a time-out, so a flag raised just at the deadline still
    // counts.
    return flag->value;
}

bool request_slot_waiting(const request_slot *slot)
{
    return slot->in_use && slot->reply;
}

void request_slot_answer(request_slot *slot, const uint8_t *reply, size_t length)
{
    // A reply longer than the buffer is cut and the cut length reported: 64 bytes into a capacity
    // of 16 copy 16 and report 16. The slot must be waiting, since its reply pointer is used
    // untested.
    const size_t copied = std::min(slot->reply_capacity, length);
    memcpy(slot->reply, reply, copied);
    if (slot->reply_length)
        *slot->reply_length = copied;
    slot->result = BX_T_DONE;
    slot->reply = nullptr;
    waitable_flag_set(&slot->flag);
}

void link_core_init(link_core *core)
{
    core->open = false;
    core->on_report = nullptr;
    core->report_arg = nullptr;
    core->on_disconnect = nullptr;
    core->disconnect_arg = nullptr;
    core->on_bad_input = nullptr;
    core->bad_input_arg = nullptr;
    core->lost = false;
    core->stop.store(false);
    // The thread handle means nothing until this is true, so it is what decides whether there is a
    // thread to join.
    core->reader_started = false;
    request_slot_init(&core->slot);
    bx_recursive_mutex_init(&core->mutex);
}

void link_core_destroy(link_core *core)
{
    pthread_mutex_destroy(&core->mutex);
    request_slot_destroy(&core->slot);
}

void link_core_prepare(link_core *core, link_report_handler on_report, void *report_arg,
                       link_disconnect_handler on_disconnect, void *disconnect_arg)
{
    core->on_report = on_report;
    core->report_arg = report_arg;
    core->on_disconnect = on_disconnect;
    core->disconnect_arg = disconnect_arg;
    // Left raised from an earlier closing, the flag would make the new reader leave its loop at
    // once. No reader runs yet, so these fields need no lock.
    core->stop.store(false);
    core->lost = false;
}

bool link_core_start(link_core *core, void *(*main)(void *), void *arg)
{
    if (!startReader(&core->reader, main, arg))
        return false;
    core->reader_started = true;
    core->open = true;
    return true;
}

void link_core_stop_reader(link_core *core)
{
    // Must not run on the reader thread, and so not from a handler it calls, because a thread
    // cannot join itself. The caller must not hold the core's mutex either, since the reader may
    // need it to finish.
    core->stop.store(true);
    if (core->reader_started) {
        pthread_join(core->reader, nullptr);
        core->reader_started = false;
    }
}

void link_core_closed(link_core *core)
{
    bx_scoped_lock lock(&core->mutex);
    request_slot_end(&core->slot, BX_T_TIMEOUT);
    core->open = false;
}

void link_core_lost(link_core *core)
{
    {
        bx_scoped_lock lock(&core->mutex);
        core->lost = true;
        request_slot_end(&core->slot, BX_T_IO);
    }
    // Called with the mutex released, so a handler that takes the owner's lock cannot deadlock
    // with a thread that holds that lock and wants this one. The link stays open until its owner
    // closes it.
    if (core->on_disconnect)
        core->on_disconnect(core->disconnect_arg);
}

bool link_core_is_connected(link_core *core)
{
    bx_scoped_lock lock(&core->mutex);
    return core->open && !core->lost;
}

uint32_t link_core_request(link_core *core, const uint8_t *request, size_t length, size_t min_length,
                           size_t max_length, uint32_t timeout_ms, uint8_t *reply, size_t *reply_length,
                           size_t capacity, bool (*send)(void *arg, const uint8_t *request, size_t length),
                           void *send_arg, bool *sent)
{
    *sent = false;
    bx_scoped_lock lock(&core->mutex);
    request_slot &slot = core->slot;
    const uint32_t taken = request_slot_take(&slot, core->open, core->lost, request, length, min_length,
                                             max_length, timeout_ms, reply, reply_length, capacity);
    if (taken != BX_T_DONE)
        return taken;
    // The mutex is held from taking the slot to the wait, so a very fast reply is matched only
    // once the requester is ready for it.
    if (!send(send_arg, request, length)) {
        request_slot_free(&slot);
        return BX_T_IO;
    }
    *sent = true;
    // With nothing to wait for, the slot is free again at once and the station's answer, if one
    // comes, goes the way of any other report.
    if (!reply || timeout_ms == 0) {
        request_slot_free(&slot);
        return BX_T_DONE;
    }
    return request_slot_await(&slot, &core->mutex, timeout_ms);
}
