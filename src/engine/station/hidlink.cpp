/*
 * Runs a HID link on which callers send requests while a reader thread sorts what comes in. The
 * reader unwraps a report if the format has a function for it, hands it to the waiting request if
 * it matches, and otherwise passes it to the report handler. Both sides meet in the request slot,
 * which the reader uses under the core's mutex. link_init comes first, and the bad input handler
 * should be set before link_open starts the reader.
 */
#include "engine/station/hidlink.h"

#include "engine/station/scopedlock.h"
#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"

#include <cstring>

namespace {

constexpr int kInputBuffers = 512;

size_t fgEncode(const uint8_t *request, size_t length, uint8_t report[BX_OUTPUT_REPORT_SIZE])
{
    memset(report, 0, BX_OUTPUT_REPORT_SIZE);
    // Byte 0 is left zero for the report ID, which hidapi expects in front of the data.
    memcpy(report + 1, request, length);
    return BX_OUTPUT_REPORT_SIZE;
}

bool fgMatch(const uint8_t *report, size_t reportLength, const uint8_t *request, size_t requestLength,
             const uint8_t **reply, size_t *replyLength)
{
    // A reply repeats the first two bytes of its request; anything else is left for the report
    // handler.
    if (reportLength < 2 || requestLength < 2 || report[0] != request[0] || report[1] != request[1])
        return false;
    *reply = report;
    *replyLength = reportLength;
    return true;
}

void *readerMain(void *arg)
{
    auto *link = static_cast<ballotix_link *>(arg);
    link_core *core = &link->core;
    uint8_t report[BX_REPORT_SIZE];
    while (!core->stop.load()) {
        // A read may return fewer bytes, yet the whole buffer is passed on. Clearing it keeps
        // bytes of the previous report out of the tail.
        memset(report, 0, sizeof report);
        // The wait is limited so that the stop flag is looked at again after at most about
        // read_poll_ms.
        const int n = link->hid->read_timeout(link->device, report, sizeof report,
                                              static_cast<int>(bx_timing_now().read_poll_ms));
        if (n < 0) {
            link_core_lost(core);
            break;
        }
        if (n == 0)
            continue;

        const uint8_t *message = report;
        size_t messageLength = sizeof report;
        if (link->format->unwrap && !link->format->unwrap(report, sizeof report, &message, &messageLength)) {
            // The handler gets the raw report, and the reader carries on with the next one.
            if (core->on_bad_input)
                core->on_bad_input(core->bad_input_arg, BALLOTIX_BAD_FRAME, report, sizeof report);
            continue;
        }

        bool matched = false;
        {
            // The lock covers both the match and the answer, so the slot cannot change between
            // them. It is released before on_report runs, so the handler is not called with the
            // mutex held.
            bx_scoped_lock lock(&core->mutex);
            request_slot &slot = core->slot;
            const uint8_t *reply = nullptr;
            size_t replyLength = 0;
            if (request_slot_waiting(&slot) &&
                link->format->match(message, messageLength, slot.request, slot.request_length, &reply,
                                    &replyLength)) {
                request_slot_answer(&slot, reply, replyLength);
                matched = true;
            }
        }
        if (!matched && core->on_report)
            core->on_report(core->report_arg, message, messageLength);
    }
    return nullptr;
}

bool sendReport(void *arg, const uint8_t *request, size_t length)
{
    auto *link = static_cast<ballotix_link *>(arg);
    uint8_t report[BX_OUTPUT_REPORT_SIZE];
    const size_t reportLength = link->format->encode(request, length, report);
    // hid_write returns -1 on failure, otherwise the number of bytes written.
    return link->hid->write(link->device, report, reportLength) >= 0;
}

} // namespace

// Whole reports without framing: there is no unwrap function, and a pause follows each request
// sent.
const link_format fg_link_format = {2, BX_REPORT_SIZE, fgEncode, nullptr, fgMatch, true};

void link_init(ballotix_link *link, const link_format *format)
{
    link_core_init(&link->core);
    link->format = format;
    link->hid = nullptr;
    link->device = nullptr;
}

void link_destroy(ballotix_link *link)
{
    link_close(link);
    link_core_destroy(&link->core);
}

void link_set_bad_input_handler(ballotix_link *link, link_bad_input_handler handler, void *arg)
{
    link->core.on_bad_input = handler;
    link->core.bad_input_arg = arg;
}

uint32_t link_open(ballotix_link *link, const char *path, uint16_t vendor, uint16_t product,
                   link_report_handler on_report, void *report_arg, link_disconnect_handler on_disconnect,
                   void *disconnect_arg)
{
    if (link->core.open)
        return BX_T_OPEN_FAILED;
    link_core_prepare(&link->core, on_report, report_arg, on_disconnect, disconnect_arg);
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

    // Started last because the reader uses link->hid and link->device without a lock. If it does
    // not start, the device is closed again here.
    if (!link_core_start(&link->core, readerMain, link)) {
        link->hid->close(link->device);
        link->device = nullptr;
        return BX_T_OPEN_FAILED;
    }
    return BX_T_DONE;
}

void link_close(ballotix_link *link)
{
    if (!link->core.open)
        return;
    // The reader must have ended before the device is closed, or it could still be reading from
    // it. A second call returns above.
    link_core_stop_reader(&link->core);
    link->hid->close(link->device);
    link->device = nullptr;
    link_core_closed(&link->core);
}

bool link_is_connected(ballotix_link *link)
{
    return link_core_is_connected(&link->core);
}

uint32_t link_request(ballotix_link *link, const uint8_t *request, size_t length, uint32_t timeout_ms,
                      uint8_t *reply, size_t *reply_length, size_t capacity)
{
    const ballotix_timing timing = bx_timing_now();
    bool sent = false;
    const uint32_t result =
        link_core_request(&link->core, request, length, link->format->min_request, link->format->max_request,
                          timeout_ms, reply, reply_length, capacity, sendReport, link, &sent);
    // The pause comes after the reply or failure and runs on the caller's thread. A request that
    // was not sent needs none.
    if (sent && link->format->pause_after_request)
        bx_pause_ms(timing.request_pause_ms);
    return result;
}
