#pragma once

#include "engine/device/ideviceid.h"

#include <cstdint>

// A USB HID device by vendor and product ID.
class DeviceIDHID : public IDeviceID
{
public:
    DeviceIDHID(uint16_t vendorID, uint16_t productID) : vendorID(vendorID), productID(productID) {}

    const uint16_t vendorID;
    const uint16_t productID;
};
