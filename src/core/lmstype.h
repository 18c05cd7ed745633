#pragma once

#include <QString>

// The roster source of a course (the CMS setting), by its stored number.
// Angel rosters are read but Angel has no client.
//
// This enum and lmsTypeNames below are the one list of the types: code that
// needs a type's number, code, name or roster file takes it from here, and
// a switch over the types switches over LMSType with no default, so that a
// type added here is a compiler warning everywhere it is left out.
enum LMSType : unsigned {
    LMSGeneral = 1,
    LMSBlackboard = 2,
    LMSD2L = 3,
    LMSCanvas = 4,
    LMSMoodle = 5,
    LMSSakai = 6,
    LMSAngel = 7,
};

struct LMSTypeName
{
    LMSType type;
    // The stored code: config.csv's "CMS", the set-up's "Type", the seed's
    // "CMS" of "global_config.xml". Read in any case.
    const char *code;
    // What the instructor reads.
    const char *name;
    // The roster file in the course folder; empty for a type without one.
    const char *rosterFile;
    // On the Gradebook page's list of roster sources, with its code, name
    // and file in LMSManagement's tables.
    bool listed;
    // This build talks to the LMS (makeLmsClient makes a client of it).
    bool client;
};

// Every type once, in the order of their numbers.
inline constexpr LMSTypeName lmsTypeNames[] = {
    {LMSGeneral, "General", "General", "roster.txt", true, false},
    {LMSBlackboard, "BB", "Blackboard", "gb_export.csv", true, true},
    {LMSD2L, "D2L", "Brightspace by D2L", "gradesexport.csv", true, true},
    {LMSCanvas, "CANVAS", "Canvas", "roster_canvas.csv", true, true},
    {LMSMoodle, "MOODLE", "Moodle", "MoodleRoster.txt", true, true},
    {LMSSakai, "SAKAI", "Sakai", "sakaigradebook.csv", true, true},
    {LMSAngel, "ANGEL", "Angel", "", false, false},
};

// The entry of a type number; null for a number that is no type.
inline const LMSTypeName *lmsTypeName(unsigned type)
{
    for (const LMSTypeName &entry : lmsTypeNames) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// The roster file of a type in the course folder; empty for a type without
// one.
inline QString lmsRosterFile(LMSType type)
{
    const LMSTypeName *entry = lmsTypeName(type);
    return entry ? QString::fromLatin1(entry->rosterFile) : QString();
}

// The type of a stored code, in any case and with blanks around; 0 for a
// code that is none of the table's.
inline unsigned lmsTypeOfCode(const QString &code)
{
    const QString trimmed = code.trimmed();
    for (const LMSTypeName &entry : lmsTypeNames) {
        if (trimmed.compare(QLatin1String(entry.code), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return 0;
}
