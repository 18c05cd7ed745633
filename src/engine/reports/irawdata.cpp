/*
 * Holds two pools of element pointers under one mutex: a first-in, first-out queue of filled
 * elements and a stack of spares. Elements leave the queue through takeFront or takeAll and come
 * back through recycle or putBack, after which takeSpare or appendTakeSpares hands them out again.
 * Whoever takes a pointer has to return or delete it, since the destructor frees just what the two
 * pools still hold.
 */
#include "engine/reports/irawdata.h"

#include "engine/reports/rawdataelement.h"

#include <algorithm>
#include <cstring>

IRawData::~IRawData()
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    for (IRawDataElement *element : rawDataQueue)
        delete element;
    rawDataQueue.clear();
    for (IRawDataElement *element : spares)
        delete element;
    spares.clear();
}

void IRawData::append(IRawDataElement *element)
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    rawDataQueue.push_back(element);
}

void IRawData::appendTakeSpares(std::vector<IRawDataElement *> &filled,
                                std::vector<IRawDataElement *> &spareOut, size_t wanted)
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    rawDataQueue.insert(rawDataQueue.end(), filled.begin(), filled.end());
    filled.clear();
    // A short pool gives what it has: with 5 spares and 8 wanted, 5 move and spareOut grows by 5.
    const size_t moved = std::min(wanted, spares.size());
    spareOut.insert(spareOut.end(), spares.end() - std::ptrdiff_t(moved), spares.end());
    spares.resize(spares.size() - moved);
}

IRawDataElement *IRawData::takeFront()
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    if (rawDataQueue.empty())
        return nullptr;
    IRawDataElement *element = rawDataQueue.front();
    rawDataQueue.pop_front();
    return element;
}

size_t IRawData::size() const
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    return rawDataQueue.size();
}

void IRawData::takeAll(std::vector<IRawDataElement *> &out)
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    out.insert(out.end(), rawDataQueue.begin(), rawDataQueue.end());
    rawDataQueue.clear();
}

IRawDataElement *IRawData::takeSpare()
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    if (spares.empty())
        return nullptr;
    IRawDataElement *element = spares.back();
    spares.pop_back();
    return element;
}

void IRawData::recycle(std::vector<IRawDataElement *> &used)
{
    size_t kept = 0;
    {
        boost::lock_guard<boost::mutex> lock(rawDataMutex);
        // The room left under spareLimit decides how many stay: with 16380 spares and 10 used, 4
        // are kept. The other 6 are deleted after the lock is released, so the other thread does
        // not wait on the allocator.
        kept = std::min(used.size(), spareLimit - std::min(spareLimit, spares.size()));
        spares.insert(spares.end(), used.begin(), used.begin() + std::ptrdiff_t(kept));
    }
    for (size_t i = kept; i < used.size(); ++i)
        delete used[i];
    used.clear();
}

void IRawData::putBack(std::vector<IRawDataElement *> &taken, size_t unhandled)
{
    unhandled = std::min(unhandled, taken.size());
    {
        // This scope must end before recycle runs, because recycle locks the same non-recursive
        // mutex.
        boost::lock_guard<boost::mutex> lock(rawDataMutex);
        rawDataQueue.insert(rawDataQueue.begin(), taken.begin() + std::ptrdiff_t(unhandled), taken.end());
    }
    // Drops the pointers the queue owns again; left in, recycle would make spares of queued
    // elements.
    taken.resize(unhandled);
    recycle(taken);
}

void IRawData::prefillSpares(size_t count)
{
    count = std::min(count, spareLimit);
    BallotixEventData none;
    std::memset(&none, 0, sizeof none);
    std::vector<IRawDataElement *> made;
    made.reserve(count);
    {
        boost::lock_guard<boost::mutex> lock(rawDataMutex);
        // Only the shortfall is made, outside the lock. If spares come back meanwhile, recycle
        // still holds the limit.
        count -= std::min(count, spares.size());
    }
    for (size_t i = 0; i < count; ++i)
        made.push_back(new RawDataElement(nullptr, 64, none));
    recycle(made);
}
