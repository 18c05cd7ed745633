#pragma once

#include "engine/reports/ibasemanagement.h"

#include <string>

// The web-voting service's base state: the base-open flag and the base
// events of the web source's bridge. Nothing waits for the service to open,
// and no call is held back. baseDisconnected comes from the GUI thread and
// from the vote collector alike and holds the base mutex.
class WebBaseManagement : public IBaseManagement
{
public:
    // events may be null: the flag still changes, nothing is reported.
    explicit WebBaseManagement(IBaseManagementEvents *events);
    ~WebBaseManagement() override;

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
};
