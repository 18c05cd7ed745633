#pragma once

// Identifies the device the HID access opens directly.
class IDeviceID
{
public:
    virtual ~IDeviceID() = default;
};
