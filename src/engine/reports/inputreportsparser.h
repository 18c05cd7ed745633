#pragma once

#include "engine/reports/iinputreportsparser.h"

#include <mutex>
#include <string>
#include <vector>

class IRawDataElement;
class IVoteElement;
class IVoteSessionMutators;

// Turns each queued station event into one vote of the current session, one
// instructor command, one base-state change or one log line, strictly in
// queue order, on the parser thread.
class InputReportsParser : public IInputReportsParser
{
public:
    InputReportsParser(IEventLoop *eventLoop, IRawData *rawData, IBaseDataEvents *baseDataEvents,
                       IBaseManagement *baseManagement, ISettingsAPI *settingsAPI);

    // The thread body: never returns by itself; its wait is an interruption
    // point.
    void listenWait() override;
    void baseOpened() override;

    // Drains the queue; the parser thread's work, also callable by a test.
    virtual void processRawData();
    virtual bool voteReport(IRawDataElement *element);
    virtual bool voteAnswer(IRawDataElement *element, unsigned int &counter, unsigned int unused);
    virtual bool managementReport(IRawDataElement *element);

    // The text of a key code of an instructor key (128) or choice answer
    // (130) event, and whether it is a special key.
    static std::string keyText(uint32_t eventType, uint32_t code, bool *isSpecialKey);
    // Four remote-ID bytes as eight upper-case hexadecimal digits.
    static std::string remoteIdText(const uint8_t remote[4]);

    // Votes handled between two wake-ups of their receivers within a batch:
    // large enough to spare most wake-ups in a backlog, small enough that the
    // first votes of a long batch are not held for long.
    static constexpr size_t wakeStretch = 256;

private:
    void handle(IRawDataElement *element);
    // Hands the votes held back to their session, in order; the session
    // owns them from then on, whatever it does with them.
    void handOverVotes();
    // handOverVotes, then lets go of the session's use lock.
    void endVoteStretch();

    // Parser thread only; kept to keep its capacity.
    std::vector<IRawDataElement *> batch;
    // A session that takes runs gets a stretch's votes at once (one hold of
    // each of its locks, not one per vote). While votes are held back the
    // session's use lock stays held, so it cannot be swapped under them.
    std::unique_lock<std::mutex> sessionUse;
    std::vector<IVoteElement *> heldVotes;
    IVoteSessionMutators *heldFor = nullptr;
};
