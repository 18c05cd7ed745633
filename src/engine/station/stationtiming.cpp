/*
 * Keeps each duration in its own atomic, so threads read and replace them without a lock, and
 * turns millisecond counts into waits on the monotonic clock. bx_timing_now hands out a copy,
 * which a later set leaves as it was. bx_pause_ms sleeps until a deadline computed by
 * bx_monotonic_after.
 */
#include "engine/station/stationtiming.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr ballotix_timing defaults = {5000, 40, 50, 50, 100, 2000};

struct AtomicTiming
{
    std::atomic<uint32_t> reply_timeout_ms{defaults.reply_timeout_ms};
    std::atomic<uint32_t> request_pause_ms{defaults.request_pause_ms};
    std::atomic<uint32_t> lcd_pause_ms{defaults.lcd_pause_ms};
    std::atomic<uint32_t> open_settle_ms{defaults.open_settle_ms};
    std::atomic<uint32_t> read_poll_ms{defaults.read_poll_ms};
    std::atomic<uint32_t> serial_frame_timeout_ms{defaults.serial_frame_timeout_ms};
};

AtomicTiming timing;

} // namespace

ballotix_timing bx_timing_now()
{
    // Loaded one by one: a copy taken during a set can mix old and new values.
    return {timing.reply_timeout_ms.load(), timing.request_pause_ms.load(),
            timing.lcd_pause_ms.load(),     timing.open_settle_ms.load(),
            timing.read_poll_ms.load(),     timing.serial_frame_timeout_ms.load()};
}

void ballotix_timing_get(ballotix_timing *out)
{
    if (out)
        *out = bx_timing_now();
}

void ballotix_timing_set(const ballotix_timing *in)
{
    // Null restores the defaults.
    const ballotix_timing &t = in ? *in : defaults;
    timing.reply_timeout_ms = t.reply_timeout_ms;
    timing.request_pause_ms = t.request_pause_ms;
    timing.lcd_pause_ms = t.lcd_pause_ms;
    timing.open_settle_ms = t.open_settle_ms;
    // A read time-out of 0 would turn the reader into a busy loop.
    timing.read_poll_ms = t.read_poll_ms ? t.read_poll_ms : 1;
    // Callers that predate the serial link leave it 0.
    timing.serial_frame_timeout_ms =
        t.serial_frame_timeout_ms ? t.serial_frame_timeout_ms : defaults.serial_frame_timeout_ms;
}

timespec bx_monotonic_after(uint32_t ms)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Both parts are below 10^9, so one carry is enough: 700 ms after .6 s gives 1300000000 ns,
    // stored as one second more and .3 s.
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

void bx_pause_ms(uint32_t ms)
{
    if (ms == 0)
        return;
    const timespec until = bx_monotonic_after(ms);
    // The deadline is absolute, so going back to sleep after a signal does not lengthen the pause.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
