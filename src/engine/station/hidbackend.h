// Every HID call of the station library goes through this table, so a test
// can put an emulated station where the real HID layer would be.
#pragma once

#include <hidapi/hidapi.h>

#include <cstddef>

struct ballotix_hid_backend
{
    int (*init)();
    int (*exit)();
    hid_device_info *(*enumerate)(unsigned short vendor, unsigned short product);
    void (*free_enumeration)(hid_device_info *list);
    hid_device *(*open)(unsigned short vendor, unsigned short product, const wchar_t *serial);
    hid_device *(*open_path)(const char *path);
    int (*set_nonblocking)(hid_device *device, int nonblock);
    int (*read)(hid_device *device, unsigned char *data, size_t length);
    int (*read_timeout)(hid_device *device, unsigned char *data, size_t length, int milliseconds);
    int (*write)(hid_device *device, const unsigned char *data, size_t length);
    void (*close)(hid_device *device);
    int (*set_num_input_buffers)(hid_device *device, int count);
    int (*get_num_input_buffers)(hid_device *device, int *count);
};

// The table in use: the real HID layer unless a test installed its own.
const ballotix_hid_backend *ballotix_hid_backend_get();
// Installs `backend` (kept by pointer, every entry set); null restores the
// real HID layer. Only while no station is open.
void ballotix_hid_backend_set(const ballotix_hid_backend *backend);
// The real HID layer's table.
const ballotix_hid_backend *ballotix_hid_backend_hidapi();
