/*
 * Keeps one requested count for the whole process, shared by all devices; the device argument is
 * only checked for null.
 */
#include "platform/station_hidbuffers.h"

#include <atomic>

namespace {
// hidraw's own queue holds 64 reports.
std::atomic<int> requestedCount{64};
} // namespace

int hid_SetNumInputBuffers(hid_device *device, int count)
{
    if (!device || count <= 0)
        return 0;
    requestedCount.store(count);
    return 1;
}

int hid_GetNumInputBuffers(hid_device *device, int *count)
{
    if (!device || !count)
        return 0;
    *count = requestedCount.load();
    return 1;
}
