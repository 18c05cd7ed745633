/*
 * Signals one waiting thread, under dataMutex, that data has arrived.
 */
#include "engine/reports/basedataevents.h"

void BaseDataEvents::notifyNewData()
{
    boost::lock_guard<boost::mutex> lock(dataMutex);
    dataCondition.notify_one();
}
