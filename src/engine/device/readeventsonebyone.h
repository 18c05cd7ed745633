// The default batch read of the station layers: one event, through the
// layer's own timed single read.
#pragma once

#include "engine/station/ballotixstation.h"

// How many events were taken (0 or 1), or -1 once no station can deliver any.
template <typename Layer>
int readEventsOneByOne(Layer &layer, BallotixEventData *events, int capacity, int timeoutMs)
{
    if (capacity < 1)
        return 0;
    unsigned char buffer[64] = {};
    bool gotData = false;
    if (!layer.readDeviceTimeOut(buffer, int(sizeof buffer), events, &gotData, timeoutMs))
        return -1;
    return gotData ? 1 : 0;
}
