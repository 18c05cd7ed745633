#pragma once

#include "core/lmsentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IRoster;

// The LMS types' short codes, display names and roster file names, from
// lmsTypeNames (core/lmstype.h) for the listed types; the other numbers up
// to 9 (Angel, a parser without a file, among them) have empty texts.
//
// Also the course's one live roster (made by factory, read by roll call) and
// the roster list that loans, registrations and the warnings share. Roster
// files are read whole as UTF-8, lines ending in CR LF, LF or CR. GUI thread
// only.
class LMSManagement
{
public:
    ~LMSManagement();
    LMSManagement(const LMSManagement &) = delete;
    LMSManagement &operator=(const LMSManagement &) = delete;

    // The LMS set-up file, relative to the working folder.
    static constexpr const char *lmsWizardFilePath = "./Resources/LMS_Wizard.xml";
    static constexpr const char *rosterNotFoundHint =
        "Your course roster will not appear in the gradebook until you sync it from your LMS or get the "
        "correct file in your course folder.";

    // Makes the live roster of a type and parses the course's roster file;
    // null, making nothing, while another one lives.
    static LMSManagement *factory(unsigned type, const QString &coursePath);
    // The live roster, or null.
    static LMSManagement *getInstance();
    // The parsed roster in file order, student IDs in lower case.
    const QList<LMSEntry> &getStudentList() const { return entries; }
    unsigned getType() const { return type; }

    // Refills the shared list from the course's roster file of that type;
    // student IDs keep their case here, and the fourth and fifth cells are
    // the LMS user ID and (with the fillSISID setting) the SIS ID.
    static void updateLoanClickerStudentList(const QString &coursePath, unsigned type);
    static const QList<LMSEntry> &getLoanClickerStudentList();

    // Takes a student's line, and every copy of it, out of a general
    // "roster.txt": the last line whose student ID equals studentId, trimmed,
    // ignoring case; the names are not compared. False, leaving the file as
    // it was, for another type, an empty ID, no such line or a failed write.
    static bool deleteStudentFromRoster(const QString &coursePath, const QString &studentId,
                                        const QString &lastName, const QString &firstName, unsigned type);

    // 1 + index of the first table entry equal to code (case-sensitive); 3 when
    // no entry matches. The empty code gives 7.
    static unsigned computeType(const QString &code);
    // The code of a type 1 to 9; the empty text otherwise.
    static QString convertToQString(const unsigned int &type);
    // The display name of a type 1 to 9; the empty text otherwise.
    static QString convertToLongQString(const unsigned int &type);

    // The roster file name of a type in the course folder: "roster.txt" for
    // General, the LMS's export file otherwise; empty for 7 and above.
    static QString getFileName(unsigned type);
    // True when the course folder lacks the roster file of that type. A type
    // without a file names the folder itself, which is not missing.
    static bool isRosterFileMissing(unsigned type, const QString &coursePath);
    static bool isWizardFilePresent();

    // The line parser of a type, as the roster reader makes it (General for
    // a type without a parser of its own).
    static std::unique_ptr<IRoster> makeRosterParser(unsigned type);
    // A roster text's lines as the reader cuts them: CR LF, CR or LF end a
    // line, empty lines left out.
    static QStringList splitRosterLines(const QString &text);

private:
    explicit LMSManagement(unsigned type);
    void parseFile(const QString &coursePath);
    // The roster file's non-empty lines; none when it is missing or
    // unreadable.
    static QStringList readLines(unsigned type, const QString &coursePath);

    unsigned type;
    std::unique_ptr<IRoster> roster;
    QList<LMSEntry> entries;

    static LMSManagement *instance;
    static bool instanceAvailable;
    static QList<LMSEntry> loanClickerStudentList;
};
