#pragma once

#include "core/lmsentry.h"

#include <QList>
#include <QString>

// The course's roster as rows, parsed from its roster file of one type.
class IRosterStudentList
{
public:
    virtual ~IRosterStudentList();
    virtual void updateLoanClickerStudentList(const QString &coursePath, unsigned type) = 0;
    virtual QList<LMSEntry> getLoanClickerStudentList() const = 0;
};

// The shared roster list of LMSManagement, read by the parser of the type.
class LMSRosterStudentList : public IRosterStudentList
{
public:
    void updateLoanClickerStudentList(const QString &coursePath, unsigned type) override;
    QList<LMSEntry> getLoanClickerStudentList() const override;
};
