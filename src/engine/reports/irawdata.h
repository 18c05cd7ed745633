#pragma once

#include "engine/reports/irawdataelement.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <deque>

// The raw-report queue between the device-reader thread and the parser
// thread. The reader appends at the back and the parser takes from the front,
// each under rawDataMutex, one element at a time. An element belongs to the
// queue until the parser takes it.
class IRawData
{
public:
    IRawData() = default;
    IRawData(const IRawData &) = delete;
    IRawData &operator=(const IRawData &) = delete;
    virtual ~IRawData();

    // Both take the lock for the one element only.
    void append(IRawDataElement *element);
    // The front element, now the caller's; null when the queue is empty.
    IRawDataElement *takeFront();
    size_t size() const;

    std::deque<IRawDataElement *> rawDataQueue;
    mutable boost::mutex rawDataMutex;
};
