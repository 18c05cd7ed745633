#pragma once

#include "engine/reports/idevicereader.h"

#include <cstddef>

class BallotixSettings;
class IBaseDataEvents;
class IBaseManagement;
class IProtocol;
class IRawData;

// Waits until the base is open, then moves every station event onto the
// raw-report queue and wakes the parser after each read's batch; a failed
// read ends the pass with the base reported disconnected.
class DeviceReader : public IDeviceReader
{
public:
    // None is owned; the settings model is not used.
    DeviceReader(IProtocol *protocol, IBaseDataEvents *baseDataEvents, IBaseManagement *baseManagement,
                 IRawData *rawData, BallotixSettings *settings = nullptr);

    // Each loop round is an interruption point, so the thread can be stopped
    // while a station is open.
    void readDevice() override;

    static constexpr int readTimeoutMs = 1000;
    // Events taken from the station per read at most.
    static constexpr size_t batchLimit = 256;

private:
    IProtocol *protocol;
    IBaseDataEvents *baseDataEvents;
    IBaseManagement *baseManagement;
    IRawData *rawData;
};
