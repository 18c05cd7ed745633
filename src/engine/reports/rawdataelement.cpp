#include "engine/reports/rawdataelement.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstring>

RawDataElement::RawDataElement(const unsigned char *data, uint32_t count, const BallotixEventData &event)
{
    const boost::posix_time::ptime now = boost::posix_time::microsec_clock::local_time();
    std::lock_guard<std::mutex> lock(mutex);
    store(data, count, event, now);
}

RawDataElement::RawDataElement(const unsigned char *data, uint32_t count, const BallotixEventData &event,
                               const boost::posix_time::ptime &receivedAt)
{
    std::lock_guard<std::mutex> lock(mutex);
    store(data, count, event, receivedAt);
}

void RawDataElement::setData(const unsigned char *data, uint32_t count, const BallotixEventData &event)
{
    const boost::posix_time::ptime now = boost::posix_time::microsec_clock::local_time();
    std::lock_guard<std::mutex> lock(mutex);
    store(data, count, event, now);
}

void RawDataElement::setData(const unsigned char *data, uint32_t count, const BallotixEventData &event,
                             const boost::posix_time::ptime &receivedAt)
{
    std::lock_guard<std::mutex> lock(mutex);
    store(data, count, event, receivedAt);
}

void RawDataElement::store(const unsigned char *bytes, uint32_t count, const BallotixEventData &e,
                           const boost::posix_time::ptime &receivedAt)
{
    time = receivedAt;
    // A refill of the same length keeps the buffer: no allocation per event.
    if (data.size() != count)
        data.resize(count);
    if (bytes && count)
        std::memcpy(data.data(), bytes, count);
    else if (count)
        std::memset(data.data(), 0, count);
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
