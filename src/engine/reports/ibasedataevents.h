#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

// The new-data event: the device reader wakes the parser with it after each
// append to the raw-report queue. Boost's condition so that the parser's wait
// is an interruption point and the engine can be stopped.
class IBaseDataEvents
{
public:
    IBaseDataEvents() = default;
    IBaseDataEvents(const IBaseDataEvents &) = delete;
    IBaseDataEvents &operator=(const IBaseDataEvents &) = delete;
    virtual ~IBaseDataEvents() = default;

    virtual void notifyNewData() = 0;

    boost::mutex dataMutex;
    boost::condition_variable dataCondition;
};
