#pragma once

#include "engine/vote/ivoteevents.h"
#include "engine/vote/voterun.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <vector>

class VoteEventsQtSignals : public QObject
{
    Q_OBJECT
public:
    explicit VoteEventsQtSignals(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void voteAnswerReceivedSignal(QString clickerID, bool isSppPolling, int qIndex, int totalVotes);
    void voteStartedSignal();
    void voteStoppingSignal();
    void voteStoppedSignal();
    void registerRemoteSignal(QString code, QString clickerID);
    void unregisterRemoteSignal(QString clickerID);
    void captureRemoteIDSignal(QString code, QString clickerID);
};

// Re-emits every vote callback as the Qt signal of the same name. A callback
// on the object's own (GUI) thread is emitted at once. Callbacks from engine
// threads are queued here in arrival order and emitted on the GUI thread by
// one posted drain event per batch: a posted Qt call per vote costs an
// allocation, argument boxing and a wake-up of the GUI thread each, which at
// a full station's rate is most of the engine's work. Inside a VoteRun on
// the calling thread the drain is posted when the run releases, so a run of
// votes wakes the GUI thread once rather than once per vote.
class VoteEventsQt : public VoteEventsQtSignals, public IVoteEvents, public IVoteWake
{
    Q_OBJECT
public:
    VoteEventsQt();
    ~VoteEventsQt() override;

    void voteAnswerReceived(QString clickerID, bool isSppPolling, int qIndex, int totalVotes = 0) override;
    // One hold of the queue's lock for the run.
    void voteAnswersReceived(std::vector<ReceivedAnswer> &answers) override;
    void voteStarted() override;
    void voteStopping() override;
    void voteStopped() override;
    void registerRemote(QString code, QString clickerID) override;
    void unregisterRemote(QString clickerID) override;
    void captureRemoteID(QString code, QString clickerID) override;
    void wakeHeld() override;

protected:
    void customEvent(QEvent *event) override;

private:
    enum class Kind : unsigned char { Answer, Started, Stopping, Stopped, Register, Unregister, Capture };
    struct Pending
    {
        Kind kind;
        bool isSppPolling;
        int qIndex;
        QString first;
        QString second;
        int totalVotes = 0;
    };

    bool onOwnThread() const;
    void enqueue(Pending &&pending);
    void postDrainLocked();
    void drain();
    void emitPending(const Pending &pending);

    std::mutex queueMutex;
    std::vector<Pending> queued; // guarded by queueMutex
    bool drainPosted = false;    // guarded by queueMutex
    // Taken from the queue, not yet emitted; GUI thread only. A receiver's
    // local event loop drains from the same list, so order holds.
    std::vector<Pending> inFlight;
    size_t inFlightHead = 0;
};
