#pragma once

#include <QString>

// The student of a gradebook row, as the dialogs opened from the row read it.
struct StudentRowInfo
{
    QString studentId; // lower case, trimmed
    QString firstName; // lower case, trimmed
    QString lastName;  // lower case, trimmed
    QString otherText;
    QString email;
    QString sisId; // the roster's fourth column
};
