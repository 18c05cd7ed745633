/*
 * Turns vote callbacks into Qt signals on the thread the object lives in. A callback from another
 * thread becomes a Pending in queued, and postDrainLocked() posts an event that customEvent()
 * hands to drain(). drain() moves the batch to inFlight and emits it entry by entry. queueMutex
 * guards queued and drainPosted; inFlight is left to the object's own thread and needs no lock.
 */
#include "engine/qt/voteeventsqt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

namespace {

QEvent::Type drainEventType()
{
    // registerEventType() gives a new number on each call, so the static keeps one for the whole
    // process.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

VoteEventsQt::VoteEventsQt() : VoteEventsQtSignals(nullptr)
{
    drainEventType();
}

VoteEventsQt::~VoteEventsQt() = default;

bool VoteEventsQt::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void VoteEventsQt::enqueue(Pending &&pending)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    queued.push_back(std::move(pending));
    // When hold() returns true the post is left to wakeHeld(). drainPosted is tested first, since
    // a drain already posted will pick up this entry too.
    if (!drainPosted && !VoteRun::hold(this))
        postDrainLocked();
}

void VoteEventsQt::wakeHeld()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    // Another thread may have posted a drain since the hold, or a drain may have emptied the
    // queue; neither case needs an event.
    if (!drainPosted && !queued.empty())
        postDrainLocked();
}

// The caller holds queueMutex, so flag and event change together and two threads cannot both post
// for one batch. postEvent() takes ownership of the event.
void VoteEventsQt::postDrainLocked()
{
    drainPosted = true;
    // Made under the queue's lock, so the GUI thread's read of it (after
    // taking the same lock) is ordered after its creation.
    QCoreApplication::postEvent(this, new QEvent(drainEventType()));
}

void VoteEventsQt::customEvent(QEvent *event)
{
    bool isDrain = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        isDrain = event->type() == drainEventType();
    }
    // Outside the lock's scope, because drain() locks queueMutex itself and std::mutex is not
    // recursive.
    if (isDrain)
        drain();
    else
        VoteEventsQtSignals::customEvent(event);
}

void VoteEventsQt::drain()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Cleared before the emits, so a callback that arrives during them posts a drain of its
        // own.
        drainPosted = false;
        if (inFlightHead == inFlight.size()) {
            // Swapping keeps both buffers' capacity: no allocation per batch.
            inFlight.clear();
            inFlightHead = 0;
            inFlight.swap(queued);
        } else {
            // Reached with entries still unemitted, as when a receiver's event loop re-enters
            // drain(). Appending keeps arrival order: with 5 entries, head at 2 and 3 queued, the
            // size becomes 8 and the budget 6.
            for (Pending &pending : queued)
                inFlight.push_back(std::move(pending));
            queued.clear();
        }
    }
    // Only what was there when this pass began: a steady stream of votes
    // must not keep the GUI thread from its other events.
    size_t budget = inFlight.size() - inFlightHead;
    // The second test is for re-entry: an inner drain() advances inFlightHead, so fewer entries
    // may be left than the outer budget counts.
    while (budget-- > 0 && inFlightHead < inFlight.size()) {
        // Moved to a local, with the head advanced before the emit: an inner drain() may
        // reallocate or clear inFlight, and must not emit this entry again.
        const Pending pending = std::move(inFlight[inFlightHead++]);
        emitPending(pending);
    }
    if (inFlightHead < inFlight.size()) {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!drainPosted)
            postDrainLocked();
    }
}

void VoteEventsQt::emitPending(const Pending &pending)
{
    // first holds the clicker ID for Answer and Unregister, but the code for Register and Capture,
    // where second holds the clicker ID.
    switch (pending.kind) {
    case Kind::Answer:
        emit voteAnswerReceivedSignal(pending.first, pending.isSppPolling, pending.qIndex,
                                      pending.totalVotes);
        break;
    case Kind::Started:
        emit voteStartedSignal();
        break;
    case Kind::Stopping:
        emit voteStoppingSignal();
        break;
    case Kind::Stopped:
        emit voteStoppedSignal();
        break;
    case Kind::Register:
        emit registerRemoteSignal(pending.first, pending.second);
        break;
    case Kind::Unregister:
        emit unregisterRemoteSignal(pending.first);
        break;
    case Kind::Capture:
        emit captureRemoteIDSignal(pending.first, pending.second);
        break;
    }
}

void VoteEventsQt::voteAnswerReceived(QString clickerID, bool isSppPolling, int qIndex, int totalVotes)
{
    if (onOwnThread())
        emit voteAnswerReceivedSignal(clickerID, isSppPolling, qIndex, totalVotes);
    else
        enqueue({Kind::Answer, isSppPolling, qIndex, std::move(clickerID), QString(), totalVotes});
}

void VoteEventsQt::voteAnswersReceived(std::vector<ReceivedAnswer> &answers)
{
    if (answers.empty())
        return;
    if (onOwnThread()) {
        for (const ReceivedAnswer &answer : answers)
            emit voteAnswerReceivedSignal(answer.clickerID, answer.isSppPolling, answer.qIndex,
                                          answer.totalVotes);
        return;
    }
    std::lock_guard<std::mutex> lock(queueMutex);
    // The clicker IDs are moved out, so the caller's vector keeps its length but not its strings.
    for (ReceivedAnswer &answer : answers)
        queued.push_back({Kind::Answer, answer.isSppPolling, answer.qIndex, std::move(answer.clickerID),
                          QString(), answer.totalVotes});
    if (!drainPosted && !VoteRun::hold(this))
        postDrainLocked();
}

void VoteEventsQt::voteStarted()
{
    if (onOwnThread())
        emit voteStartedSignal();
    else
        enqueue({Kind::Started, false, 0, QString(), QString()});
}

void VoteEventsQt::voteStopping()
{
    if (onOwnThread())
        emit voteStoppingSignal();
    else
        enqueue({Kind::Stopping, false, 0, QString(), QString()});
}

void VoteEventsQt::voteStopped()
{
    if (onOwnThread())
        emit voteStoppedSignal();
    else
        enqueue({Kind::Stopped, false, 0, QString(), QString()});
}

void VoteEventsQt::registerRemote(QString code, QString clickerID)
{
    if (onOwnThread())
        emit registerRemoteSignal(code, clickerID);
    else
        enqueue({Kind::Register, false, 0, std::move(code), std::move(clickerID)});
}

void VoteEventsQt::unregisterRemote(QString clickerID)
{
    if (onOwnThread())
        emit unregisterRemoteSignal(clickerID);
    else
        enqueue({Kind::Unregister, false, 0, std::move(clickerID), QString()});
}

void VoteEventsQt::captureRemoteID(QString code, QString clickerID)
{
    if (onOwnThread())
        emit captureRemoteIDSignal(code, clickerID);
    else
        enqueue({Kind::Capture, false, 0, std::move(code), std::move(clickerID)});
}
