#pragma once

#include "engine/reports/irawdataelement.h"

#include <array>

// Owns copies of the report bytes and the event, so the reader can reuse its
// buffers at once. The receive time is local wall-clock time: it becomes the
// vote's time. Not locked: the raw-report queue hands an element from one
// thread to the other under its own lock, and only one thread holds it at a
// time. Everything is stored inline, so refilling a spare allocates nothing.
class RawDataElement : public IRawDataElement
{
public:
    // Bytes beyond a report's 64 are not kept.
    static constexpr uint32_t capacity = 64;

    RawDataElement(const unsigned char *data, uint32_t count, const BallotixEventData &event);

    void setData(const unsigned char *data, uint32_t count, const BallotixEventData &event) override;
    boost::posix_time::ptime getTime() const override;
    // Valid until the next setData.
    const unsigned char *getData() const override;
    BallotixEventData getEventData() const override;
    uint32_t getDataLength() const override;

private:
    std::array<unsigned char, capacity> data{};
    uint32_t length = 0;
    BallotixEventData event;
    boost::posix_time::ptime time;
};
