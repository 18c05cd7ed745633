/*
 * Keeps the open state of the web base and passes its events on to a listener, which may be null.
 * The state is changed before the listener is told, so a listener that asks isBaseOpen during the
 * call gets the new value.
 */
#include "webvoting/webbasemanagement.h"

#include "core/logs.h"
#include "engine/reports/ibasemanagementevents.h"

WebBaseManagement::WebBaseManagement(IBaseManagementEvents *events) : IBaseManagement(events) {}

WebBaseManagement::~WebBaseManagement() = default;

void WebBaseManagement::blockUntilBaseConnected() {}

void WebBaseManagement::resetBaseOpen()
{
    baseOpen = false;
    if (baseManagementEvents)
        baseManagementEvents->baseDisconnected();
}

void WebBaseManagement::basePluggedIn()
{
    baseOpen = true;
    BXDEBUG << "web Base Connected";
    if (baseManagementEvents) {
        // Opening and open are reported back to back, with no wait between them.
        baseManagementEvents->baseOpening();
        baseManagementEvents->baseIsOpen();
    }
}

void WebBaseManagement::baseOpening() {}

void WebBaseManagement::baseIsOpen() {}

void WebBaseManagement::baseDisconnected()
{
    // Held during the listener's call as well, so the listener must not call baseDisconnected on
    // this object from there.
    boost::lock_guard<boost::mutex> lock(baseOpenMutex);
    baseOpen = false;
    BXDEBUG << "Web Base Disconnected Base Management";
    if (baseManagementEvents)
        baseManagementEvents->baseDisconnected();
}

// Leaves the open state alone: a failed ping is only reported, and closing takes a separate call.
void WebBaseManagement::basePingFailed()
{
    if (baseManagementEvents)
        baseManagementEvents->basePingFailed();
}

bool WebBaseManagement::isBaseOpen()
{
    return baseOpen;
}

void WebBaseManagement::instructorRemoteCommandReceived(std::string, std::string) {}

void WebBaseManagement::frequenciesAreFree()
{
    if (baseManagementEvents)
        baseManagementEvents->frequenciesAreFree();
}

void WebBaseManagement::frequenciesAreOccupied(std::string) {}
