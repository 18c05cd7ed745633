/*
 * Checks two pieces of remote ID handling: the check digit test on a single ID, and the reading of
 * a course's file of removed IDs. The first is a plain function fed with strings. The second
 * writes a file into a temporary course folder, loads it and compares the resulting map, in which
 * each ID is both key and value.
 */
#include "remotes/ballotixid/ballotixremoteidvalidator.h"
#include "remotes/ballotixid/removedclickerid.h"
#include "support/workingfolder.h"

#include <QtTest>

class TestBallotixId : public QObject
{
    Q_OBJECT

private slots:
    void checkSum_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        // 12 ^ 34 ^ 56 = 70, AB ^ CD ^ EF = 89.
        QTest::newRow("valid") << "12345670" << true;
        QTest::newRow("wrong check digit") << "12345671" << false;
        QTest::newRow("lower case") << "abcdef89" << true;
        QTest::newRow("separators skipped") << "12-34-56-70" << true;
        QTest::newRow("three bytes") << "123456" << false;
        // The first four bytes are a valid ID, 12 ^ 34 ^ 56 = 70, so it is the extra byte that
        // must cause the refusal.
        QTest::newRow("five bytes") << "1234567000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void checkSum()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(ballotixRemoteIDValidator::checkSum(id), valid);
    }

    void removedIds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("ids");
        const QByteArray long36 = "0123456789ABCDEF0123456789ABCDEF0123";
        const QString long36Id = QStringLiteral("#") + QString::fromLatin1(long36);
        QTest::newRow("no file") << QByteArray() << QStringList();
        // Both lengths are accepted. The result comes in the map's key order, not the file's, so
        // the long ID starting with #0 is listed first.
        QTest::newRow("8 and 36 digits") << "\"#12345670\"\r\n\"#" + long36 + "\"\r\n"
                                         << QStringList{long36Id, "#12345670"};
        // Skipped in turn: lower case digits, a second field, a leading space, an empty line, 7
        // digits, a missing # and 37 digits. The last line counts although it has no line end.
        QTest::newRow("ignored lines")
            << QByteArray(
                   "\"#abcdef89\"\n\"#12345670\",\"s1\"\n \"#12345670\"\n\n\"#1234567\"\n\"12345670\"\n"
                   "\"#0123456789ABCDEF0123456789ABCDEF01234\"\n\"#ABCDEF89\"")
            << QStringList{"#ABCDEF89"};
        QTest::newRow("repeated once")
            << QByteArray("\"#12345670\"\n\"#12345670\"\n") << QStringList{"#12345670"};
    }
    void removedIds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ids);
        WorkingFolder folder;
        const QString course = folder.filePath(QStringLiteral("Classes/Chem"));
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        // An empty row leaves the file out altogether, so the load has to cope with its absence.
        if (!file.isEmpty())
            writeFile(course + QStringLiteral("/SessionData/GradebookRemovedID.csv"), file);
        RemovedClickerID removed;
        const QMap<QString, QString> map = removed.loadRemovedClickerID(course);
        QCOMPARE(map.keys(), ids);
        QCOMPARE(map.values(), ids);
        // A second load starts afresh.
        QCOMPARE(removed.loadRemovedClickerID(folder.filePath(QStringLiteral("none"))).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBallotixId)
#include "tst_ballotixid.moc"
