/*
 * Tells which student has a remote on loan from two maps: lend fills one, restore replaces the
 * other whole, and lookups try the lent one first. A restore with keep set makes the next reset
 * leave both maps alone.
 */
#include "sessions/sessionloans.h"

void SessionLoans::reset()
{
    if (!keepOnReset) {
        lent.clear();
        resumed.clear();
    }
    // The protection lasts for one reset; the following one empties both maps.
    keepOnReset = false;
}

void SessionLoans::restore(bool keep, const QMap<QString, QString> &resumedLoans)
{
    keepOnReset = keep;
    resumed = resumedLoans;
}

void SessionLoans::lend(const QString &remoteID, const Loan &loan)
{
    lent.insert(remoteID, loan);
}

bool SessionLoans::loanedStudent(const QString &remoteID, QString *studentID) const
{
    QString found;
    bool lentOut = false;
    const auto loan = lent.constFind(remoteID);
    if (loan != lent.constEnd()) {
        found = loan->studentID;
        lentOut = true;
    } else {
        const auto back = resumed.constFind(remoteID);
        if (back != resumed.constEnd()) {
            found = back.value();
            lentOut = true;
        }
    }
    if (studentID)
        *studentID = found;
    return lentOut;
}

QString SessionLoans::loanedTo(const QString &remoteID) const
{
    QString studentID;
    loanedStudent(remoteID, &studentID);
    return studentID;
}
