/*
 * Checks that LMSRosterSource::rosterStudents() reads the roster file belonging to the numeric
 * type it is given. Each data row names a file and its text, which the test writes into a new
 * course folder before it asks the source for the students. They come back joined as
 * first|last|ID, so one list comparison covers their number, order and fields.
 */
#include "app/adapters.h"
#include "core/clsglobalsettingsxml.h"
#include "support/workingfolder.h"

#include <QtTest>

// The duplicate-remote warning's roster: the course's roster file of its LMS
// type, read through LMSManagement.
class TestRosterSource : public QObject
{
    Q_OBJECT

private slots:
    void rosterOfEachType_data()
    {
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("students");
        QTest::newRow("general") << 1u << "roster.txt" << QByteArray("! c\nDoe, Jane, JD01\n")
                                 << QStringList{"Jane|Doe|JD01"};
        // The ID comes from the SIS Login ID column: JD01, not 11 or u1. The "Points Possible"
        // line gives no student, and the quoted "Doe, Jane" is split at its comma into last and
        // first name.
        QTest::newRow("Canvas") << 4u << "roster_canvas.csv"
                                << QByteArray("Student,ID,SIS User ID,SIS Login ID,Section \n"
                                              " \tPoints Possible,\"\",\"\"\n"
                                              "\"Doe, Jane\",11,u1,JD01,\"A, B\"\n\"Roe, Ann\",12,u2,AR,S\n")
                                << QStringList{"Jane|Doe|JD01", "Ann|Roe|AR"};
        // An empty file name writes nothing: the course folder exists but holds no roster, and the
        // list must be empty.
        QTest::newRow("no roster file") << 4u << "" << QByteArray() << QStringList{};
    }
    void rosterOfEachType()
    {
        QFETCH(unsigned, type);
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, students);
        WorkingFolder folder;
        clsGlobalSettingsXml::resetFirstRead();
        const QString course = folder.filePath(QStringLiteral("Course"));
        QVERIFY(QDir().mkpath(course));
        if (!file.isEmpty())
            writeFile(course + QLatin1Char('/') + file, text);
        LMSRosterSource source;
        QStringList got;
        for (const RosterStudent &s : source.rosterStudents(course, type))
            got << s.firstName + QLatin1Char('|') + s.lastName + QLatin1Char('|') + s.studentId;
        QCOMPARE(got, students);
    }
};

QTEST_GUILESS_MAIN(TestRosterSource)
#include "tst_rostersource.moc"
