// Every serial-port call of the station library goes through this table, so
// a test can put an emulated station where the real port would be.
#pragma once

#include "platform/station_serial.h"

#include <cstddef>
#include <cstdint>

struct ballotix_serial_backend
{
    bx_serial_device *(*enumerate)(uint16_t vendor, uint16_t product);
    void (*free_enumeration)(bx_serial_device *list);
    bx_serial_port *(*open)(const char *path);
    void (*close)(bx_serial_port *port);
    bool (*get_settings)(bx_serial_port *port, bx_serial_settings *out);
    bool (*set_settings)(bx_serial_port *port, const bx_serial_settings *in);
    bool (*set_dtr)(bx_serial_port *port, bool on);
    bool (*set_rts)(bx_serial_port *port, bool on);
    bool (*set_buffers)(bx_serial_port *port, size_t input, size_t output);
    int (*wait_input)(bx_serial_port *port, uint32_t timeout_ms);
    int (*read)(bx_serial_port *port, uint8_t *data, size_t length);
    int (*write)(bx_serial_port *port, const uint8_t *data, size_t length);
    bool (*purge)(bx_serial_port *port);
    bool (*clear_error)(bx_serial_port *port);
};

// The table in use: the real serial ports unless a test installed its own.
const ballotix_serial_backend *ballotix_serial_backend_get();
// Installs `backend` (kept by pointer, every entry set); null restores the
// real serial ports. Only while no station is open.
void ballotix_serial_backend_set(const ballotix_serial_backend *backend);
// The real serial ports' table.
const ballotix_serial_backend *ballotix_serial_backend_termios();
