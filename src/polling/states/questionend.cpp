/*
 * Ends one polled question and stores it at most once, whichever caller gets there first. begin()
 * remembers the stack's current session; the other steps act on it only while it is still in the
 * stack and, for storing, not yet marked as stored. endNow() chains the whole ending, while
 * stopSources() and store() can be called singly.
 */
#include "polling/states/questionend.h"

#include "core/logs.h"
#include "engine/vote/ivotesession.h"
#include "polling/controller/controller.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "polling/votetimer/votetimer.h"
#include "sessions/demographicsrun.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"

QuestionEnd::QuestionEnd(Controller *controller, VoteSessionStack *stack, VoteSessionStackProcess *process,
                         VoteTimer *timer, IPollingToolbar *toolbar)
    : controller(controller), stack(stack), process(process), timer(timer), toolbar(toolbar)
{
}

void QuestionEnd::begin()
{
    running = stack ? stack->currentSession : nullptr;
    // Without a session there is nothing to store, so the question counts as done.
    stored = running == nullptr;
}

bool QuestionEnd::isAlive() const
{
    if (!running || !stack)
        return false;
    // Compares pointers only, so a session already removed from the stack is not dereferenced.
    for (IVoteSession *session : qAsConst(stack->voteSessions)) {
        if (session == running)
            return true;
    }
    return false;
}

bool QuestionEnd::isPending() const
{
    return !stored && isAlive();
}

void QuestionEnd::stopSources()
{
    if (!isAlive() || !controller)
        return;
    const int status = running->getVoteStatus();
    if (status == IVoteSessionMutators::Stopping || status == IVoteSessionMutators::Finished)
        return;
    // If a newer session is current, only this one's status is changed and the newer one keeps
    // running.
    if (stack->currentSession == running)
        controller->stopVoteSession();
    else
        running->setVoteStatus(IVoteSessionMutators::Stopping);
}

void QuestionEnd::store()
{
    if (!isPending())
        return;
    // Marked first, so a call made while storeData() runs does not store twice.
    stored = true;
    const QString answerKey = controller ? controller->getAnswerKeyPath() : QString();
    BXDEBUG << "QuestionEnd::store(): session" << running->getVoteSessionID();
    if (process)
        process->storeData(answerKey);
}

void QuestionEnd::endNow()
{
    if (!isPending())
        return;
    BXDEBUG << "QuestionEnd::endNow(): ending session" << running->getVoteSessionID();
    stopSources();
    if (timer && timer->getStatus() == VoteTimer::Started)
        timer->stop();
    // The engine's readers let go of the session before it is finished and
    // read; the wait is bounded by the stack.
    if (stack)
        stack->waitUnusage();
    if (!running->isVoteFinished())
        running->setVoteStatus(IVoteSessionMutators::Finished);
    store();
}
