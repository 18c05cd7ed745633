#include "engine/reports/devicereader.h"

#include "core/logs.h"
#include "engine/device/iprotocol.h"
#include "engine/reports/ibasedataevents.h"
#include "engine/reports/ibasemanagement.h"
#include "engine/reports/irawdata.h"
#include "engine/reports/rawdataelement.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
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
    // The report bytes of an element are zeros: the event carries the content.
    const std::vector<unsigned char> buffer(64, 0);
    // Reused pass after pass: taking events allocates nothing once it has
    // grown.
    std::vector<BallotixEventData> events;
    events.reserve(batchLimit);

    baseManagement->blockUntilBaseConnected();
    BXDEBUG << "!!!!!!!!!!!!!! READING !!!!!!!!!!";

    for (;;) {
        boost::this_thread::interruption_point();
        events.clear();
        // Every event waiting at once: one lock round on each queue and one
        // wake-up of the parser per batch, not per event.
        if (!protocol->readDeviceEvents(events, batchLimit, readTimeoutMs))
            break;
        if (events.empty())
            continue;
        // Read at one moment, so received at one moment.
        const boost::posix_time::ptime now = boost::posix_time::microsec_clock::local_time();
        rawData->appendEvents(events.data(), events.size(), buffer.data(), 64, now);
        BXDEBUG << "in RawDataQueue size:" << rawData->size();
        baseDataEvents->notifyNewData();
    }

    BXDEBUG << "DeviceReader::readDevice() out of the read loop";
    baseManagement->baseDisconnected();
}
