/*
 * Keeps no rows itself: both calls go to LMSManagement's shared list, so a read returns what the
 * last update loaded there.
 */
#include "remotes/sync/irosterstudentlist.h"

#include "core/lmsmanagement.h"

IRosterStudentList::~IRosterStudentList() = default;

void LMSRosterStudentList::updateLoanClickerStudentList(const QString &coursePath, unsigned type)
{
    LMSManagement::updateLoanClickerStudentList(coursePath, type);
}

QList<LMSEntry> LMSRosterStudentList::getLoanClickerStudentList() const
{
    return LMSManagement::getLoanClickerStudentList();
}
