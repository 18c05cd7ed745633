/*
 * Carries out one reader pass: it waits for an open base, then repeatedly reads a batch of events,
 * wraps each in a queue element and trades the filled elements for used ones. A negative read
 * result is the only normal way out and leads to the disconnection report; an interruption leaves
 * by exception and skips that report.
 */
#include "engine/reports/devicereader.h"

#include "core/logs.h"
#include "engine/device/iprotocol.h"
#include "engine/reports/ibasedataevents.h"
#include "engine/reports/ibasemanagement.h"
#include "engine/reports/irawdata.h"
#include "engine/reports/rawdataelement.h"

#include <boost/thread/thread.hpp>
#include <vector>

DeviceReader::DeviceReader(IProtocol *protocol, IBaseDataEvents *baseDataEvents,
                           IBaseManagement *baseManagement, IRawData *rawData, BallotixSettings *)
    : protocol(protocol), baseDataEvents(baseDataEvents), baseManagement(baseManagement), rawData(rawData)
{
}

void DeviceReader::readDevice()
{
    BXDEBUG << "readDevice()";
    // Every event waiting is taken at once, and the batch costs one lock of
    // the queue and one wake-up of the parser, not one per event.
    std::vector<BallotixEventData> events(batchLimit);
    std::vector<IRawDataElement *> filled;
    std::vector<IRawDataElement *> spares;
    filled.reserve(batchLimit);
    spares.reserve(batchLimit);
    // Spares taken and not filled go back when the loop is left, however.
    struct GiveBack
    {
        IRawData *rawData;
        std::vector<IRawDataElement *> &spares;
        // Declared after spares, so it is destroyed first and still finds the vector intact.
        ~GiveBack() { rawData->recycle(spares); }
    } giveBack{rawData, spares};
    const unsigned char noBytes[64] = {};

    baseManagement->blockUntilBaseConnected();
    BXDEBUG << "!!!!!!!!!!!!!! READING !!!!!!!!!!";
    // Nothing is filled yet; this call only stocks up on spares.
    rawData->appendTakeSpares(filled, spares, batchLimit);

    for (;;) {
        boost::this_thread::interruption_point();
        const int taken = protocol->readDeviceEvents(events.data(), int(batchLimit), readTimeoutMs);
        if (taken < 0)
            break;
        for (size_t i = 0; i < size_t(taken); ++i) {
            IRawDataElement *element = nullptr;
            // Allocation is the fallback for when the spares run out; both branches store the same
            // data.
            if (!spares.empty()) {
                element = spares.back();
                spares.pop_back();
                element->setData(noBytes, sizeof noBytes, events[i]);
            } else {
                element = new RawDataElement(noBytes, sizeof noBytes, events[i]);
            }
            filled.push_back(element);
        }
        if (taken > 0) {
            // Asks only for what is missing: 10 events out of 256 spares leave 246, so 10 are
            // requested. Nothing here clears filled, so the loop counts on this call to empty it.
            // The notification follows the append because the parser checks the queue size before
            // it sleeps.
            rawData->appendTakeSpares(filled, spares, batchLimit - spares.size());
            baseDataEvents->notifyNewData();
        }
    }

    BXDEBUG << "DeviceReader::readDevice() out of the read loop";
    baseManagement->baseDisconnected();
}
