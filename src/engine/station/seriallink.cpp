#include "engine/station/seriallink.h"

#include "engine/station/scopedlock.h"
#include "engine/station/stationtiming.h"
#include "engine/station/transportcodes.h"
#include "platform/station_tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum { kPathLimit = 256, kWireFrame = G24_MAX_CONTENT + 2 };

// A complete frame: the reply to the pending request, or news for the parser.
void onFrame(void *arg, const uint8_t *content, size_t length)
{
    auto *link = static_cast<ballotix_serial_link *>(arg);
    {
        bx_scoped_lock lock(&link->mutex);
        request_slot &slot = link->slot;
        if (request_slot_waiting(&slot) && g24_reply_matches(content, length, slot.request[0])) {
            request_slot_answer(&slot, content, length);
            return;
        }
    }
    if (link->on_report)
        link->on_report(link->report_arg, content, length);
}

void onBadFrame(void *arg, uint32_t reason, const uint8_t *data, size_t length)
{
    auto *link = static_cast<ballotix_serial_link *>(arg);
    if (link->on_bad_input)
        link->on_bad_input(link->bad_input_arg, reason, data, length);
}

void *readerMain(void *arg)
{
    auto *link = static_cast<ballotix_serial_link *>(arg);
    const serial_frame_sink sink = {onFrame, onBadFrame, link};
    uint8_t bytes[BX_SERIAL_READ_CHUNK];
    while (!link->stop.load()) {
        const ballotix_timing timing = bx_timing_now();
        // Waiting for input, not spinning: the wait is bounded, so the frame
        // deadline and the presence test still run at every quiet poll.
        const int waiting = link->serial->wait_input(link->port, timing.read_poll_ms);
        if (waiting > 0) {
            const size_t want = std::min<size_t>(static_cast<size_t>(waiting), sizeof bytes);
            const int n = link->serial->read(link->port, bytes, want);
            if (n > 0) {
                serial_frame_feed(&link->assembler, bytes, static_cast<size_t>(n), bx_tick_count_ms(), &sink);
                continue;
            }
        }
        if (link->stop.load())
            break;
        // A port whose DTR cannot be raised is gone.
        if (!link->serial->set_dtr(link->port, true)) {
            {
                bx_scoped_lock lock(&link->mutex);
                link->lost = true;
                // Nobody will answer a request still waiting: end it now.
                request_slot_end(&link->slot, BX_T_IO);
            }
            if (link->on_disconnect)
                link->on_disconnect(link->disconnect_arg);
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

} // namespace

void serial_link_init(ballotix_serial_link *link)
{
    link->serial = nullptr;
    link->open = false;
    link->on_report = nullptr;
    link->report_arg = nullptr;
    link->on_disconnect = nullptr;
    link->disconnect_arg = nullptr;
    link->on_bad_input = nullptr;
    link->bad_input_arg = nullptr;
    link->lost = false;
    link->port = nullptr;
    memset(&link->saved, 0, sizeof link->saved);
    link->stop.store(false);
    link->reader_started = false;
    request_slot_init(&link->slot);
    bx_recursive_mutex_init(&link->mutex);
    serial_frame_reset(&link->assembler);
}

void serial_link_destroy(ballotix_serial_link *link)
{
    serial_link_close(link);
    pthread_mutex_destroy(&link->mutex);
    request_slot_destroy(&link->slot);
}

uint32_t serial_link_open(ballotix_serial_link *link, const char *path, link_report_handler on_report,
                          void *report_arg, link_disconnect_handler on_disconnect, void *disconnect_arg,
                          link_bad_input_handler on_bad_input, void *bad_input_arg)
{
    if (link->open || !path || !*path)
        return BX_T_OPEN_FAILED;
    char full[kPathLimit];
    const int written = snprintf(full, sizeof full, "%s%s", path[0] == '/' ? "" : "/dev/", path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof full)
        return BX_T_OPEN_FAILED;

    link->on_report = on_report;
    link->report_arg = report_arg;
    link->on_disconnect = on_disconnect;
    link->disconnect_arg = disconnect_arg;
    link->on_bad_input = on_bad_input;
    link->bad_input_arg = bad_input_arg;
    link->stop.store(false);
    link->lost = false;
    link->serial = ballotix_serial_backend_get();

    link->port = link->serial->open(full);
    if (!link->port)
        return BX_T_OPEN_FAILED;
    if (!configure(link)) {
        link->serial->close(link->port);
        link->port = nullptr;
        return BX_T_OPEN_FAILED;
    }
    serial_frame_reset(&link->assembler);

    if (!link_start_reader(&link->reader, readerMain, link)) {
        link->serial->set_settings(link->port, &link->saved);
        link->serial->close(link->port);
        link->port = nullptr;
        return BX_T_OPEN_FAILED;
    }
    link->reader_started = true;
    link->open = true;
    return BX_T_DONE;
}

void serial_link_close(ballotix_serial_link *link)
{
    if (!link->open)
        return;
    link_stop_reader(&link->reader, &link->reader_started, &link->stop);
    const ballotix_serial_backend *s = link->serial;
    s->purge(link->port);
    s->set_settings(link->port, &link->saved);
    s->purge(link->port);
    s->close(link->port);
    link->port = nullptr;
    {
        bx_scoped_lock lock(&link->mutex);
        request_slot_end(&link->slot, BX_T_TIMEOUT);
        link->open = false;
    }
}

bool serial_link_is_connected(ballotix_serial_link *link)
{
    bx_scoped_lock lock(&link->mutex);
    return link->open && !link->lost;
}

uint32_t serial_link_request(ballotix_serial_link *link, const uint8_t *content, size_t length,
                             uint32_t timeout_ms, uint8_t *reply, size_t *reply_length, size_t capacity)
{
    pthread_mutex_lock(&link->mutex);
    request_slot &slot = link->slot;
    const uint32_t taken = request_slot_take(&slot, link->open, link->lost, content, length, 2,
                                             G24_MAX_CONTENT, timeout_ms, reply, reply_length, capacity);
    if (taken != BX_T_DONE) {
        pthread_mutex_unlock(&link->mutex);
        return taken;
    }

    uint8_t wire[kWireFrame];
    wire[0] = G24_FRAME_START;
    memcpy(wire + 1, content, length);
    wire[length + 1] = G24_FRAME_END;
    const size_t total = length + 2;
    for (size_t sent = 0; sent < total;) {
        const int n = link->serial->write(link->port, wire + sent, total - sent);
        if (n <= 0) {
            link->serial->clear_error(link->port);
            request_slot_free(&slot);
            pthread_mutex_unlock(&link->mutex);
            return BX_T_IO;
        }
        sent += static_cast<size_t>(n);
    }

    if (!reply || timeout_ms == 0) {
        request_slot_free(&slot);
        pthread_mutex_unlock(&link->mutex);
        return BX_T_DONE;
    }
    const uint32_t result = request_slot_await(&slot, &link->mutex, timeout_ms);
    pthread_mutex_unlock(&link->mutex);
    return result;
}
