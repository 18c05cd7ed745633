#include "engine/reports/devicereader.h"

#include "core/logs.h"
#include "engine/device/iprotocol.h"
#include "engine/reports/ibasedataevents.h"
#include "engine/reports/ibasemanagement.h"
#include "engine/reports/irawdata.h"
#include "engine/reports/rawdataelement.h"

#include <boost/thread/thread.hpp>
#include <cstring>
#include <vector>

DeviceReader::DeviceReader(IProtocol *protocol, IBaseDataEvents *baseDataEvents,
                           IBaseManagement *baseManagement, IRawData *rawData, BallotixSettings *)
    : protocol(protocol), baseDataEvents(baseDataEvents), baseManagement(baseManagement), rawData(rawData)
{
}

void DeviceReader::readDevice()
{
    BXDEBUG << "readDevice()";
    std::vector<unsigned char> buffer(64, 0);
    BallotixEventData event;
    std::memset(&event, 0, sizeof event);
    bool gotData = false;

    baseManagement->blockUntilBaseConnected();
    BXDEBUG << "!!!!!!!!!!!!!! READING !!!!!!!!!!";

    for (;;) {
        boost::this_thread::interruption_point();
        if (!protocol->readDeviceTimeOut(buffer.data(), 64, &event, &gotData, readTimeoutMs))
            break;
        if (gotData) {
            IRawDataElement *element = rawData->takeSpare();
            if (element)
                element->setData(buffer.data(), 64, event);
            else
                element = new RawDataElement(buffer.data(), 64, event);
            rawData->append(element);
            BXDEBUG << "in RawDataQueue size:" << rawData->size();
            baseDataEvents->notifyNewData();
        }
        std::fill(buffer.begin(), buffer.end(), 0);
        std::memset(&event, 0, sizeof event);
        gotData = false;
    }

    BXDEBUG << "DeviceReader::readDevice() out of the read loop";
    baseManagement->baseDisconnected();
}
