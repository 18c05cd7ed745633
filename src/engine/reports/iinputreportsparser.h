#pragma once

#include <atomic>
#include <mutex>
#include <string>

class IBaseDataEvents;
class IBaseManagement;
class IEventLoop;
class IRawData;
class ISettingsAPI;
class IVoteSessionMutators;

// The input-report parser as the voting API and the connector see it. The
// current session and the instructor remote are written on the GUI thread
// and read on the parser thread.
class IInputReportsParser
{
public:
    // None is owned.
    IInputReportsParser(IEventLoop *eventLoop, IRawData *rawData, IBaseDataEvents *baseDataEvents,
                        IBaseManagement *baseManagement, ISettingsAPI *settingsAPI);
    IInputReportsParser(const IInputReportsParser &) = delete;
    IInputReportsParser &operator=(const IInputReportsParser &) = delete;
    virtual ~IInputReportsParser() = default;

    virtual void listenWait() = 0;
    virtual void baseOpened() = 0;
    // Once this returns, no vote is being added to the session it replaced:
    // after a reInit the owner may delete that session.
    virtual void setVoteSessionMutators(IVoteSessionMutators *session);
    virtual void setInstructorRemoteId(std::string remoteId);
    virtual unsigned int getBaseFirmwareVersion();

    IVoteSessionMutators *getVoteSessionMutators() const { return voteSessionMutators.load(); }
    std::string getInstructorRemoteId() const;
    // Compared under the lock: no copy of the ID per vote.
    bool isInstructorRemoteId(const std::string &remoteId) const;

protected:
    IEventLoop *eventLoop;
    IRawData *rawData;
    IBaseDataEvents *baseDataEvents;
    IBaseManagement *baseManagement;
    ISettingsAPI *settingsAPI;
    std::atomic<IVoteSessionMutators *> voteSessionMutators{nullptr};
    // Held by the parser while it hands a vote to the current session, and by
    // a change of session: a session is never replaced in mid-vote.
    std::mutex sessionUseMutex;
    mutable std::mutex instructorRemoteIdMutex;
    std::string instructorRemoteId;
    unsigned int baseFirmwareVersion = 0;
};
