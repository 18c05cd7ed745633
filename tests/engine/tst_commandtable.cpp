// The first-generation station's command table and the output reports its
// commands queue, seen on the emulated station's wire.
#include "enginedevicefixture.h"

// The lookup and shape tests use a bare table without a device. The tests that send go through
// EngineDeviceFixture, which supplies the table, the writer and the emulated station together.
class TestCommandTable : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void tableShape();
    void reportsOnTheWire_data();
    void reportsOnTheWire();
    void payloadOverSixtyIsRefused();
    void closedDeviceQueuesNothing();
    void dumpText();
};

void TestCommandTable::lookup_data()
{
    // The first two columns are what is asked for; foundCode is what the returned command says of
    // itself. They differ only where two pairs share a key.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("foundCode");
    QTest::addColumn<QString>("description");
    QTest::newRow("16") << 1 << 16 << true << 16 << "Set frequencies for communication with remote units";
    QTest::newRow("18") << 1 << 18 << true << 18 << "Stop vote";
    QTest::newRow("23") << 1 << 23 << true << 23 << "";
    QTest::newRow("24, added twice") << 1 << 24 << true << 24 << "";
    QTest::newRow("31") << 1 << 31 << true << 31 << "";
    QTest::newRow("50") << 1 << 50 << true << 50 << "";
    QTest::newRow("255, key 510") << 1 << 255 << true << 255 << "";
    // Keys are type x 255 + code: (2, 0) meets (1, 255).
    QTest::newRow("type 2 code 0 shares key 510") << 2 << 0 << true << 255 << "";
    QTest::newRow("26 absent") << 1 << 26 << false << 0 << "";
    QTest::newRow("38 absent") << 1 << 38 << false << 0 << "";
    QTest::newRow("type 2 code 16 absent") << 2 << 16 << false << 0 << "";
    QTest::newRow("type 0 code 0 absent") << 0 << 0 << false << 0 << "";
}

void TestCommandTable::lookup()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(bool, found);
    QFETCH(int, foundCode);
    QFETCH(QString, description);
    EngineFolder folder;
    // Null pointers are enough here, because the test looks commands up and reads their fields but
    // sends nothing.
    SpecificationCollectionBallotix1479F03Rev7 table(nullptr, nullptr);
    LogCapture log;

    IUSBSpecifications *command = table.Command(type, code);
    QCOMPARE(command != nullptr, found);
    const QString absent = QStringLiteral("Command not found: commandType = %1").arg(type);
    if (found) {
        // The type is 1 even for the row that asks for type 2 code 0: its key is 2 x 255 + 0 =
        // 510, the same as 1 x 255 + 255, so the command stored for (1, 255) answers.
        QCOMPARE(command->getCommandType(), 1);
        QCOMPARE(command->getCommandValue(), foundCode);
        QCOMPARE(QString::fromStdString(command->getDescription()), description);
        // Owned by the table: the same object every time.
        QCOMPARE(table.Command(type, code), command);
        QCOMPARE(log.count({"Command not found"}), 0);
    } else {
        // A failed lookup must be logged once with type, code and key. For type 1 and code 26 the
        // key is 1 x 255 + 26 = 281.
        QCOMPARE(log.count({absent, QStringLiteral("commandValue = %1").arg(code),
                            QStringLiteral("(key = %1)").arg(type * 255 + code)}),
                 1);
    }
}

void TestCommandTable::tableShape()
{
    EngineFolder folder;
    SpecificationCollectionBallotix1479F03Rev7 table(nullptr, nullptr);
    // Together with the loop below this fixes the content exactly: 25 entries and 25 different
    // codes that must all be found. Code 24 counts once, although the lookup rows call it added
    // twice.
    QCOMPARE(table.size(), size_t(25));
    QCOMPARE(table.specDocNumber, 775);
    const int codes[] = {16, 17, 18, 21, 22, 23, 25, 30, 31, 32, 33, 34, 35,
                         36, 37, 19, 20, 24, 41, 42, 45, 46, 48, 50, 255};
    for (int code : codes)
        QVERIFY2(table.Command(1, code), qPrintable(QString::number(code)));
}

using Sender = std::function<bool(IUSBSpecifications *)>;
// Lets a std::function travel through a test data column, which QFETCH reads back as a QVariant.
Q_DECLARE_METATYPE(Sender)

void TestCommandTable::reportsOnTheWire_data()
{
    // Each row holds a function that takes the command as a parameter, because the fixture that
    // owns the table doesn't exist until the test function runs.
    QTest::addColumn<int>("code");
    QTest::addColumn<Sender>("send");
    QTest::addColumn<std::vector<uint8_t>>("payload");

    QTest::newRow("31 without payload")
        << 31 << Sender([](IUSBSpecifications *c) { return c->sendWithoutPayload(); })
        << std::vector<uint8_t>{};
    QTest::newRow("23 with 1, 3, 7") << 23 << Sender([](IUSBSpecifications *c) {
        const unsigned char p[] = {1, 3, 7};
        return c->send(p, 3);
    }) << std::vector<uint8_t>{1, 3, 7};
    QTest::newRow("30 with three ID bytes") << 30 << Sender([](IUSBSpecifications *c) {
        const unsigned char p[] = {0x1A, 0x2B, 0x3C};
        return c->send(p, 3);
    }) << std::vector<uint8_t>{0x1A, 0x2B, 0x3C};
    QTest::newRow("empty payload") << 32 << Sender([](IUSBSpecifications *c) { return c->send(nullptr, 0); })
                                   << std::vector<uint8_t>{};
    // Fills the largest accepted payload with 0xA0 to 0xDB, all different and none zero, so a
    // shifted, lost or overrunning byte shows in the comparison.
    std::vector<uint8_t> full(60);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<uint8_t>(0xA0 + i);
    // The vector is captured by value, since the local one is gone by the time the row is run.
    QTest::newRow("60 bytes, byte 63 stays 0") << 24 << Sender([full](IUSBSpecifications *c) {
        return c->send(full.data(), static_cast<uint8_t>(full.size()));
    }) << full;
}

void TestCommandTable::reportsOnTheWire()
{
    QFETCH(int, code);
    QFETCH(Sender, send);
    QFETCH(std::vector<uint8_t>, payload);
    EngineDeviceFixture f;
    QVERIFY(f.openStation());

    QVERIFY(send(f.table.Command(1, code)));
    // A true result from send means the report was accepted, not that it has reached the wire, so
    // the test polls the emulator's log before reading it.
    QVERIFY(waitFor([&] { return !writesOf(f.device(), static_cast<uint8_t>(code)).empty(); }));
    const std::vector<WireRecord> writes = f.device()->wireLog();
    QCOMPARE(writes.size(), size_t(1));
    // The HID driver takes the report ID and 64 bytes; the table's report
    // fills bytes 0 to 63 and byte 64 stays 0.
    QCOMPARE(hex(writes[0].bytes), hex(tableReport(static_cast<uint8_t>(code), payload)));
    QCOMPARE(writes[0].bytes[63], uint8_t(0));
}

// 61 is the first length over the limit. The second call claims 255 bytes from a buffer of 61, so
// the refusal must come before the payload is read.
void TestCommandTable::payloadOverSixtyIsRefused()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    const std::vector<uint8_t> payload(61, 0x55);
    // Taken after opening and compared again below, so the check rests on the difference and not
    // on the writer starting at zero.
    const uint64_t added = f.writer.getAddedReports();
    QVERIFY(!f.table.Command(1, 24)->send(payload.data(), 61));
    QVERIFY(!f.table.Command(1, 24)->send(payload.data(), 255));
    QCOMPARE(f.writer.getAddedReports(), added);
    QVERIFY(f.flushWriter().empty());
}

void TestCommandTable::closedDeviceQueuesNothing()
{
    EngineDeviceFixture f;
    // Plugged in, not opened: no direct device.
    QVERIFY(!f.hid.isDeviceOpen());
    QVERIFY(!f.table.Command(1, 31)->sendWithoutPayload());
    QVERIFY(!f.table.Command(1, 18)->sendBuffer(nullptr, 0));
    QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
    QCOMPARE(f.writer.queuedReports(), size_t(0));

    // Opened and closed again: the direct device went with the station.
    QVERIFY(f.openStation());
    QVERIFY(f.hid.isDeviceOpen());
    QVERIFY(f.hid.ballotixBaseClose());
    QVERIFY(!f.hid.isDeviceOpen());
    QVERIFY(!f.table.Command(1, 31)->sendWithoutPayload());
    // The counter is still 0 after a full open and close, so neither of them queued a report
    // through this writer.
    QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
}

// Expects all 64 bytes in lower-case hex without leading zeros, each after a space: bytes 0 to 2
// give " 0 1 1f", bytes 3 to 62 give sixty zeros and byte 63 gives ff. The heading passed in is
// not part of the returned text.
void TestCommandTable::dumpText()
{
    unsigned char report[64] = {};
    report[1] = 0x01;
    report[2] = 0x1F;
    report[63] = 0xFF;
    const std::string text = dumpBuffer(report, "The buffer to send:");
    std::string expected = " 0 1 1f";
    for (int i = 3; i < 63; ++i)
        expected += " 0";
    expected += " ff";
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
