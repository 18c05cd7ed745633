#include "engine/reports/rawdataelement.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

RawDataElement::RawDataElement(const unsigned char *data, uint32_t count, const BallotixEventData &event)
{
    std::lock_guard<std::mutex> lock(mutex);
    store(data, count, event);
}

void RawDataElement::setData(const unsigned char *data, uint32_t count, const BallotixEventData &event)
{
    std::lock_guard<std::mutex> lock(mutex);
    store(data, count, event);
}

void RawDataElement::store(const unsigned char *bytes, uint32_t count, const BallotixEventData &e)
{
    time = boost::posix_time::microsec_clock::local_time();
    if (bytes && count)
        data.assign(bytes, bytes + count);
    else
        data.assign(count, 0);
    event = e;
}

boost::posix_time::ptime RawDataElement::getTime() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return time;
}

const unsigned char *RawDataElement::getData() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return data.data();
}

BallotixEventData RawDataElement::getEventData() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return event;
}

uint32_t RawDataElement::getDataLength() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<uint32_t>(data.size());
}
