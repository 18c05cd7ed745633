// The vote-loss analysis of vote-record files written by the test.
#include "charts/diagnostics/parsesessionstatistics.h"
#include "charts/voterecords.h"
#include "support/workingfolder.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace voterecords;

namespace {

// Remote IDs of three bytes. C and F have leading zeros in their six hex digits, so an ID that
// lost its padding would shift the bytes after it.
constexpr quint32 A = 0x123456, B = 0x654321, C = 0x0000AB, D = 0xFFFFFF, E = 0x100000, F = 0x000001;

// The rows fill this by position, so the order of the fields matters. The loss list is the raw
// text of the field, with a space before and a comma after each pair.
struct Expected
{
    int received;
    int counted;
    int whilePollingOff;
    int lost;
    QString lossList;
};

} // namespace

// Needed for the struct to serve as a column type in QTest and be fetched again; it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Expected)

class TestParseSessionStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // A loss is a step between two neighbouring sequence numbers that is neither 0 nor 1, counted
    // modulo 256. The step is checked within a line and from one vote line to the next, and the
    // first vote line only supplies the starting number. Rows without a start reply run with
    // polling off, so their votes are received but not counted.
    void lossTable_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<Expected>("expected");

        QTest::newRow("first line never a loss")
            << QList<QByteArray>{start(), votes({{A, 200}, {B, 50}})} << Expected{2, 2, 0, 0, ""};
        QTest::newRow("next and equal numbers")
            << QList<QByteArray>{start(), votes({{A, 10}}), votes({{B, 11}}), votes({{C, 11}})}
            << Expected{3, 3, 0, 0, ""};
        QTest::newRow("255 then 0") << QList<QByteArray>{votes({{A, 255}}), votes({{B, 0}})}
                                    << Expected{2, 0, 2, 0, ""};
        // The number after 255 is 0, so going on to 1 leaves one out and the pair is listed.
        QTest::newRow("255 then 1") << QList<QByteArray>{votes({{A, 255}}), votes({{B, 1}})}
                                    << Expected{2, 0, 2, 1, " (255,1),"};
        QTest::newRow("step back") << QList<QByteArray>{votes({{A, 10}}), votes({{B, 9}})}
                                   << Expected{2, 0, 2, 1, " (10,9),"};
        // The step from 21 to 23 lies in the first vote line and is not a loss, while 25 to 27 in
        // the last line is.
        QTest::newRow("gap inside a later line")
            << QList<QByteArray>{start(), votes({{A, 20}, {B, 21}, {C, 23}}), votes({{D, 24}}),
                                 votes({{E, 25}, {F, 27}})}
            << Expected{6, 6, 0, 1, " (25,27),"};
        // The step from 7 back to 5 is not taken as a loss when the same line comes twice in a
        // row. Its records still add to the received total, 6, but the three remotes are counted
        // once.
        QTest::newRow("line repeated right after itself")
            << QList<QByteArray>{start(), votes({{A, 5}, {B, 6}, {C, 7}}), votes({{A, 5}, {B, 6}, {C, 7}})}
            << Expected{6, 3, 0, 0, ""};
        // With another line in between, the repeat is an ordinary step back from 6 to 5.
        QTest::newRow("line repeated after another line")
            << QList<QByteArray>{votes({{A, 5}}), votes({{B, 6}}), votes({{A, 5}})}
            << Expected{3, 0, 3, 1, " (6,5),"};
        // The number 10 survives the stop and the start, so 11 follows on. The start also forgets
        // who has voted, which is why A is counted twice.
        QTest::newRow("command replies keep the last number")
            << QList<QByteArray>{start(), votes({{A, 10}}), stop(), start(), votes({{A, 11}})}
            << Expected{2, 2, 0, 0, ""};
        QTest::newRow("unacknowledged start leaves polling off")
            << QList<QByteArray>{reply(0x11, 0x55), votes({{A, 10}})} << Expected{1, 0, 1, 0, ""};
        QTest::newRow("unacknowledged stop leaves polling on")
            << QList<QByteArray>{start(), reply(0x12, 0x00), votes({{A, 10}})} << Expected{1, 1, 0, 0, ""};
        // Read as a normal record, the 50 would give losses from 10 to 50 and from 50 to 11.
        QTest::newRow("0x86 record skipped")
            << QList<QByteArray>{votes({{A, 10}}), votes({{B, 50, 0x86}}), votes({{C, 11}})}
            << Expected{2, 0, 2, 0, ""};
        // The same 0x86 does not drop a record that has another one after it: 10, 11 and 12 are
        // all received.
        QTest::newRow("0x86 first of two records is read")
            << QList<QByteArray>{votes({{A, 10}}), votes({{B, 11, 0x86}, {C, 12}})}
            << Expected{3, 0, 3, 0, ""};
        // The length byte claims 60 bytes, far more than the two records hold. Neither is read,
        // and the next number is compared with 10.
        QTest::newRow("record short of its length byte")
            << QList<QByteArray>{votes({{A, 10}}), dataReport({{B, 50}, {C, 51}}, 60, false),
                                 votes({{C, 11}})}
            << Expected{2, 0, 2, 0, ""};
        // A record takes five bytes, so a length of 7 covers the first one and two bytes of the
        // second. Only 11 is read, and 12 follows it without a loss.
        QTest::newRow("incomplete last record not read")
            << QList<QByteArray>{votes({{A, 10}}), dataReport({{B, 11}, {C, 50}}, 7), votes({{C, 12}})}
            << Expected{3, 0, 3, 0, ""};
        // Here the second record is present in full, but the length of 5 ends after the first, so
        // the 50 is left out.
        QTest::newRow("bytes beyond the length not read")
            << QList<QByteArray>{votes({{A, 10}}), dataReport({{B, 11}, {C, 50}}, 5), votes({{C, 12}})}
            << Expected{3, 0, 3, 0, ""};
        QTest::newRow("a remote's second vote received, not counted")
            << QList<QByteArray>{start(), votes({{A, 1}}), votes({{A, 2}}), votes({{B, 3}})}
            << Expected{3, 2, 0, 0, ""};
        // Totals go by distinct number within a line: 30 is received once and counted once
        // although A and B both sent it. Both remotes are then known, so B's 32 is received but
        // not counted.
        QTest::newRow("one number twice in a line received once")
            << QList<QByteArray>{start(), votes({{A, 30}, {B, 30}}), votes({{C, 31}}), votes({{B, 32}})}
            << Expected{3, 2, 0, 0, ""};
        QTest::newRow("records after the stop")
            << QList<QByteArray>{start(), votes({{A, 1}}), stop(), votes({{B, 2}}), votes({{C, 3}})}
            << Expected{3, 1, 2, 0, ""};
        // Each wrong step adds to the total, but the list holds a pair once: 10 to 12, 12 to 10
        // and 10 to 12 again make three losses and two pairs.
        QTest::newRow("a pair twice listed once")
            << QList<QByteArray>{votes({{A, 10}}), votes({{B, 12}}), votes({{C, 10}}), votes({{D, 12}})}
            << Expected{4, 0, 4, 3, " (10,12), (12,10),"};
        // The pairs are sorted as text and not by value or time, so (100,102) comes before (9,11).
        QTest::newRow("pairs in text order")
            << QList<QByteArray>{votes({{A, 9}}), votes({{B, 11}}), votes({{C, 100}}), votes({{D, 102}})}
            << Expected{4, 0, 4, 3, " (100,102), (11,100), (9,11),"};
        // Blanks and colons between the bytes are ignored, and hex digits are read in either case:
        // 0a is 10 and 0C is 12, which makes the one loss.
        QTest::newRow("separators and lower case skipped")
            << QList<QByteArray>{"02 30 00 05 01 12 34 56 0a", "02:30:00:05:01:65:43:21:0C"}
            << Expected{2, 0, 2, 1, " (10,12),"};
        // Only the last line is a vote line. If the third or fourth were read, the received total
        // would be above 1.
        QTest::newRow("empty, short and unknown lines")
            << QList<QByteArray>{"", "0230", "0330000501123456FF", "023100050112345607", votes({{A, 8}})}
            << Expected{1, 0, 1, 0, ""};
        // A report without records leaves the last number at 40, so 41 follows on.
        QTest::newRow("no records in a data report")
            << QList<QByteArray>{votes({{A, 40}}), dataReport({}, 0), votes({{B, 41}})}
            << Expected{2, 0, 2, 0, ""};
    }

    void lossTable()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(Expected, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("L2401011000.hex"));
        QVERIFY(writeLines(path, lines));

        QString summary;
        // The constructor does the whole analysis, so the file must be written before this line.
        // The totals are kept as text, hence the conversions below.
        const ParseSessionStatistics statistics(QStringLiteral("L2401011000"), path, summary);
        QCOMPARE(statistics.totalRxVotes, QString::number(expected.received));
        QCOMPARE(statistics.totalCountedVotes, QString::number(expected.counted));
        QCOMPARE(statistics.totalCountedVotesAfterPollingStopped, QString::number(expected.whilePollingOff));
        QCOMPARE(statistics.totalLossesOfVotes, QString::number(expected.lost));
        QCOMPARE(statistics.seqNumOfLosVotes, expected.lossList);
        QCOMPARE(statistics.sessionName, QStringLiteral("L2401011000"));
        QCOMPARE(statistics.sessionRxHostoryFile, path);
    }

    // A missing file, a folder in the file's place and an empty path must all end in the same zero
    // result.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << QStringLiteral("gone.hex");
        QTest::newRow("a folder") << QStringLiteral("folder.hex");
        QTest::newRow("no path") << QString();
    }

    void unreadableFile()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.hex")));
        // An empty name is passed on as an empty path, since joining it to the folder would name
        // the folder itself.
        const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        // Text already in the summary has to survive, as the constructor appends to the caller's
        // string.
        QString summary = QStringLiteral("before\n");
        const ParseSessionStatistics statistics(QStringLiteral("L2401011000.hex"), path, summary);
        QCOMPARE(statistics.sessionName, QStringLiteral("L2401011000"));
        for (const QString &count :
             {statistics.totalLossesOfVotes, statistics.totalCountedVotes,
              statistics.totalCountedVotesAfterPollingStopped, statistics.totalRxVotes})
            QCOMPARE(count, QStringLiteral("0"));
        QCOMPARE(statistics.seqNumOfLosVotes, QString());
        QCOMPARE(statistics.sessionRxHostoryFile, path);
        // The summary is written even when nothing could be read, starting with a loss total of 0.
        QVERIFY(summary.startsWith(QStringLiteral("before\nTotal Losses of Votes: 0\n\n")));
    }

    // One trailing .hex is removed, in lower case only, and a name that consists of nothing else
    // becomes empty.
    void sessionName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "L2401011000"
                               << "L2401011000";
        QTest::newRow("extension") << "L2401011000.hex"
                                   << "L2401011000";
        QTest::newRow("extension twice, one goes") << "a.hex.hex"
                                                   << "a.hex";
        QTest::newRow("inside the name stays") << "a.hexagon"
                                               << "a.hexagon";
        QTest::newRow("upper case stays") << "a.HEX"
                                          << "a.HEX";
        QTest::newRow("only the extension") << ".hex"
                                            << "";
    }

    void sessionName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QString summary;
        // The empty path leaves no file to read, so only the handling of the name is tested.
        const ParseSessionStatistics statistics(name, QString(), summary);
        QCOMPARE(statistics.sessionName, shown);
    }

    // The summary and the dump log entries of one file with two losses.
    void summaryAndDumpLog()
    {
        WorkingFolder folder;
        // The empty log has to exist beforehand, because entries are added only to a log that is
        // already there.
        writeFile(folder.filePath(QStringLiteral("logdump.txt")), QByteArray());
        const QString path = folder.filePath(QStringLiteral("L2401011000.hex"));
        // The numbers run 9, 10, 12, 100, 101, so five records are received and the steps 10 to 12
        // and 12 to 100 are losses. A's second vote is not counted, and C and D come after the
        // stop, which leaves 2 counted and 2 while off.
        QVERIFY(writeLines(path, {start(), votes({{A, 9}, {B, 10}}), votes({{A, 12}}), stop(),
                                  votes({{C, 100}}), votes({{D, 101}})}));

        QString summary = QStringLiteral(">");
        const ParseSessionStatistics statistics(QStringLiteral("L2401011000"), path, summary);
        // The summary drops the commas between and after the pairs that the field itself keeps,
        // and it does not mention the votes received while polling was off.
        QCOMPARE(summary, QStringLiteral(">Total Losses of Votes: 2\n\n"
                                         "Sequence Number of Lost Votes:  (10,12) (12,100)\n\n"
                                         "Total Counted Vote Records: 2\n\n"
                                         "Total Received Vote Records: 5\n\n"
                                         "Session Received Vote History File: ") +
                              path);
        QCOMPARE(statistics.seqNumOfLosVotes, QStringLiteral(" (10,12), (12,100),"));
        QCOMPARE(statistics.totalCountedVotesAfterPollingStopped, QStringLiteral("2"));
        QCOMPARE(readFile(QStringLiteral("logdump.txt")),
                 QByteArray("Debug: ParseSessionStatistics(): loss of vote --lastSequenceNumber=10, "
                            "sequenceNumber=12, rawLineNum=3\n"
                            "Debug: ParseSessionStatistics(): loss of vote --lastSequenceNumber=12, "
                            "sequenceNumber=100, rawLineNum=5\n"));

        // Without a dump log none is made.
        QVERIFY(QFile::remove(QStringLiteral("logdump.txt")));
        QString again;
        // The analysis must give the same result without the log, since the file only receives
        // copies of the findings.
        const ParseSessionStatistics second(QStringLiteral("L2401011000"), path, again);
        QCOMPARE(second.totalLossesOfVotes, QStringLiteral("2"));
        QVERIFY(!QFile::exists(QStringLiteral("logdump.txt")));
    }

    // The sequences column keeps the order of first appearance, while counted is in rising order
    // because the test collects it by walking through the flags.
    void parseLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("pollingBefore");
        QTest::addColumn<bool>("voteLine");
        QTest::addColumn<bool>("pollingAfter");
        QTest::addColumn<QVector<quint8>>("sequences");
        QTest::addColumn<QVector<quint8>>("counted");

        QTest::newRow("empty") << QByteArray() << true << false << true << QVector<quint8>{}
                               << QVector<quint8>{};
        QTest::newRow("start clears and turns on")
            << start() << false << false << true << QVector<quint8>{} << QVector<quint8>{};
        QTest::newRow("stop turns off")
            << stop() << true << false << false << QVector<quint8>{} << QVector<quint8>{};
        // B sets the flag of 7, then A, who was counted before, clears it again with the same
        // number. The list still holds 7 once, in first place, and only 3 and 5 remain counted.
        QTest::newRow("first appearance order, later flag wins")
            << votes({{B, 7}, {C, 3}, {A, 7}, {D, 5}}) << true << true << true << QVector<quint8>{7, 3, 5}
            << QVector<quint8>{3, 5};
        QTest::newRow("while off nothing counted") << votes({{B, 7}, {C, 3}}) << false << true << false
                                                   << QVector<quint8>{7, 3} << QVector<quint8>{};
        // The return value tells whether the line is a data report, not whether it held any votes.
        QTest::newRow("no records still a vote line")
            << dataReport({}, 4) << true << true << true << QVector<quint8>{} << QVector<quint8>{};
    }

    void parseLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, pollingBefore);
        QFETCH(bool, voteLine);
        QFETCH(bool, pollingAfter);
        QFETCH(QVector<quint8>, sequences);
        QFETCH(QVector<quint8>, counted);

        // A was counted earlier in this polling period.
        CountedRemotes remotes;
        // Inserted up front so that one remote is already known: it shows that a repeated voter is
        // not counted and that only a start empties the set.
        remotes.insert(A);
        bool polling = pollingBefore;
        ParseSessionStatistics::CountedFlags flags;
        QVector<quint8> list;
        QCOMPARE(ParseSessionStatistics::parseLine(line, polling, flags, list, remotes), voteLine);
        QCOMPARE(polling, pollingAfter);
        QCOMPARE(list, sequences);
        QVector<quint8> set;
        // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not
        // end.
        for (int n = 0; n < 256; ++n)
            if (flags[n])
                set << quint8(n);
        QCOMPARE(set, counted);
        // Of the rows, only the acknowledged start may forget A; a stop or a vote line has to keep
        // the remotes counted so far.
        if (line == start())
            QVERIFY(!remotes.contains(A));
        else
            QVERIFY(remotes.contains(A));
    }
};

// The analysis needs no windows, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestParseSessionStatistics)
#include "tst_parsesessionstatistics.moc"
