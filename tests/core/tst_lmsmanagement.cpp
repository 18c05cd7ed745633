#include "core/iroster.h"
#include "core/lmsmanagement.h"
#include "support/workingfolder.h"

#include <QtTest>

// The course's live roster and the shared roster list, read from real roster
// files in a temporary course folder.
class TestLmsManagement : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
    }
    void cleanup()
    {
        delete LMSManagement::getInstance();
        folder.reset();
    }

    void generalLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("entry") << "Doe, Jane, JD01" << QStringList{"Doe", " Jane", " JD01"};
        QTest::newRow("comment") << "! Lastname, Firstname, StudentID" << QStringList{};
        QTest::newRow("empty cells kept") << "a,,b," << QStringList{"a", "", "b", ""};
        QTest::newRow("bang later on") << " !x,y" << QStringList{" !x", "y"};
    }
    void generalLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        RosterGeneral parser;
        QCOMPARE(parser.parseLine(line), cells);
    }

    void liveRoster_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("loans");
        QTest::newRow("one entry") << QByteArray("Doe, Jane, JD01\r\n") << QStringList{"Jane|Doe|jd01"}
                                   << QStringList{"Jane|Doe|JD01|"};
        QTest::newRow("comments, short lines, mixed line ends")
            << QByteArray("! template\r\nDoe, Jane, JD01\n\n\r\nOnly, two\rSmith,John,JS,u77\n")
            << QStringList{"Jane|Doe|jd01", "John|Smith|js"}
            << QStringList{"Jane|Doe|JD01|", "John|Smith|JS|u77"};
        QTest::newRow("UTF-8 names") << QByteArray("M\xc3\xbcller, J\xc3\xb6rg, MJ\n")
                                     << QStringList{QString::fromUtf8("J\xc3\xb6rg|M\xc3\xbcller|mj")}
                                     << QStringList{QString::fromUtf8("J\xc3\xb6rg|M\xc3\xbcller|MJ|")};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
    }
    void liveRoster()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, live);
        QFETCH(QStringList, loans);
        const QString course = folder->filePath("Classes/Course");
        writeFile(course + "/roster.txt", file);

        LMSManagement *roster = LMSManagement::factory(1, course);
        QVERIFY(roster);
        QCOMPARE(LMSManagement::getInstance(), roster);
        QCOMPARE(rows(roster->getStudentList(), false), live);

        LMSManagement::updateLoanClickerStudentList(course, 1);
        QCOMPARE(rows(LMSManagement::getLoanClickerStudentList(), true), loans);
        for (const LMSEntry &e : LMSManagement::getLoanClickerStudentList())
            QVERIFY2(e.sisId.isEmpty(), "no SIS ID while the option is off");
    }

    void oneInstanceAtATime()
    {
        const QString course = folder->filePath("Course");
        writeFile(course + "/roster.txt", "Doe, Jane, JD01\n");
        LMSManagement *first = LMSManagement::factory(1, course);
        QVERIFY(first);
        QCOMPARE(LMSManagement::factory(1, course), nullptr);
        QCOMPARE(LMSManagement::getInstance(), first);
        QCOMPARE(first->getStudentList().size(), 1);

        delete first;
        QCOMPARE(LMSManagement::getInstance(), nullptr);
        LMSManagement *second = LMSManagement::factory(1, course);
        QVERIFY(second);
        QCOMPARE(LMSManagement::getInstance(), second);
    }

    void missingOrUnreadableFiles_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::newRow("no roster.txt") << 1u;
        // Angel has no file of its own: the path is the folder itself.
        QTest::newRow("Angel") << 7u;
        QTest::newRow("unknown type") << 9u;
    }
    void missingOrUnreadableFiles()
    {
        QFETCH(unsigned, type);
        const QString course = folder->filePath("Course");
        QDir().mkpath(course);
        LMSManagement *roster = LMSManagement::factory(type, course);
        QVERIFY(roster);
        QVERIFY(roster->getStudentList().isEmpty());
        writeFile(folder->filePath("Other/roster.txt"), "Doe, Jane, JD01\n");
        LMSManagement::updateLoanClickerStudentList(folder->filePath("Other"), 1);
        QCOMPARE(LMSManagement::getLoanClickerStudentList().size(), 1);
        // A refill replaces the list, also by nothing.
        LMSManagement::updateLoanClickerStudentList(course, type);
        QVERIFY(LMSManagement::getLoanClickerStudentList().isEmpty());
    }

    void sisIdOnlyWhenSwitchedOn()
    {
        WorkingFolder::writeGlobalConfig("<CanvasID>\n<fillSISID>true</fillSISID>\n</CanvasID>\n");
        clsGlobalSettingsXml::resetFirstRead();
        const QString course = folder->filePath("Course");
        writeFile(course + "/roster.txt", "Doe, Jane, JD01, u1, S-9\nRoe, Ann, AR\n");
        LMSManagement::updateLoanClickerStudentList(course, 1);
        const QList<LMSEntry> &list = LMSManagement::getLoanClickerStudentList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).sisId, QStringLiteral("S-9"));
        QCOMPARE(list.at(1).sisId, QString());
    }

private:
    static QStringList rows(const QList<LMSEntry> &entries, bool withUser)
    {
        QStringList out;
        for (const LMSEntry &e : entries) {
            QString row = e.firstName + '|' + e.lastName + '|' + e.studentId;
            if (withUser)
                row += '|' + e.lmsUserId;
            out << row;
        }
        return out;
    }

    std::unique_ptr<WorkingFolder> folder;
};

QTEST_GUILESS_MAIN(TestLmsManagement)
#include "tst_lmsmanagement.moc"
