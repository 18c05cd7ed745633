#pragma once

#include "engine/reports/ibasemanagement.h"

#include <atomic>
#include <string>

// The cloud service's base state: turns the presence connector's verdicts
// into the base events of the cloud source's bridge. Between two plug-ins at
// most three disconnected reports come from resetBaseOpen and at most three
// ping failures, so a long outage does not flood the Controller.
class NimbBaseManagement : public IBaseManagement
{
public:
    static constexpr int reportLimit = 3;

    // events may be null: the flag and counters still change, nothing is
    // reported.
    explicit NimbBaseManagement(IBaseManagementEvents *events);
    ~NimbBaseManagement() override;

    void blockUntilBaseConnected() override;
    void resetBaseOpen() override;
    void basePluggedIn() override;
    void baseOpening() override;
    void baseIsOpen() override;
    void baseDisconnected() override;
    void basePingFailed() override;
    bool isBaseOpen() override;
    void instructorRemoteCommandReceived(std::string remoteId, std::string answer) override;
    void frequenciesAreFree() override;
    void frequenciesAreOccupied(std::string reason) override;

private:
    // Written on the connect thread, read by tests on another.
    std::atomic<int> m_disconnectReports{0};
    std::atomic<int> m_pingFailReports{0};
};
