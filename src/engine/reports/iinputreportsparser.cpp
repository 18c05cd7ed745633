/*
 * Keeps the parser state that is shared between threads, the current session and the instructor
 * remote's ID, each behind its own mutex.
 */
#include "engine/reports/iinputreportsparser.h"

#include "engine/device/isettingsapi.h"

// Without a settings object the instructor ID starts out empty.
IInputReportsParser::IInputReportsParser(IEventLoop *eventLoop, IRawData *rawData,
                                         IBaseDataEvents *baseDataEvents, IBaseManagement *baseManagement,
                                         ISettingsAPI *settingsAPI)
    : eventLoop(eventLoop), rawData(rawData), baseDataEvents(baseDataEvents), baseManagement(baseManagement),
      settingsAPI(settingsAPI),
      instructorRemoteId(settingsAPI ? settingsAPI->getInstructorRemoteIdInit() : "")
{
}

void IInputReportsParser::setVoteSessionMutators(IVoteSessionMutators *session)
{
    // Blocks until the parser has handed over the votes it holds for the old session. The mutex is
    // not recursive, so a call from the parser thread while it holds this lock would hang.
    std::lock_guard<std::mutex> lock(sessionUseMutex);
    voteSessionMutators.store(session);
}

void IInputReportsParser::setInstructorRemoteId(std::string remoteId)
{
    std::lock_guard<std::mutex> lock(instructorRemoteIdMutex);
    instructorRemoteId = std::move(remoteId);
}

std::string IInputReportsParser::getInstructorRemoteId() const
{
    std::lock_guard<std::mutex> lock(instructorRemoteIdMutex);
    // The copy is made before the lock is released.
    return instructorRemoteId;
}

bool IInputReportsParser::isInstructorRemoteId(const std::string &remoteId) const
{
    std::lock_guard<std::mutex> lock(instructorRemoteIdMutex);
    return remoteId == instructorRemoteId;
}

unsigned int IInputReportsParser::getBaseFirmwareVersion()
{
    return baseFirmwareVersion;
}
