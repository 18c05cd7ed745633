#pragma once

#include <QMap>
#include <QString>

// The remotes lent for the running class meeting: those lent in the loan
// dialog and those a resumed session file brought back. The session file
// writes each remote's borrower beside its answers, so they live here and
// not in the dialog. Made once at start-up; GUI thread only.
class SessionLoans
{
public:
    // One loan made in the dialog: the student-list text and the borrower.
    struct Loan
    {
        QString student;
        QString firstName;
        QString lastName;
        QString studentID;
    };

    bool isSessionActive() const { return sessionActive; }
    void setSessionActive(bool active) { sessionActive = active; }

    // A new meeting forgets the loans of the last one, unless a resume has
    // just restored them: they are then kept, once.
    void reset();
    // Puts the loans of a resumed session (remote ID to student ID) back in
    // force; keep protects them from the next reset.
    void restore(bool keep, const QMap<QString, QString> &resumedLoans);
    // Lends the remote for this meeting, replacing an earlier loan of it.
    void lend(const QString &remoteID, const Loan &loan);

    // The borrower's student ID of a remote on loan, loans made in the
    // dialog before restored ones; false and empty when it is not lent.
    bool loanedStudent(const QString &remoteID, QString *studentID) const;
    QString loanedTo(const QString &remoteID) const;

    const QMap<QString, Loan> &loans() const { return lent; }

private:
    bool sessionActive = false;
    bool keepOnReset = false;
    QMap<QString, Loan> lent;
    QMap<QString, QString> resumed;
};
