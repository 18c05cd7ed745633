#pragma once

#include <QString>

// LMS type numbers and their short codes: 1 "General", 2 "BB", 3 "D2L",
// 4 "CANVAS", 5 "MOODLE", 6 "SAKAI"; 7 to 9 have the empty code.
class LMSManagement
{
public:
    // 1 + index of the first table entry equal to code (case-sensitive); 3 when
    // no entry matches. The empty code gives 7.
    static unsigned computeType(const QString &code);
    // The code of a type 1 to 9; the empty text otherwise.
    static QString convertToQString(const unsigned int &type);

    // The roster file name of a type in the course folder: "roster.txt" for
    // General, the LMS's export file otherwise; empty for an unknown type.
    static QString getFileName(unsigned type);
    // True when the course folder lacks the roster file of that type.
    static bool isRosterFileMissing(unsigned type, const QString &coursePath);
};
