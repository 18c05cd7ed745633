/*
 * Keeps the open flag of the cloud base and passes its changes on to the events object. Plugging
 * in sets the flag and clears both counters; resets and failed pings then report until their
 * limit.
 */
#include "cloud/nimbbasemanagement.h"

#include "core/logs.h"
#include "engine/reports/ibasemanagementevents.h"

NimbBaseManagement::NimbBaseManagement(IBaseManagementEvents *events) : IBaseManagement(events) {}

NimbBaseManagement::~NimbBaseManagement() = default;

void NimbBaseManagement::blockUntilBaseConnected() {}

void NimbBaseManagement::resetBaseOpen()
{
    baseOpen = false;
    // Five resets after a plug-in take the counter from 0 to 3 and report three times; the last
    // two only clear the flag.
    if (m_disconnectReports < reportLimit) {
        ++m_disconnectReports;
        if (baseManagementEvents)
            baseManagementEvents->baseDisconnected();
    }
}

void NimbBaseManagement::basePluggedIn()
{
    // The flag is set before the events go out, so a handler that asks isBaseOpen already gets
    // true.
    baseOpen = true;
    BXDEBUG << "NIMB Base Connected";
    m_disconnectReports = 0;
    m_pingFailReports = 0;
    if (baseManagementEvents) {
        baseManagementEvents->baseOpening();
        baseManagementEvents->baseIsOpen();
    }
}

void NimbBaseManagement::baseOpening() {}

void NimbBaseManagement::baseIsOpen() {}

void NimbBaseManagement::baseDisconnected()
{
    // No counter limits this report. The mutex stays held during the event, so a handler must not
    // call this method again on the same thread.
    boost::lock_guard<boost::mutex> lock(baseOpenMutex);
    baseOpen = false;
    BXDEBUG << "NIMB Base Disconnected Base Management";
    if (baseManagementEvents)
        baseManagementEvents->baseDisconnected();
}

void NimbBaseManagement::basePingFailed()
{
    if (m_pingFailReports < reportLimit) {
        ++m_pingFailReports;
        if (baseManagementEvents)
            baseManagementEvents->basePingFailed();
    }
}

bool NimbBaseManagement::isBaseOpen()
{
    return baseOpen;
}

void NimbBaseManagement::instructorRemoteCommandReceived(std::string, std::string) {}

void NimbBaseManagement::frequenciesAreFree()
{
    if (baseManagementEvents)
        baseManagementEvents->frequenciesAreFree();
}

void NimbBaseManagement::frequenciesAreOccupied(std::string) {}
