#pragma once

#include "engine/vote/ivoteevents.h"

#include <QObject>
#include <QString>

class VoteEventsQtSignals : public QObject
{
    Q_OBJECT
public:
    explicit VoteEventsQtSignals(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void voteAnswerReceivedSignal(QString clickerID, bool isSppPolling, int qIndex);
    void voteStartedSignal();
    void voteStoppingSignal();
    void voteStoppedSignal();
    void registerRemoteSignal(QString code, QString clickerID);
    void unregisterRemoteSignal(QString clickerID);
    void captureRemoteIDSignal(QString code, QString clickerID);
};

// Re-emits every vote callback as the Qt signal of the same name. The object
// lives on the GUI thread, so callbacks made on engine threads reach their
// receivers queued; it holds no state and takes no lock.
class VoteEventsQt : public VoteEventsQtSignals, public IVoteEvents
{
    Q_OBJECT
public:
    VoteEventsQt();

    void voteAnswerReceived(QString clickerID, bool isSppPolling, int qIndex) override;
    void voteStarted() override;
    void voteStopping() override;
    void voteStopped() override;
    void registerRemote(QString code, QString clickerID) override;
    void unregisterRemote(QString clickerID) override;
    void captureRemoteID(QString code, QString clickerID) override;
};
