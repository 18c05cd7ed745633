// Process-wide durations of the station library (ballotix_timing) and the
// pause every request ends with.
#pragma once

#include "engine/station/ballotixstation.h"

#include <time.h>

ballotix_timing bx_timing_now();
// The monotonic clock's time `ms` milliseconds from now.
timespec bx_monotonic_after(uint32_t ms);
// Sleeps `ms` milliseconds on the monotonic clock, whatever signals arrive.
void bx_pause_ms(uint32_t ms);
