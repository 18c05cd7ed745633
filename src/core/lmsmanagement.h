#pragma once

#include "core/lmsentry.h"

#include <QList>
#include <QString>

#include <memory>

class IRoster;

// LMS type numbers and their short codes: 1 "General", 2 "BB", 3 "D2L",
// 4 "CANVAS", 5 "MOODLE", 6 "SAKAI"; 7 to 9 have the empty code.
//
// Also the course's one live roster (made by factory, read by roll call) and
// the roster list that loans, registrations and the warnings share. GUI
// thread only.
class LMSManagement
{
public:
    ~LMSManagement();
    LMSManagement(const LMSManagement &) = delete;
    LMSManagement &operator=(const LMSManagement &) = delete;

    // Makes the live roster of a type and parses the course's roster file;
    // null, making nothing, while another one lives.
    static LMSManagement *factory(unsigned type, const QString &coursePath);
    // The live roster, or null.
    static LMSManagement *getInstance();
    // The parsed roster in file order, student IDs in lower case.
    const QList<LMSEntry> &getStudentList() const { return entries; }
    unsigned getType() const { return type; }

    // Refills the shared list from the course's roster file of that type;
    // student IDs keep their case here.
    static void updateLoanClickerStudentList(const QString &coursePath, unsigned type);
    static const QList<LMSEntry> &getLoanClickerStudentList();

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

private:
    explicit LMSManagement(unsigned type);
    // Each line of the roster file split into cells by the type's parser;
    // lines of fewer than three cells are left out.
    static QList<QStringList> readRows(unsigned type, const QString &coursePath);

    unsigned type;
    QList<LMSEntry> entries;

    static LMSManagement *instance;
    static QList<LMSEntry> loanClickerStudentList;
};
