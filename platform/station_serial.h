// The serial port of a USB station: a termios layer with the contract the
// station library expects of a serial-port interface (open one port for this
// process alone, keep and restore its settings, drive DTR and RTS, read what
// is waiting, write, purge), and the lookup of a station's tty through sysfs
// by its USB vendor and product ID.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

struct bx_serial_port;

// The line settings; `native` holds the whole termios record as it was read,
// so writing back what was read restores the port exactly.
struct bx_serial_settings
{
    uint32_t baud;     // bits per second
    uint8_t data_bits; // 5 to 8
    char parity;       // 'n', 'e' or 'o'
    uint8_t stop_bits; // 1 or 2
    bool raw;          // no line editing, echo, signals or translations
    termios native;
};

// Opens an existing tty for reading and writing, not shared: TIOCEXCL keeps
// other openers out and an advisory flock keeps out programs that honour it.
// The port is left in blocking mode with CLOCAL set, so neither opening nor
// writing waits for a carrier. Null on failure (errno is kept).
bx_serial_port *bx_serial_open(const char *path);
void bx_serial_close(bx_serial_port *port);

bool bx_serial_get_settings(bx_serial_port *port, bx_serial_settings *out);
// Applies the fields over `native`; raw mode is only ever switched on.
bool bx_serial_set_settings(bx_serial_port *port, const bx_serial_settings *in);
// False only when the device is gone (EIO, ENXIO, ENODEV, a hang-up); a port
// without modem lines takes the call without effect.
bool bx_serial_set_dtr(bx_serial_port *port, bool on);
bool bx_serial_set_rts(bx_serial_port *port, bool on);
// Linux sizes a tty's buffers itself: accepted without effect.
bool bx_serial_set_buffers(bx_serial_port *port, size_t input, size_t output);
// Waits up to `timeout_ms` for input; the number of bytes waiting, -1 on error.
int bx_serial_wait_input(bx_serial_port *port, uint32_t timeout_ms);
// At most `length` of the bytes already waiting; never waits. -1 on error.
int bx_serial_read(bx_serial_port *port, uint8_t *data, size_t length);
// Bytes written (possibly fewer than asked), -1 on error.
int bx_serial_write(bx_serial_port *port, const uint8_t *data, size_t length);
// Drops pending input and output.
bool bx_serial_purge(bx_serial_port *port);
// termios keeps no sticky error state: nothing to clear.
bool bx_serial_clear_error(bx_serial_port *port);

// One tty of a USB device found in sysfs.
struct bx_serial_device
{
    bx_serial_device *next;
    char *path; // e.g. "/dev/ttyACM0"
};

// The ttys whose USB device has the vendor and product ID, ordered by name.
bx_serial_device *bx_serial_enumerate(uint16_t vendor, uint16_t product);
// As bx_serial_enumerate, over a sysfs tree at `sysfs_root` (its class/tty
// folder) with device nodes under `dev_root`.
bx_serial_device *bx_serial_enumerate_in(const char *sysfs_root, const char *dev_root, uint16_t vendor,
                                         uint16_t product);
void bx_serial_free_enumeration(bx_serial_device *list);
