/*
 * Writes small roster files into a fresh temporary folder, runs the LMSManagement functions on
 * them and compares the results as flat text rows. Two pieces of program-wide state run through
 * the tests: the one live roster that factory hands out, and the shared loan list that
 * updateLoanClickerStudentList refills. Because a live roster blocks the next factory call, setup
 * and cleanup around every data row have to leave none behind. The data functions hold the rules
 * for each LMS type, and the test functions beside them are short drivers.
 */
#include "core/clsglobalsettingsxml.h"
#include "core/iroster.h"
#include "core/lmsmanagement.h"
#include "support/logcapture.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QtTest>

#include <algorithm>

// The LMS type tables, the course's live roster and the shared roster list,
// read from real roster files of every type in a temporary course folder.
class TestLmsManagement : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // the files of the row before it.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
    }
    void cleanup()
    {
        // A failed check leaves its test function at once, so a roster may still be alive here.
        // Left in place, it would make factory return null in the next test. When there is none,
        // getInstance gives null and the delete does nothing.
        delete LMSManagement::getInstance();
        folder.reset();
        clsGlobalSettingsXml::resetFirstRead();
    }

    // Types 0, 7, 8 and 10 expect three empty strings, so a number without an entry, even one past
    // the known types, has to be answered and not rejected.
    void typeTables_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("0") << 0u << ""
                           << ""
                           << "";
        QTest::newRow("1") << 1u << "General"
                           << "General"
                           << "roster.txt";
        QTest::newRow("2") << 2u << "BB"
                           << "Blackboard"
                           << "gb_export.csv";
        QTest::newRow("3") << 3u << "D2L"
                           << "Brightspace by D2L"
                           << "gradesexport.csv";
        QTest::newRow("4") << 4u << "CANVAS"
                           << "Canvas"
                           << "roster_canvas.csv";
        QTest::newRow("5") << 5u << "MOODLE"
                           << "Moodle"
                           << "MoodleRoster.txt";
        QTest::newRow("6") << 6u << "SAKAI"
                           << "Sakai"
                           << "sakaigradebook.csv";
        QTest::newRow("7") << 7u << ""
                           << ""
                           << "";
        QTest::newRow("8") << 8u << ""
                           << ""
                           << "";
        QTest::newRow("10") << 10u << ""
                            << ""
                            << "";
    }
    void typeTables()
    {
        QFETCH(unsigned, type);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(LMSManagement::convertToQString(type), code);
        QCOMPARE(LMSManagement::convertToLongQString(type), name);
        QCOMPARE(LMSManagement::getFileName(type), file);
    }

    // The way back from code to type. The match is exact, so "moodle" misses "MOODLE" and ends at
    // 3, the same fallback that "Angel" gets.
    void computeType_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<unsigned>("type");
        QTest::newRow("MOODLE") << "MOODLE" << 5u;
        QTest::newRow("moodle: case counts, unknown is D2L") << "moodle" << 3u;
        // The code of type 0 is empty too, yet the answer is 7, so types 0 and 8 do not survive a
        // round trip through their code.
        QTest::newRow("empty: the first empty slot") << "" << 7u;
        QTest::newRow("General") << "General" << 1u;
        QTest::newRow("SAKAI") << "SAKAI" << 6u;
        QTest::newRow("unknown") << "Angel" << 3u;
    }
    void computeType()
    {
        QFETCH(QString, code);
        QFETCH(unsigned, type);
        QCOMPARE(LMSManagement::computeType(code), type);
    }

    // parseLine splits at commas and leaves the blanks in place: "Doe, Jane, JD01" gives " Jane"
    // with its leading space. The trimmed names expected in rosterFiles therefore come from a
    // later step.
    void generalLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("entry") << "Doe, Jane, JD01" << QStringList{"Doe", " Jane", " JD01"};
        QTest::newRow("comment") << "! Lastname, Firstname, StudentID" << QStringList{};
        QTest::newRow("empty cells kept") << "a,,b," << QStringList{"a", "", "b", ""};
        // A comment needs the bang as the very first character; one space before it turns the line
        // into data.
        QTest::newRow("bang later on") << " !x,y" << QStringList{" !x", "y"};
    }
    void generalLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        RosterGeneral parser;
        QCOMPARE(parser.parseLine(line), cells);
    }

    // Each type's roster file through factory (live) and the shared list
    // (loans: first|last|id|LMS user|SIS).
    void rosterFiles_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<bool>("fillSisId");
        QTest::addColumn<QByteArray>("file");
        // Live rows show first name, last name and ID, with the ID in lower case. The loans column
        // keeps the ID as the file spells it, so JD01 appears as jd01 in one list and JD01 in the
        // other.
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("loans");

        QTest::newRow("general") << 1u << false << QByteArray("Doe,Jane,JD01") << QStringList{"Jane|Doe|jd01"}
                                 << QStringList{"Jane|Doe|JD01||"};
        // Three line endings are mixed, and a lone CR also ends a line: "Only, two" stops there
        // and is dropped for having two cells, while Smith starts a new entry. The fourth cell,
        // u77, shows up as LMS user in the loan list. The BOM stands in its own literal because
        // the D of Doe is a hex digit and would be read as part of the escape.
        QTest::newRow("general: comments, blank lines, CR LF, LF, CR, BOM")
            << 1u << false
            << QByteArray("\xef\xbb\xbf"
                          "Doe, Jane, JD01\r\n! template\r\n\n\r\nOnly, two\rSmith,John,JS,u77\n\n")
            << QStringList{"Jane|Doe|jd01", "John|Smith|js"}
            << QStringList{"Jane|Doe|JD01||", "John|Smith|JS|u77|"};
        QTest::newRow("general: UTF-8") << 1u << false << QByteArray("M\xc3\xbcller, J\xc3\xb6rg, MJ\n")
                                        << QStringList{QString::fromUtf8("J\xc3\xb6rg|M\xc3\xbcller|mj")}
                                        << QStringList{QString::fromUtf8("J\xc3\xb6rg|M\xc3\xbcller|MJ||")};
        // The fifth cell becomes the SIS ID. Ann's line stops after three cells and still counts,
        // with both loan fields empty.
        QTest::newRow("general: SIS ID with fillSISID")
            << 1u << true << QByteArray("Doe, Jane, JD01, u1, S-9\nRoe, Ann, AR\n")
            << QStringList{"Jane|Doe|jd01", "Ann|Roe|ar"}
            << QStringList{"Jane|Doe|JD01|u1|S-9", "Ann|Roe|AR||"};
        QTest::newRow("general: empty file") << 1u << false << QByteArray() << QStringList{} << QStringList{};

        // Unlike the general roster, short rows stay: "Roe" alone becomes a last name with no
        // first name. Without a Username title the ID is empty, but the students are still listed.
        QTest::newRow("Blackboard: blank lines, header without Username")
            << 2u << false
            << QByteArray("\r\n  \r\nLast Name,First Name,Email\r\nDoe,Jane,jd@x.org\r\nRoe\r\n")
            << QStringList{"Jane|Doe|", "|Roe|"} << QStringList{"Jane|Doe|||", "|Roe|||"};
        // The row of bare commas must not be taken for the header. The comma in "O'Neil, Jr." lies
        // inside quotes and so belongs to the last name.
        QTest::newRow("Blackboard: quoted export, BOM, blank row before the header")
            << 2u << false
            << QByteArray("\xef\xbb\xbf,,,\n\"Last Name\",\"First Name\",\"Username\",\"Total\"\n"
                          "\"Doe\",\"Jane\",\"JD01\",\"90\"\n\"O'Neil, Jr.\",\"Pat\",\"PO\",\"\"\n")
            << QStringList{"Jane|Doe|jd01", "Pat|O'Neil, Jr.|po"}
            << QStringList{"Jane|Doe|JD01||", "Pat|O'Neil, Jr.|PO||"};
        QTest::newRow("Blackboard: as the Blackboard client writes it")
            << 2u << false << QByteArray("Last Name, First Name, Username\nDoe, Jane, jd01\n")
            << QStringList{"Jane|Doe|jd01"} << QStringList{"Jane|Doe|jd01||"};

        // The username comes first here and becomes the student ID, while Identifier goes to the
        // LMS user field. The last line has no line end and must still be read.
        QTest::newRow("D2L: cell order")
            << 3u << false
            << QByteArray(
                   "Username,Last Name,First Name,Identifier,End-of-Line Indicator\njd01,Doe,Jane,555,#\n"
                   "ar02,Roe,Ann,556,#")
            << QStringList{"Jane|Doe|jd01", "Ann|Roe|ar02"}
            << QStringList{"Jane|Doe|jd01|555|", "Ann|Roe|ar02|556|"};

        // Shared by the next two rows, which differ in the SIS field alone. The Points Possible
        // row is no student and must vanish. "Doe, Jane" is one quoted cell that is split into
        // last and first name; "Solo" has no comma and becomes a last name. SIS Login ID supplies
        // the student ID and ID the LMS user.
        const QByteArray canvas("\xef\xbb\xbf"
                                "Student,ID,SIS User ID,SIS Login ID,Section \n"
                                " \tPoints Possible,\"\",\"\",\"\",\"\",\"\" \n"
                                "\"Doe, Jane\",101,sis-1,JDoe,\"A, B\"\n"
                                "\"Roe, Ann\",102,sis-2,aroe,My Course\n"
                                "Solo,103,sis-3,solo,My Course\n");
        QTest::newRow("Canvas: fillSISID off")
            << 4u << false << canvas << QStringList{"Jane|Doe|jdoe", "Ann|Roe|aroe", "|Solo|solo"}
            << QStringList{"Jane|Doe|JDoe|101|", "Ann|Roe|aroe|102|", "|Solo|solo|103|"};
        QTest::newRow("Canvas: fillSISID on")
            << 4u << true << canvas << QStringList{"Jane|Doe|jdoe", "Ann|Roe|aroe", "|Solo|solo"}
            << QStringList{"Jane|Doe|JDoe|101|sis-1", "Ann|Roe|aroe|102|sis-2", "|Solo|solo|103|sis-3"};
        // With its login title not recognised in lower case, the student is kept with an empty ID,
        // not dropped.
        QTest::newRow("Canvas: blank row first, 'student' accepted, 'sis login id' not")
            << 4u << false
            << QByteArray(",,,\r\nstudent,sis login id,SIS User ID\r\n\"Doe, Jane\",jdoe,s1\r\n")
            << QStringList{"Jane|Doe|"} << QStringList{"Jane|Doe|||"};
        QTest::newRow("Canvas: no title at all")
            << 4u << false << QByteArray("Name,Login\nDoe,jd\n") << QStringList{} << QStringList{};

        // The e-mail address serves as student ID, so it is lower-cased in the live list like
        // other IDs. Internal ID becomes the LMS user.
        QTest::newRow("Moodle: quoted titles, Surname")
            << 5u << false
            << QByteArray("\"First name\"\t\"Surname\"\t\"Email address\"\t\"Internal "
                          "ID\"\nJane\tDoe\tJD@x.org\t7\n")
            << QStringList{"Jane|Doe|jd@x.org"} << QStringList{"Jane|Doe|JD@x.org|7|"};
        // Titles and cells carry blanks around the tabs, which have to be trimmed before titles
        // are matched. Lastname is accepted as well as Surname.
        QTest::newRow("Moodle: as the Moodle client writes it, Lastname")
            << 5u << false
            << QByteArray(
                   "First name \t Lastname \t Email address \t Internal ID\nJane\t Doe\t jd@x.org\t7\n")
            << QStringList{"Jane|Doe|jd@x.org"} << QStringList{"Jane|Doe|jd@x.org|7|"};
        // Without tabs the header line is one single cell, so no title in it can match.
        QTest::newRow("Moodle: comma-separated gives no rows")
            << 5u << false
            << QByteArray("First name,Surname,Email address,Internal ID\nJane,Doe,jd@x.org,7\n")
            << QStringList{} << QStringList{};

        // The name cell is split at its inner comma after the outer quotes are gone. In the second
        // student the quote after the O is part of the name, so it must not end the cell.
        QTest::newRow("Sakai: quoted name and id, blank row first")
            << 6u << false
            << QByteArray(",,\nStudent ID,Student Name,Internal ID\njd01,\"Doe,Jane\",\"u123\"\n"
                          "ar02,\"O\"Roe,Ann\",\"u124\"\n")
            << QStringList{"Jane|Doe|jd01", "Ann|O\"Roe|ar02"}
            << QStringList{"Jane|Doe|jd01|u123|", "Ann|O\"Roe|ar02|u124|"};
    }
    void rosterFiles()
    {
        QFETCH(unsigned, type);
        QFETCH(bool, fillSisId);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, live);
        QFETCH(QStringList, loans);
        // The settings must be on disk, and the first-read state reset, before factory runs;
        // otherwise settings read earlier could still apply and the SIS column would stay empty.
        if (fillSisId) {
            WorkingFolder::writeGlobalConfig("<CanvasID>\n<fillSISID>true</fillSISID>\n</CanvasID>\n");
            clsGlobalSettingsXml::resetFirstRead();
        }
        const QString course = folder->filePath("Classes/Course");
        writeFile(course + '/' + LMSManagement::getFileName(type), file);

        LMSManagement *roster = LMSManagement::factory(type, course);
        QVERIFY(roster);
        QCOMPARE(LMSManagement::getInstance(), roster);
        QCOMPARE(rows(roster->getStudentList(), false), live);

        // The shared list is filled from folder and type while the live roster still exists, so
        // this call must not depend on the single instance being free.
        LMSManagement::updateLoanClickerStudentList(course, type);
        QCOMPARE(rows(LMSManagement::getLoanClickerStudentList(), true), loans);
    }

    void oneInstanceAtATime()
    {
        const QString course = folder->filePath("Course");
        writeFile(course + "/roster.txt", "Doe, Jane, JD01\n");
        LMSManagement *first = LMSManagement::factory(1, course);
        QVERIFY(first);
        // The Canvas file does not exist here, but that is not why null comes back:
        // missingOrUnreadableFiles gets a roster for type 4 without a file. The living first
        // roster is the reason, and it must come through unchanged.
        QCOMPARE(LMSManagement::factory(4, course), nullptr);
        QCOMPARE(LMSManagement::getInstance(), first);
        QCOMPARE(first->getType(), 1u);
        QCOMPARE(first->getStudentList().size(), 1);

        // The caller owns the roster, and deleting it is what frees the slot for the next factory
        // call.
        delete first;
        QCOMPARE(LMSManagement::getInstance(), nullptr);
        LMSManagement *second = LMSManagement::factory(1, course);
        QVERIFY(second);
        // Compared with getInstance and not with the first pointer, since the allocator may hand
        // out the same address again.
        QCOMPARE(LMSManagement::getInstance(), second);
        QCOMPARE(second->getStudentList().size(), 1);
    }

    void missingOrUnreadableFiles_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<bool>("missing");
        QTest::newRow("no roster.txt") << 1u << true;
        QTest::newRow("no Canvas file") << 4u << true;
        // Angel has no file of its own: the path is the folder itself.
        QTest::newRow("Angel") << 7u << false;
        QTest::newRow("unknown type") << 9u << false;
    }
    void missingOrUnreadableFiles()
    {
        QFETCH(unsigned, type);
        QFETCH(bool, missing);
        const QString course = folder->filePath("Course");
        // The folder has to exist, because for a type without a file name the path ends at the
        // folder, and "missing" is expected to be false.
        QDir().mkpath(course);
        QCOMPARE(LMSManagement::isRosterFileMissing(type, course), missing);
        LMSManagement *roster = LMSManagement::factory(type, course);
        QVERIFY(roster);
        QVERIFY(roster->getStudentList().isEmpty());
        // One entry from another folder goes in first, so that the empty list at the end proves a
        // replacement and not a list that was never filled.
        writeFile(folder->filePath("Other/roster.txt"), "Doe, Jane, JD01\n");
        LMSManagement::updateLoanClickerStudentList(folder->filePath("Other"), 1);
        QCOMPARE(LMSManagement::getLoanClickerStudentList().size(), 1);
        // A refill replaces the list, also by nothing.
        LMSManagement::updateLoanClickerStudentList(course, type);
        QVERIFY(LMSManagement::getLoanClickerStudentList().isEmpty());
    }

    void wizardFile()
    {
        // Has to be checked before the file is written, as it shows that a fresh start has no
        // wizard file.
        QVERIFY(!LMSManagement::isWizardFilePresent());
        writeFile(QStringLiteral("Resources/LMS_Wizard.xml"), "<LMS/>");
        QVERIFY(LMSManagement::isWizardFilePresent());
    }

    void sorting()
    {
        QList<LMSEntry> entries{
            {"bob", "Evans", "1"}, {"Zoe", "doe", "2"}, {"amy", "Doe", "3"}, {"Carl", "evans", "4"}};
        // Last name decides first, then first name, both ignoring case: amy Doe (3) comes before
        // Zoe doe (2), then bob Evans (1) before Carl evans (4). A comparison that respected case
        // would put Evans ahead of doe.
        std::stable_sort(entries.begin(), entries.end(), LMSEntry::lessThanCaseInsensitive);
        QCOMPARE(ids(entries), QStringList({"3", "2", "1", "4"}));
        // By first name, upper case before lower case.
        std::stable_sort(entries.begin(), entries.end());
        // By character code C is 67, Z 90, a 97 and b 98, which gives Carl, Zoe, amy, bob.
        QCOMPARE(ids(entries), QStringList({"4", "2", "3", "1"}));
    }

    void deleteStudent_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("studentId");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("deleted");
        // The whole file after the call, byte for byte. A deletion rewrites it with CR LF endings
        // and without blank lines; when nothing is deleted, the old endings must remain.
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("by ID, the other student stays")
            << 1u << QByteArray("Smith,John,JS1\nSmith,John,JS2\n") << "JS1"
            << "Smith"
            << "John" << true << QByteArray("Smith,John,JS2\r\n");
        // "jd01" removes both JD01 lines, one ended by CR LF and one by LF. The blank line goes
        // too, and the lone CR after Roe becomes CR LF.
        QTest::newRow("ID ignoring case, both copies, comments kept, CR LF")
            << 1u
            << QByteArray(
                   "! Lastname, Firstname, StudentID\nDoe, Jane, JD01\r\n\r\nRoe,Ann,AR\rDoe, Jane, JD01\n")
            << "jd01"
            << ""
            << "" << true << QByteArray("! Lastname, Firstname, StudentID\r\nRoe,Ann,AR\r\n");
        // An empty ID must match nobody, since two students may share a name and the wrong one
        // could be lost.
        QTest::newRow("no ID: names alone delete nothing")
            << 1u << QByteArray("Doe,Jane,JD01\nDoe,Jane,JD02\n") << ""
            << "Doe"
            << "Jane" << false << QByteArray("Doe,Jane,JD01\nDoe,Jane,JD02\n");
        QTest::newRow("unknown ID, bytes unchanged") << 1u << QByteArray("Doe,Jane,JD01\r\n! c\r\n") << "XX"
                                                     << ""
                                                     << "" << false << QByteArray("Doe,Jane,JD01\r\n! c\r\n");
        // A matching name is no fallback when the ID is not found.
        QTest::newRow("names do not count beside an ID") << 1u << QByteArray("Doe,Jane,JD01\n") << "JD09"
                                                         << "Doe"
                                                         << "Jane" << false << QByteArray("Doe,Jane,JD01\n");
        QTest::newRow("UTF-8 kept") << 1u << QByteArray("M\xc3\xbcller,J\xc3\xb6rg,MJ\nDoe,Jane,JD01\n")
                                    << "JD01"
                                    << ""
                                    << "" << true << QByteArray("M\xc3\xbcller,J\xc3\xb6rg,MJ\r\n");
        // JD01 is in this file, yet the call must return false and leave it alone.
        QTest::newRow("Canvas: not a general roster")
            << 4u << QByteArray("Student,ID,SIS User ID,SIS Login ID\n\"Doe, Jane\",1,s1,JD01\n") << "JD01"
            << "Doe"
            << "Jane" << false
            << QByteArray("Student,ID,SIS User ID,SIS Login ID\n\"Doe, Jane\",1,s1,JD01\n");
    }
    void deleteStudent()
    {
        QFETCH(unsigned, type);
        QFETCH(QByteArray, file);
        QFETCH(QString, studentId);
        QFETCH(QString, lastName);
        QFETCH(QString, firstName);
        QFETCH(bool, deleted);
        QFETCH(QByteArray, after);
        const QString course = folder->filePath("Course");
        const QString path = course + '/' + LMSManagement::getFileName(type);
        writeFile(path, file);
        QCOMPARE(LMSManagement::deleteStudentFromRoster(course, studentId, lastName, firstName, type),
                 deleted);
        QCOMPARE(readFile(path), after);
    }

    void deleteInReadOnlyFolder()
    {
        const QString course = folder->filePath("Course");
        const QByteArray file("Doe,Jane,JD01\nRoe,Ann,AR\n");
        writeFile(course + "/roster.txt", file);
        {
            ReadOnlyFolder readOnly(course, {folder->filePath(QString())});
            QVERIFY(!LMSManagement::deleteStudentFromRoster(course, "JD01", "Doe", "Jane", 1));
        }
        // The failed deletion must leave both students in place, with no half-written file.
        QCOMPARE(readFile(course + "/roster.txt"), file);
    }

    void logsHoldNoRosterText()
    {
        const QString course = folder->filePath("Course");
        writeFile(course + "/roster_canvas.csv",
                  "Student,ID,SIS User ID,SIS Login ID,Section\n\"Doe, Jane\",4711,sis-1,JD01,S\n");
        writeFile(course + "/roster.txt", "Roe,Ann,AR77\nDoe,Jane,JD01\n");
        // Capturing starts after the files are written and before the first call under test, so
        // reading, refilling and deleting are all covered.
        LogCapture log;
        // Deleted at once, as the log messages are what counts here and not the roster.
        delete LMSManagement::factory(4, course);
        LMSManagement::updateLoanClickerStudentList(course, 4);
        QVERIFY(LMSManagement::deleteStudentFromRoster(course, "AR77", "", "", 1));
        QCOMPARE(LMSManagement::getLoanClickerStudentList().size(), 1);
        // Shows that messages were really captured; with an empty log the zero counts below would
        // pass without proving anything.
        QVERIFY(log.count({"roster of", "1 students"}) > 0);
        // jd01 is listed beside JD01 because the live roster holds the ID in lower case.
        for (const QString &fragment : {"Doe", "Jane", "JD01", "jd01", "sis-1", "4711", "Roe", "AR77"})
            QCOMPARE(log.count({fragment}), 0);
    }

private:
    // Flattens entries so that a mismatch is readable in the test output. Empty fields keep their
    // bars, as in "Jane|Doe|JD01||", so a value in the wrong field cannot go unnoticed. The loan
    // fields are left out for the live list.
    static QStringList rows(const QList<LMSEntry> &entries, bool withLoanFields)
    {
        QStringList out;
        for (const LMSEntry &e : entries) {
            QString row = e.firstName + '|' + e.lastName + '|' + e.studentId;
            if (withLoanFields)
                row += '|' + e.lmsUserId + '|' + e.sisId;
            out << row;
        }
        return out;
    }
    // Keeps the order of the entries, which is the very thing the sorting test compares.
    static QStringList ids(const QList<LMSEntry> &entries)
    {
        QStringList out;
        for (const LMSEntry &e : entries)
            out << e.studentId;
        return out;
    }

    // Holds a folder from init to cleanup and is null outside them, so helpers must not use it
    // elsewhere.
    std::unique_ptr<WorkingFolder> folder;
};

// Runs without a GUI application object. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLmsManagement)
#include "tst_lmsmanagement.moc"
