/*
 * Keeps the table of hidapi calls and an atomic pointer to the table in use.
 */
#include "engine/station/hidbackend.h"

#include "platform/station_hidbuffers.h"

#include <atomic>

namespace {

const ballotix_hid_backend hidapiBackend = {
    hid_init,
    hid_exit,
    hid_enumerate,
    hid_free_enumeration,
    hid_open,
    hid_open_path,
    hid_set_nonblocking,
    hid_read,
    hid_read_timeout,
    hid_write,
    hid_close,
    hid_SetNumInputBuffers,
    hid_GetNumInputBuffers,
};

std::atomic<const ballotix_hid_backend *> current{&hidapiBackend};

} // namespace

const ballotix_hid_backend *ballotix_hid_backend_get()
{
    return current.load(std::memory_order_acquire);
}

void ballotix_hid_backend_set(const ballotix_hid_backend *backend)
{
    // Release pairs with the acquire in ballotix_hid_backend_get: a thread that sees the new
    // pointer also sees the entries filled in before it was installed.
    current.store(backend ? backend : &hidapiBackend, std::memory_order_release);
}

const ballotix_hid_backend *ballotix_hid_backend_hidapi()
{
    return &hidapiBackend;
}
