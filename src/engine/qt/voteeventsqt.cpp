#include "engine/qt/voteeventsqt.h"

VoteEventsQt::VoteEventsQt() : VoteEventsQtSignals(nullptr) {}

void VoteEventsQt::voteAnswerReceived(QString clickerID, bool isSppPolling, int qIndex)
{
    emit voteAnswerReceivedSignal(clickerID, isSppPolling, qIndex);
}

void VoteEventsQt::voteStarted()
{
    emit voteStartedSignal();
}

void VoteEventsQt::voteStopping()
{
    emit voteStoppingSignal();
}

void VoteEventsQt::voteStopped()
{
    emit voteStoppedSignal();
}

void VoteEventsQt::registerRemote(QString code, QString clickerID)
{
    emit registerRemoteSignal(code, clickerID);
}

void VoteEventsQt::unregisterRemote(QString clickerID)
{
    emit unregisterRemoteSignal(clickerID);
}

void VoteEventsQt::captureRemoteID(QString code, QString clickerID)
{
    emit captureRemoteIDSignal(code, clickerID);
}
