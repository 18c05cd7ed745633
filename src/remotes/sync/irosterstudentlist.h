#pragma once

#include "core/lmsentry.h"

#include <QList>
#include <QString>

// The course's roster as rows, parsed from its roster file of one type. The
// LMS roster parsers implement it; GeneralRosterStudentList reads the general
// "roster.txt".
class IRosterStudentList
{
public:
    virtual ~IRosterStudentList();
    virtual void updateLoanClickerStudentList(const QString &coursePath, unsigned type) = 0;
    virtual QList<LMSEntry> getLoanClickerStudentList() const = 0;
};

// "roster.txt": "Lastname, Firstname, StudentID" a line, "!" lines are
// comments. Other types give no rows.
class GeneralRosterStudentList : public IRosterStudentList
{
public:
    void updateLoanClickerStudentList(const QString &coursePath, unsigned type) override;
    QList<LMSEntry> getLoanClickerStudentList() const override { return entries; }

private:
    QList<LMSEntry> entries;
};
