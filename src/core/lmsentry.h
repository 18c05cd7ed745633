#pragma once

#include <QString>

// One roster row of any roster source: names and the student ID.
class LMSEntry
{
public:
    LMSEntry() = default;
    LMSEntry(QString firstName, QString lastName, QString studentId)
        : firstName(std::move(firstName)), lastName(std::move(lastName)), studentId(std::move(studentId))
    {
    }

    QString firstName;
    QString lastName;
    QString studentId;
    // The LMS's own user ID and the SIS ID, where the roster file has them.
    QString lmsUserId;
    QString sisId;

    // By first name, case-sensitive.
    bool operator<(const LMSEntry &other) const { return firstName < other.firstName; }
    // By last name, then first name, both without regard to case.
    static bool lessThanCaseInsensitive(const LMSEntry &a, const LMSEntry &b)
    {
        const int last = a.lastName.compare(b.lastName, Qt::CaseInsensitive);
        if (last != 0)
            return last < 0;
        return a.firstName.compare(b.firstName, Qt::CaseInsensitive) < 0;
    }
};
