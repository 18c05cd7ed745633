#pragma once

#include "engine/station/ballotixstation.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <cstdint>

// One received station event with its receive time: what the device reader
// puts on the raw-report queue for the parser.
class IRawDataElement
{
public:
    IRawDataElement() = default;
    IRawDataElement(const IRawDataElement &) = delete;
    IRawDataElement &operator=(const IRawDataElement &) = delete;
    virtual ~IRawDataElement() = default;

    virtual void setData(const unsigned char *data, uint32_t count, const BallotixEventData &event) = 0;
    virtual boost::posix_time::ptime getTime() const = 0;
    virtual const unsigned char *getData() const = 0;
    virtual BallotixEventData getEventData() const = 0;
    virtual uint32_t getDataLength() const = 0;
};
