#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class BallotixSettings;
class VoteSessionStack;
class VoteSessionStackProcess;
class clsSession;

// Continues the course's most recent class meeting: finds its newest session
// file, fills the stack processor's tables and the stack's tallies from it
// and has the processor rebuild one vote session per stored question. The
// file itself stays as it is; the next stored question is appended to it.
// GUI thread only.
class ResumeSessionParser : public QObject
{
    Q_OBJECT
public:
    enum Result { Resumed = 0, NothingToResume = 1, SelfPacedSession = 2 };

    ResumeSessionParser(BallotixSettings *settings, VoteSessionStackProcess *process, VoteSessionStack *stack,
                        QObject *parent = nullptr);

    // True with result Resumed when the meeting was resumed; otherwise false
    // with NothingToResume (no session file, or the newest one cannot be
    // opened or read) or SelfPacedSession. loanedRemotes receives the
    // meeting's loans: short remote ID to loaned-to text.
    bool checkForResumeFromXML(QString coursePath, QMap<QString, QString> &loanedRemotes, int &result);
    // Fills the processor's tables and the stack's tallies from the session.
    bool parseAllParamsPerQ(clsSession &session, QMap<QString, QString> &loanedRemotes);

    // Why the last resume was refused, for the user; empty when there was
    // simply nothing to resume or the resume succeeded.
    QString lastMessage() const { return message; }
    // The file the last successful resume continued.
    QString resumedFile() const { return resumedPath; }

    VoteSessionStackProcess *process;
    VoteSessionStack *stack;
    QString sessionDataFolder;
    BallotixSettings *settings;

private:
    QString message;
    QString resumedPath;
};
