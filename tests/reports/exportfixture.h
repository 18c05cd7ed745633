#pragma once

// A course for the export tests: a general roster with LMS user and SIS IDs,
// registrations, a loan, an unregistered remote and four sessions of 10, 5,
// 2 and 3 points possible, loaded by a real course gradebook.

#include "../gradebook/coursefixture.h"

#include <QLocale>

// Sessions are listed newest first, so Week 1 is session 0 (2/5/24),
// =SUM(A1) 1 (1/29/24), Week 3 2 (1/22/24) and Week 4 3 (1/15/24).
// Who scores what (a correct "A" earns 1 performance point, any answer the
// session's participation points):
//   Week 1 (10): Zed 1A2B3C4D A 10, Smith 22222222 B 9, #33333333 A 10
//   =SUM(A1) (5): Zed B 4, Cole by loaned 77777777 A 5
//   Week 3 (2): #33333333 A 2
//   Week 4 (3): Zed A 3, Smith B 2
class ExportCourse : public CourseFixture
{
public:
    ExportCourse()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        writeFile(course + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nZed, Ann, ZA01, 9001, SIS01\r\n"
                  "Smith, \"Jr\", SJ02, 9002, SIS02\r\nCole, Cy, CC03\r\n");
        writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"),
                  "\"#1A2B3C4D\",\"ZA01\"\n\"#22222222\",\"sj02\"\n");
        writeSessionFile(course, QStringLiteral("L2402051000.xml"),
                         meetingXml(QStringLiteral("Week 1"),
                                    {{"1A2B3C4D", "A"}, {"22222222", "B"}, {"33333333", "A"}}, 9));
        writeSessionFile(
            course, QStringLiteral("L2401291000.xml"),
            meetingXml(QStringLiteral("=SUM(A1)"), {{"1A2B3C4D", "B"}, {"77777777", "A", "CC03"}}, 4));
        writeSessionFile(course, QStringLiteral("L2401221000.xml"),
                         meetingXml(QStringLiteral("Week 3"), {{"33333333", "A"}}, 1));
        writeSessionFile(course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 4"), {{"1A2B3C4D", "A"}, {"22222222", "B"}}, 2));
    }
    ~ExportCourse() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The gradebook with the course loaded as the General roster source; the
    // tests then switch the CMS setting to the layout they check.
    std::unique_ptr<CourseGradebook> loadedGradebook()
    {
        auto gradebook = makeGradebook();
        if (!gradebook->load())
            return nullptr;
        return gradebook;
    }
};
