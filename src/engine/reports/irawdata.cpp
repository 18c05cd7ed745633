#include "engine/reports/irawdata.h"

IRawData::~IRawData()
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    for (IRawDataElement *element : rawDataQueue)
        delete element;
    rawDataQueue.clear();
}

void IRawData::append(IRawDataElement *element)
{
    boost::lock_guard<boost::mutex> lock(rawDataMutex);
    rawDataQueue.push_back(element);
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
