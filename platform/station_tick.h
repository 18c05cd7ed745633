// Millisecond tick count of the station driver library: a monotonic clock,
// unaffected by changes of the wall-clock time. It wraps after about 49.7 days,
// so compare two ticks by their unsigned difference.
#pragma once

#include <cstdint>

uint32_t bx_tick_count_ms();
