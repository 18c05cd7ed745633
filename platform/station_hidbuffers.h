// The HID driver's input-report queue length. Linux's hidraw keeps a queue of
// fixed length per open device, so setting it is a no-op that reports success;
// reading it back gives the count last asked for.
#pragma once

#include <hidapi/hidapi.h>

// 1 when the driver keeps `count` input reports queued for the device, else 0.
int hid_SetNumInputBuffers(hid_device *device, int count);
// 1 with the queue length in *count, else 0.
int hid_GetNumInputBuffers(hid_device *device, int *count);
