/*
 * Fills an element with a capped copy of one report, its event and the time of the copy, and hands
 * them out again.
 */
#include "engine/reports/rawdataelement.h"

#include <algorithm>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstring>

RawDataElement::RawDataElement(const unsigned char *data, uint32_t count, const BallotixEventData &event)
{
    RawDataElement::setData(data, count, event);
}

void RawDataElement::setData(const unsigned char *bytes, uint32_t count, const BallotixEventData &e)
{
    time = boost::posix_time::microsec_clock::local_time();
    // A count of 100 is stored as 64. Bytes past length keep what an earlier fill left, so readers
    // must stop at getDataLength.
    length = std::min(count, capacity);
    // Null bytes with a count give that many zeros, as prefillSpares uses.
    if (bytes && length)
        std::memcpy(data.data(), bytes, length);
    else
        std::memset(data.data(), 0, length);
    event = e;
}

boost::posix_time::ptime RawDataElement::getTime() const
{
    return time;
}

const unsigned char *RawDataElement::getData() const
{
    return data.data();
}

BallotixEventData RawDataElement::getEventData() const
{
    return event;
}

uint32_t RawDataElement::getDataLength() const
{
    return length;
}
