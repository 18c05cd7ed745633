#include "engine/station/hidlink.h"

#include "engine/station/scopedlock.h"
#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr int kInputBuffers = 512;

size_t fgEncode(const uint8_t *request, size_t length, uint8_t report[BX_OUTPUT_REPORT_SIZE])
{
    memset(report, 0, BX_OUTPUT_REPORT_SIZE);
    memcpy(report + 1, request, length);
    return BX_OUTPUT_REPORT_SIZE;
}

bool fgMatch(const uint8_t *report, size_t reportLength, const uint8_t *request, size_t requestLength,
             const uint8_t **reply, size_t *replyLength)
{
    if (reportLength < 2 || requestLength < 2 || report[0] != request[0] || report[1] != request[1])
        return false;
    *reply = report;
    *replyLength = reportLength;
    return true;
}

void *readerMain(void *arg)
{
    auto *link = static_cast<ballotix_link *>(arg);
    uint8_t report[BX_REPORT_SIZE];
    while (!link->stop.load()) {
        memset(report, 0, sizeof report);
        const int n = link->hid->read_timeout(link->device, report, sizeof report,
                                              static_cast<int>(bx_timing_now().read_poll_ms));
        if (n < 0) {
            {
                bx_scoped_lock lock(&link->mutex);
                link->lost = true;
                // Nobody will answer a request still waiting: end it now
                // rather than when its time-out runs out.
                request_slot_end(&link->slot, BX_T_IO);
            }
            if (link->on_disconnect)
                link->on_disconnect(link->disconnect_arg);
            break;
        }
        if (n == 0)
            continue;

        const uint8_t *message = report;
        size_t messageLength = sizeof report;
        if (link->format->unwrap && !link->format->unwrap(report, sizeof report, &message, &messageLength)) {
            if (link->on_bad_input)
                link->on_bad_input(link->bad_input_arg, BALLOTIX_BAD_FRAME, report, sizeof report);
            continue;
        }

        bool matched = false;
        {
            bx_scoped_lock lock(&link->mutex);
            request_slot &slot = link->slot;
            const uint8_t *reply = nullptr;
            size_t replyLength = 0;
            if (request_slot_waiting(&slot) &&
                link->format->match(message, messageLength, slot.request, slot.request_length, &reply,
                                    &replyLength)) {
                request_slot_answer(&slot, reply, replyLength);
                matched = true;
            }
        }
        if (!matched && link->on_report)
            link->on_report(link->report_arg, message, messageLength);
    }
    return nullptr;
}

} // namespace

const link_format fg_link_format = {2, BX_REPORT_SIZE, fgEncode, nullptr, fgMatch, true};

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
    const timespec deadline = bx_monotonic_after(timeout_ms);
    while (!flag->value) {
        if (pthread_cond_timedwait(&flag->cond, &flag->mutex, &deadline) == ETIMEDOUT)
            break;
    }
    return flag->value;
}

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
    memcpy(slot->request, request, length);
    slot->request_length = length;
    slot->reply = reply;
    slot->reply_length = reply_length;
    slot->reply_capacity = capacity;
    if (reply_length)
        *reply_length = 0;
    waitable_flag_reset(&slot->flag);
}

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

bool link_start_reader(pthread_t *thread, void *(*main)(void *), void *arg)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const int rc = pthread_create(thread, &attr, main, arg);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

void link_stop_reader(pthread_t *thread, bool *started, std::atomic<bool> *stop)
{
    stop->store(true);
    if (*started) {
        pthread_join(*thread, nullptr);
        *started = false;
    }
}

void request_slot_free(request_slot *slot)
{
    slot->in_use = false;
    slot->reply = nullptr;
    slot->reply_length = nullptr;
}

bool request_slot_waiting(const request_slot *slot)
{
    return slot->in_use && slot->reply;
}

void request_slot_answer(request_slot *slot, const uint8_t *reply, size_t length)
{
    const size_t copied = std::min(slot->reply_capacity, length);
    memcpy(slot->reply, reply, copied);
    if (slot->reply_length)
        *slot->reply_length = copied;
    slot->result = BX_T_DONE;
    slot->reply = nullptr;
    waitable_flag_set(&slot->flag);
}

void request_slot_end(request_slot *slot, uint32_t result)
{
    // A request already answered keeps its reply.
    if (!request_slot_waiting(slot))
        return;
    slot->result = result;
    slot->reply = nullptr;
    waitable_flag_set(&slot->flag);
}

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

void link_init(ballotix_link *link, const link_format *format)
{
    link->format = format;
    link->hid = nullptr;
    link->open = false;
    link->on_report = nullptr;
    link->report_arg = nullptr;
    link->on_disconnect = nullptr;
    link->disconnect_arg = nullptr;
    link->on_bad_input = nullptr;
    link->bad_input_arg = nullptr;
    link->lost = false;
    link->device = nullptr;
    link->stop.store(false);
    link->reader_started = false;
    request_slot_init(&link->slot);
    bx_recursive_mutex_init(&link->mutex);
}

void link_destroy(ballotix_link *link)
{
    link_close(link);
    pthread_mutex_destroy(&link->mutex);
    request_slot_destroy(&link->slot);
}

void link_set_bad_input_handler(ballotix_link *link, link_bad_input_handler handler, void *arg)
{
    link->on_bad_input = handler;
    link->bad_input_arg = arg;
}

uint32_t link_open(ballotix_link *link, const char *path, uint16_t vendor, uint16_t product,
                   link_report_handler on_report, void *report_arg, link_disconnect_handler on_disconnect,
                   void *disconnect_arg)
{
    if (link->open)
        return BX_T_OPEN_FAILED;
    link->on_report = on_report;
    link->report_arg = report_arg;
    link->on_disconnect = on_disconnect;
    link->disconnect_arg = disconnect_arg;
    link->stop.store(false);
    link->lost = false;
    link->hid = ballotix_hid_backend_get();

    link->device = path ? link->hid->open_path(path) : link->hid->open(vendor, product, nullptr);
    if (!link->device)
        return BX_T_OPEN_FAILED;
    if (link->hid->set_nonblocking(link->device, 1) != 0) {
        link->hid->close(link->device);
        link->device = nullptr;
        return BX_T_OPEN_FAILED;
    }
    // Best effort: a burst of votes should wait in the driver, not be lost.
    link->hid->set_num_input_buffers(link->device, kInputBuffers);

    if (!link_start_reader(&link->reader, readerMain, link)) {
        link->hid->close(link->device);
        link->device = nullptr;
        return BX_T_OPEN_FAILED;
    }
    link->reader_started = true;
    link->open = true;
    return BX_T_DONE;
}

void link_close(ballotix_link *link)
{
    if (!link->open)
        return;
    link_stop_reader(&link->reader, &link->reader_started, &link->stop);
    link->hid->close(link->device);
    link->device = nullptr;
    {
        bx_scoped_lock lock(&link->mutex);
        request_slot_end(&link->slot, BX_T_TIMEOUT);
        link->open = false;
    }
}

bool link_is_connected(ballotix_link *link)
{
    bx_scoped_lock lock(&link->mutex);
    return link->open && !link->lost;
}

uint32_t link_request(ballotix_link *link, const uint8_t *request, size_t length, uint32_t timeout_ms,
                      uint8_t *reply, size_t *reply_length, size_t capacity)
{
    pthread_mutex_lock(&link->mutex);
    request_slot &slot = link->slot;
    const uint32_t taken =
        request_slot_take(&slot, link->open, link->lost, request, length, link->format->min_request,
                          link->format->max_request, timeout_ms, reply, reply_length, capacity);
    if (taken != BX_T_DONE) {
        pthread_mutex_unlock(&link->mutex);
        return taken;
    }

    uint8_t report[BX_OUTPUT_REPORT_SIZE];
    const size_t reportLength = link->format->encode(request, length, report);
    if (link->hid->write(link->device, report, reportLength) < 0) {
        request_slot_free(&slot);
        pthread_mutex_unlock(&link->mutex);
        return BX_T_IO;
    }

    const ballotix_timing timing = bx_timing_now();
    if (!reply || timeout_ms == 0) {
        request_slot_free(&slot);
        pthread_mutex_unlock(&link->mutex);
        if (link->format->pause_after_request)
            bx_pause_ms(timing.request_pause_ms);
        return BX_T_DONE;
    }

    const uint32_t result = request_slot_await(&slot, &link->mutex, timeout_ms);
    pthread_mutex_unlock(&link->mutex);
    if (link->format->pause_after_request)
        bx_pause_ms(timing.request_pause_ms);
    return result;
}
