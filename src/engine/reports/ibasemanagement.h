#pragma once

#include <atomic>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <string>

class IBaseManagementEvents;

// The engine's shared base state (whether the station is open) and its one
// way out to the application for base changes and instructor keys. Boost's
// mutex and conditions: their waits are interruption points, so the threads
// parked in them can be stopped.
class IBaseManagement
{
public:
    // Not owned.
    explicit IBaseManagement(IBaseManagementEvents *events) : baseManagementEvents(events) {}
    IBaseManagement(const IBaseManagement &) = delete;
    IBaseManagement &operator=(const IBaseManagement &) = delete;
    virtual ~IBaseManagement() = default;

    virtual void blockUntilBaseConnected() = 0;
    virtual void resetBaseOpen() = 0;
    virtual void basePluggedIn() = 0;
    virtual void baseOpening() = 0;
    virtual void baseIsOpen() = 0;
    virtual void baseDisconnected() = 0;
    virtual void basePingFailed() = 0;
    // Read without the lock: the connector calls it holding baseOpenMutex.
    virtual bool isBaseOpen() = 0;
    virtual void instructorRemoteCommandReceived(std::string remoteId, std::string answer) = 0;
    virtual void frequenciesAreFree() = 0;
    virtual void frequenciesAreOccupied(std::string reason) = 0;

    IBaseManagementEvents *baseManagementEvents;
    // Written only under baseOpenMutex.
    std::atomic<bool> baseOpen{false};
    boost::mutex baseOpenMutex;
    boost::condition_variable baseDisconnectedCondition;
};
