/*
 * Drains the raw-data queue and sends each event down one of two paths: keys and answers to
 * voteAnswer, the rest to managementReport. Votes are collected in heldVotes for the session in
 * heldFor, with that session's lock held through sessionUse. handOverVotes delivers them, and
 * endVoteStretch also frees the lock. A stretch ends after a set number of elements, at the end of
 * a batch and before a base event, while an instructor command first pushes out the votes before
 * it, so receivers see things in queue order.
 */
#include "engine/reports/inputreportsparser.h"

#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "engine/device/isettingsapi.h"
#include "engine/reports/ibasedataevents.h"
#include "engine/reports/ibasemanagement.h"
#include "engine/reports/irawdata.h"
#include "engine/reports/irawdataelement.h"
#include "engine/vote/capturebasecodesession.h"
#include "engine/vote/ivotesessionmutators.h"
#include "engine/vote/voteelement.h"
#include "engine/vote/voterun.h"

#include <cstring>
#include <memory>

namespace {

// Station texts are NUL-terminated inside their field; a full field without
// a NUL stops at its end.
std::string boundedText(const char *text, size_t capacity)
{
    // The bytes 'A', 'B', 0, 'x' give "AB"; strnlen never looks past capacity.
    return std::string(text, strnlen(text, capacity));
}

} // namespace

// sessionUse starts unlocked and takes the mutex at the first vote. That mutex belongs to the base
// class, so it is built before sessionUse and outlives it.
InputReportsParser::InputReportsParser(IEventLoop *eventLoop, IRawData *rawData,
                                       IBaseDataEvents *baseDataEvents, IBaseManagement *baseManagement,
                                       ISettingsAPI *settingsAPI)
    : IInputReportsParser(eventLoop, rawData, baseDataEvents, baseManagement, settingsAPI),
      sessionUse(sessionUseMutex, std::defer_lock)
{
    // A stretch covers at most wakeStretch elements, so adding a vote does not reallocate.
    heldVotes.reserve(wakeStretch);
}

void InputReportsParser::handOverVotes()
{
    if (heldVotes.empty())
        return;
    // Empties the list even if addVotes throws: the session already owns these votes, and they
    // must not be handed over twice.
    struct Clear
    {
        std::vector<IVoteElement *> &votes;
        ~Clear() { votes.clear(); }
    } clear{heldVotes};
    heldFor->addVotes(heldVotes.data(), heldVotes.size());
}

void InputReportsParser::endVoteStretch()
{
    // Frees the lock even when the handover throws, or setVoteSessionMutators would block. The
    // ownership test is needed because this also runs when no vote took the lock, and unlocking
    // then would throw.
    struct Unlock
    {
        std::unique_lock<std::mutex> &use;
        ~Unlock()
        {
            if (use.owns_lock())
                use.unlock();
        }
    } unlock{sessionUse};
    handOverVotes();
}

void InputReportsParser::listenWait()
{
    processRawData();
    for (;;) {
        {
            // Held only for the check and the wait, not during processing. As the size is tested
            // before each wait, events queued in the meantime are picked up without a further
            // notification.
            boost::unique_lock<boost::mutex> lock(baseDataEvents->dataMutex);
            BXDEBUG << "listenWait waiting";
            while (rawData->size() == 0)
                baseDataEvents->dataCondition.wait(lock);
            BXDEBUG << "listenWait running";
        }
        processRawData();
    }
}

void InputReportsParser::baseOpened() {}

void InputReportsParser::processRawData()
{
    // The whole queue under one lock, handled in order, then given back as
    // spares. The votes' receivers are woken once per stretch of a batch,
    // not once per vote.
    VoteRun run;
    // A pass that ended in an exception may have left elements behind.
    batch.clear();
    for (;;) {
        rawData->takeAll(batch);
        if (batch.empty())
            return;
        // Declared outside the try block so that the handler knows which element threw.
        size_t handled = 0;
        try {
            for (; handled < batch.size(); ++handled) {
                handle(batch[handled]);
                // Counts elements, not votes: a batch of 600 ends stretches after 256 and 512, and
                // the last 88 are closed after the loop.
                if ((handled + 1) % wakeStretch == 0) {
                    endVoteStretch();
                    VoteRun::release();
                }
            }
            endVoteStretch();
            VoteRun::release();
        } catch (...) {
            // As when taken one by one: the element that threw is gone, the
            // ones after it stay queued; the votes made before it are handed
            // over.
            rawData->putBack(batch, handled + 1);
            endVoteStretch();
            throw;
        }
        rawData->recycle(batch);
    }
}

void InputReportsParser::handle(IRawDataElement *element)
{
    const uint32_t type = element->getEventData().type;
    // Relies on the key and answer types having adjoining codes. A type in this range without its
    // own case in voteAnswer is read as a choice answer.
    if (type >= BALLOTIX_EVENT_INSTRUCTOR_KEY && type <= BALLOTIX_EVENT_QUIZ_ANSWER) {
        voteReport(element);
    } else {
        // The votes before a base event reach the GUI thread before it.
        endVoteStretch();
        VoteRun::release();
        managementReport(element);
    }
}

bool InputReportsParser::voteReport(IRawDataElement *element)
{
    // Only there to fill the signature: voteAnswer ignores its last two parameters.
    unsigned int counter = 0;
    return voteAnswer(element, counter, 0);
}

std::string InputReportsParser::keyText(uint32_t eventType, uint32_t code, bool *isSpecialKey)
{
    // Code 1 gives "A", 3 gives "C" and 26 gives "Z".
    if (code >= 1 && code <= 26) {
        if (isSpecialKey)
            *isSpecialKey = false;
        return std::string(1, char('A' + code - 1));
    }
    // Everything from here on counts as a special key, unrecognized codes included.
    if (isSpecialKey)
        *isSpecialKey = true;
    if (code == 0)
        return "UNKNOWN";
    if (code == 128)
        return "LOGIN";
    // Codes 129 to 134 have names only on the instructor remote; in a choice answer they fall
    // through to the last return.
    if (eventType == BALLOTIX_EVENT_INSTRUCTOR_KEY) {
        switch (code) {
        case 129:
            return "ARROW_LEFT";
        case 130:
            return "ARROW_RIGHT";
        case 131:
            return "ARROW_UP";
        case 132:
            return "ARROW_DOWN";
        case 133:
            return "PREV";
        case 134:
            return "NEXT";
        default:
            break;
        }
    }
    return "<uknown>";
}

std::string InputReportsParser::remoteIdText(const uint8_t remote[4])
{
    // By hand: a formatted print per vote shows in the parser's profile.
    static const char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 0; i < 4; ++i) {
        // High half first: the bytes 0A 3F 00 C1 give "0A3F00C1". The instructor ID is compared
        // with this text exactly, so the upper case and leading zeros matter.
        text[size_t(2 * i)] = digits[remote[i] >> 4];
        text[size_t(2 * i + 1)] = digits[remote[i] & 0x0F];
    }
    return text;
}

bool InputReportsParser::voteAnswer(IRawDataElement *element, unsigned int &, unsigned int)
{
    // A local copy, which the remote pointer below points into; it has to live until remoteIdText
    // has run.
    const BallotixEventData event = element->getEventData();
    const IVoteConstants::VoteMode settingsMode = settingsAPI->getVoteMode();

    std::string answer;
    const uint8_t *remote = nullptr;
    bool isVirtualKey = false;
    bool isSpecialKey = false;
    int quizId = -1;
    int quizQuestionNum = 0;
    switch (event.type) {
    case BALLOTIX_EVENT_QUIZ_ANSWER:
        remote = event.quiz_answer.remote;
        answer = boundedText(event.quiz_answer.text, sizeof event.quiz_answer.text);
        quizId = int(event.quiz_answer.quiz);
        quizQuestionNum = int(event.quiz_answer.question);
        BXDEBUG << "quizId=" << quizId;
        BXDEBUG << "quizQuestionNum=" << quizQuestionNum;
        BXDEBUG << "voteAnswer=" << QString::fromStdString(answer);
        break;
    case BALLOTIX_EVENT_TEXT_ANSWER:
        remote = event.text_answer.remote;
        answer = boundedText(event.text_answer.text, sizeof event.text_answer.text);
        BXDEBUG << "voteAnswer=" << QString::fromStdString(answer);
        break;
    case BALLOTIX_EVENT_INSTRUCTOR_KEY:
        remote = event.instructor_key.remote;
        answer = keyText(event.type, event.instructor_key.key, &isSpecialKey);
        isVirtualKey = true;
        break;
    default: // choice answer
        remote = event.choice_answer.remote;
        answer = keyText(event.type, event.choice_answer.answer, &isSpecialKey);
        isVirtualKey = true;
        break;
    }
    const std::string clickerID = remoteIdText(remote);
    BXDEBUG << "Answer is: " << QString::fromStdString(answer);

    // An earlier vote of the stretch may have left the lock held, and locking it again through
    // sessionUse would throw.
    if (!sessionUse.owns_lock())
        sessionUse.lock();
    IVoteSessionMutators *session = voteSessionMutators.load();
    if (isInstructorRemoteId(clickerID)) {
        // While a base code is being captured, the instructor's keys are not passed on as
        // commands. With no session the cast gives null, so commands still go through.
        if (!dynamic_cast<CaptureBaseCodeSession *>(session)) {
            // The votes before a command reach the GUI thread before it.
            handOverVotes();
            VoteRun::release();
            // Runs with the session lock still held, so nothing called from here on this thread
            // may change the session; the lock is freed just below.
            baseManagement->instructorRemoteCommandReceived(clickerID, answer);
        }
        endVoteStretch();
        return false;
    }

    IVoteConstants::VoteMode mode = settingsMode;
    // Quiz answers keep their own numbers. Other answers become question 1 of quiz 0 if the mode
    // is AN_QUIZ and the single-question setting is on, and otherwise carry -1 and 0, meaning no
    // quiz.
    if (event.type != BALLOTIX_EVENT_QUIZ_ANSWER) {
        if (settingsMode == IVoteConstants::AN_QUIZ && clsGlobalSettingsXml::getSppOneMcQuestion()) {
            mode = IVoteConstants::AN_QUIZ;
            quizId = 0;
            quizQuestionNum = 1;
        } else {
            quizId = -1;
            quizQuestionNum = 0;
        }
    }
    if (!session) {
        BXDEBUG
            << "Trying to add a vote to a NULL voteSessionMutators. This could happen when application is "
               "launched and base already configured listening to incoming votes";
        endVoteStretch();
        return false;
    }
    auto *vote = new VoteElement(element->getTime(), clickerID, answer, mode, 0, isVirtualKey, isSpecialKey,
                                 quizId, quizQuestionNum);
    // The lock has been held since the first held vote, so the session cannot have changed and
    // this is the same for all of them.
    heldFor = session;
    heldVotes.push_back(vote);
    // Other sessions get each vote at once, the use lock held for it only.
    if (!session->takesVoteRuns())
        endVoteStretch();
    return true;
}

// Reached through handle, it runs after the held votes are delivered and the session lock is
// freed. Only a disconnection and a frequency check have an effect; the other events are just
// logged.
bool InputReportsParser::managementReport(IRawDataElement *element)
{
    const BallotixEventData event = element->getEventData();
    switch (event.type) {
    case BALLOTIX_EVENT_DISCONNECTED:
        BXDEBUG << "Base disconnected";
        baseManagement->baseDisconnected();
        break;
    case BALLOTIX_EVENT_PACKET_LOSS:
        BXDEBUG << "Packet loss detected";
        break;
    case BALLOTIX_EVENT_VOTE_LOSS:
        BXDEBUG << "Vote loss detected";
        break;
    case BALLOTIX_EVENT_FREQ_CHECK:
        BXDEBUG << "Frequency check result";
        // Any value other than zero counts as free.
        if (event.freq_check.free != 0)
            baseManagement->frequenciesAreFree();
        else
            baseManagement->frequenciesAreOccupied("Occupied");
        break;
    default:
        BXDEBUG << "Unknown event type";
        break;
    }
    return false;
}
