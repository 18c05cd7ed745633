/*
 * Talks to a station over a serial port by adding framing and port set-up to the link core.
 * Requests are framed and written on the caller's thread. The reader thread feeds incoming bytes
 * to the assembler, whose complete frames come back through onFrame and either answer the pending
 * request or go to the owner's report handler. The assembler has no lock, so it is reset only
 * while no reader runs, and closing joins the reader before it touches the port.
 */
#include "engine/station/seriallink.h"

#include "engine/station/scopedlock.h"
#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"
#include "platform/station_tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A frame is the content with one byte on each side, so 64 content bytes take 66 on the wire.
enum { kPathLimit = 256, kWireFrame = G24_MAX_CONTENT + 2 };

// A complete frame: the reply to the pending request, or news for the parser.
void onFrame(void *arg, const uint8_t *content, size_t length)
{
    link_core *core = &static_cast<ballotix_serial_link *>(arg)->core;
    {
        bx_scoped_lock lock(&core->mutex);
        request_slot &slot = core->slot;
        // The match is given only the request's first byte. A frame that does not fit, or that
        // comes when nobody waits, falls through to the report handler, which runs after the lock
        // is dropped.
        if (request_slot_waiting(&slot) && g24_reply_matches(content, length, slot.request[0])) {
            request_slot_answer(&slot, content, length);
            return;
        }
    }
    if (core->on_report)
        core->on_report(core->report_arg, content, length);
}

void onBadFrame(void *arg, uint32_t reason, const uint8_t *data, size_t length)
{
    link_core *core = &static_cast<ballotix_serial_link *>(arg)->core;
    if (core->on_bad_input)
        core->on_bad_input(core->bad_input_arg, reason, data, length);
}

void *readerMain(void *arg)
{
    auto *link = static_cast<ballotix_serial_link *>(arg);
    const serial_frame_sink sink = {onFrame, onBadFrame, link};
    uint8_t bytes[BX_SERIAL_READ_CHUNK];
    while (!link->core.stop.load()) {
        const ballotix_timing timing = bx_timing_now();
        // Waiting for input, not spinning: the wait is bounded, so the frame
        // deadline and the presence test still run at every quiet poll.
        const int waiting = link->serial->wait_input(link->port, timing.read_poll_ms);
        if (waiting > 0) {
            // A backlog larger than the buffer is taken in pieces: 1200 waiting bytes are read as
            // 500, 500 and 200.
            const size_t want = std::min<size_t>(static_cast<size_t>(waiting), sizeof bytes);
            const int n = link->serial->read(link->port, bytes, want);
            if (n > 0) {
                serial_frame_feed(&link->assembler, bytes, static_cast<size_t>(n), bx_tick_count_ms(), &sink);
                // While bytes keep coming, the presence test and the frame deadline are skipped,
                // as arriving data shows that the port is alive.
                continue;
            }
        }
        // The stop flag may have been raised during the wait. Without this second test, a link
        // being closed could still be reported as lost.
        if (link->core.stop.load())
            break;
        // A port whose DTR cannot be raised is gone.
        if (!link->serial->set_dtr(link->port, true)) {
            // The thread ends here but is joined only by serial_link_close, which the owner still
            // has to call.
            link_core_lost(&link->core);
            break;
        }
        serial_frame_expire(&link->assembler, bx_tick_count_ms(), timing.serial_frame_timeout_ms, &sink);
        // A port that fails the wait at once but is still there must not
        // turn this loop into a spin.
        if (waiting < 0)
            bx_pause_ms(timing.read_poll_ms);
    }
    return nullptr;
}

bool configure(ballotix_serial_link *link)
{
    const ballotix_serial_backend *s = link->serial;
    if (!s->get_settings(link->port, &link->saved))
        return false;
    // Starting from the saved settings keeps whatever is not set below as the port had it.
    bx_serial_settings line = link->saved;
    line.baud = BX_SERIAL_BAUD;
    line.data_bits = 8;
    line.parity = 'n';
    line.stop_bits = 1;
    line.raw = true;
    return s->set_dtr(link->port, true) && s->set_rts(link->port, false) &&
           s->set_buffers(link->port, BX_SERIAL_BUFFER_SIZE, BX_SERIAL_BUFFER_SIZE) &&
           s->set_settings(link->port, &line);
}

// The request as one frame: start byte, content, end byte.
bool sendFrame(void *arg, const uint8_t *content, size_t length)
{
    auto *link = static_cast<ballotix_serial_link *>(arg);
    uint8_t wire[kWireFrame];
    wire[0] = G24_FRAME_START;
    memcpy(wire + 1, content, length);
    wire[length + 1] = G24_FRAME_END;
    const size_t total = length + 2;
    // A write may take only part of the frame: if 40 of 66 bytes go out, the next call offers the
    // remaining 26. Zero counts as a failure, or the loop might never end.
    for (size_t sent = 0; sent < total;) {
        const int n = link->serial->write(link->port, wire + sent, total - sent);
        if (n <= 0) {
            link->serial->clear_error(link->port);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void serial_link_init(ballotix_serial_link *link)
{
    link_core_init(&link->core);
    link->serial = nullptr;
    link->port = nullptr;
    memset(&link->saved, 0, sizeof link->saved);
    serial_frame_reset(&link->assembler);
}

void serial_link_destroy(ballotix_serial_link *link)
{
    // Returns at once on a link that is not open, so destroying a link that was never opened, or
    // already closed, works too.
    serial_link_close(link);
    link_core_destroy(&link->core);
}

uint32_t serial_link_open(ballotix_serial_link *link, const char *path, link_report_handler on_report,
                          void *report_arg, link_disconnect_handler on_disconnect, void *disconnect_arg,
                          link_bad_input_handler on_bad_input, void *bad_input_arg)
{
    if (link->core.open || !path || !*path)
        return BX_T_OPEN_FAILED;
    char full[kPathLimit];
    // A bare name such as ttyUSB0 becomes /dev/ttyUSB0, while an absolute path stays as it is.
    // snprintf returns the length it needed, so 256 or more means the path was cut and is refused.
    const int written = snprintf(full, sizeof full, "%s%s", path[0] == '/' ? "" : "/dev/", path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof full)
        return BX_T_OPEN_FAILED;

    link_core_prepare(&link->core, on_report, report_arg, on_disconnect, disconnect_arg);
    link->core.on_bad_input = on_bad_input;
    link->core.bad_input_arg = bad_input_arg;
    link->serial = ballotix_serial_backend_get();

    link->port = link->serial->open(full);
    if (!link->port)
        return BX_T_OPEN_FAILED;
    if (!configure(link)) {
        link->serial->close(link->port);
        link->port = nullptr;
        return BX_T_OPEN_FAILED;
    }
    // Drops a half-received frame from an earlier opening, which would otherwise be joined to the
    // first new bytes.
    serial_frame_reset(&link->assembler);

    if (!link_core_start(&link->core, readerMain, link)) {
        // The line was already reconfigured, so a failed start must put the port's settings back
        // before closing it.
        link->serial->set_settings(link->port, &link->saved);
        link->serial->close(link->port);
        link->port = nullptr;
        return BX_T_OPEN_FAILED;
    }
    return BX_T_DONE;
}

void serial_link_close(ballotix_serial_link *link)
{
    if (!link->core.open)
        return;
    // The reader uses the port and the assembler without a lock, so it has to be gone before
    // anything below.
    link_core_stop_reader(&link->core);
    const ballotix_serial_backend *s = link->serial;
    s->purge(link->port);
    s->set_settings(link->port, &link->saved);
    s->purge(link->port);
    s->close(link->port);
    link->port = nullptr;
    link_core_closed(&link->core);
}

bool serial_link_is_connected(ballotix_serial_link *link)
{
    return link_core_is_connected(&link->core);
}

uint32_t serial_link_request(ballotix_serial_link *link, const uint8_t *content, size_t length,
                             uint32_t timeout_ms, uint8_t *reply, size_t *reply_length, size_t capacity)
{
    bool sent = false;
    // The core must have somewhere to report whether the frame went out; this link does nothing
    // with the answer.
    return link_core_request(&link->core, content, length, 2, G24_MAX_CONTENT, timeout_ms, reply,
                             reply_length, capacity, sendFrame, link, &sent);
}
