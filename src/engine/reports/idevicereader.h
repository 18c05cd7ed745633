#pragma once

// The body of the engine's device-reader thread: one call is one reader pass.
class IDeviceReader
{
public:
    virtual ~IDeviceReader() = default;
    virtual void readDevice() = 0;
};
