/*
 * Holds the table of serial calls in force, which starts as the platform's own functions and can
 * be swapped at run time.
 */
#include "engine/station/serialbackend.h"

#include <atomic>

namespace {

// The entries are positional and must follow the member order of the struct; swapping set_dtr and
// set_rts, which share a signature, would still compile.
const ballotix_serial_backend termiosBackend = {
    bx_serial_enumerate,    bx_serial_free_enumeration, bx_serial_open,    bx_serial_close,
    bx_serial_get_settings, bx_serial_set_settings,     bx_serial_set_dtr, bx_serial_set_rts,
    bx_serial_set_buffers,  bx_serial_wait_input,       bx_serial_read,    bx_serial_write,
    bx_serial_purge,        bx_serial_clear_error,
};

std::atomic<const ballotix_serial_backend *> current{&termiosBackend};

} // namespace

const ballotix_serial_backend *ballotix_serial_backend_get()
{
    return current.load(std::memory_order_acquire);
}

void ballotix_serial_backend_set(const ballotix_serial_backend *backend)
{
    // Release pairs with the getter's acquire, so a thread that sees the pointer also sees the
    // filled table.
    current.store(backend ? backend : &termiosBackend, std::memory_order_release);
}

const ballotix_serial_backend *ballotix_serial_backend_termios()
{
    return &termiosBackend;
}
