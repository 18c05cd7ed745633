#pragma once

#include <QMap>
#include <QString>

class IVoteEvents;

// Takes the log-in presses of remote-ID capture from the capture session,
// on the engine's report-parser thread, and tells its listener, whose
// signal carries the remote's ID to the loan dialog on the GUI thread.
// Created once at start-up; the session stack hands it to every capture
// session.
class CaptureBaseCodeModel
{
public:
    explicit CaptureBaseCodeModel(IVoteEvents *listener);

    // clickerID: the remote's ID; code: the key text of the press.
    void insertVote(QString clickerID, QString code);

private:
    IVoteEvents *listener;
    // The last key text of each remote. Written on the parser thread only
    // and read by nobody, so it takes no lock.
    QMap<QString, QString> lastCodes;
};
