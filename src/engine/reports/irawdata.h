#pragma once

#include "engine/reports/irawdataelement.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <deque>
#include <vector>

// The raw-report queue between the device-reader thread and the parser
// thread. The reader appends at the back and the parser takes from the front,
// each under rawDataMutex. An element belongs to the queue until the parser
// takes it. Handled elements come back as spares for the reader to refill:
// an element made on the reader's thread and freed on the parser's costs
// both threads a contended allocator lock per report.
class IRawData
{
public:
    IRawData() = default;
    IRawData(const IRawData &) = delete;
    IRawData &operator=(const IRawData &) = delete;
    virtual ~IRawData();

    // Both take the lock for the one element only.
    void append(IRawDataElement *element);
    // The reader's one lock per batch: `filled` appended in order and
    // emptied, then up to `wanted` spares moved into `spareOut`.
    void appendTakeSpares(std::vector<IRawDataElement *> &filled, std::vector<IRawDataElement *> &spareOut,
                          size_t wanted);
    // The front element, now the caller's; null when the queue is empty.
    IRawDataElement *takeFront();
    // Every queued element in order, appended to `out`; now the caller's.
    void takeAll(std::vector<IRawDataElement *> &out);
    size_t size() const;

    // A handled element to refill, the caller's; null when none is kept.
    IRawDataElement *takeSpare();
    // Takes the handled elements back and empties `used`; beyond
    // spareLimit kept, they are deleted.
    void recycle(std::vector<IRawDataElement *> &used);

    // Of what takeAll gave, the elements from `unhandled` on go back to the
    // queue's front in order, the others become spares; empties `taken`.
    void putBack(std::vector<IRawDataElement *> &taken, size_t unhandled);

    // Makes spares up to `count` (at most spareLimit) ahead of use, so that
    // a burst of reports is stored in memory made and touched beforehand.
    void prefillSpares(size_t count);

    // A burst of a few thousand remotes' votes, each an event, queues ahead
    // of the parser; the spares cover it without the reader allocating.
    static constexpr size_t spareLimit = 16384;

    std::deque<IRawDataElement *> rawDataQueue;
    mutable boost::mutex rawDataMutex;

private:
    std::vector<IRawDataElement *> spares; // guarded by rawDataMutex
};
