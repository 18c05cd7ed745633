#pragma once

#include "engine/reports/irawdataelement.h"

#include <mutex>
#include <vector>

// Owns copies of the report bytes and the event, so the reader can reuse its
// buffers at once. The receive time is local wall-clock time: it becomes the
// vote's time.
class RawDataElement : public IRawDataElement
{
public:
    RawDataElement(const unsigned char *data, uint32_t count, const BallotixEventData &event);

    void setData(const unsigned char *data, uint32_t count, const BallotixEventData &event) override;
    boost::posix_time::ptime getTime() const override;
    // Valid until the next setData.
    const unsigned char *getData() const override;
    BallotixEventData getEventData() const override;
    uint32_t getDataLength() const override;

private:
    void store(const unsigned char *data, uint32_t count, const BallotixEventData &event);

    mutable std::mutex mutex;
    std::vector<unsigned char> data;
    BallotixEventData event;
    boost::posix_time::ptime time;
};
