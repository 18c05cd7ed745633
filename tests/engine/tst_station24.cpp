// The 2.4 GHz station over HID and over its serial interface: finding it,
// opening and closing it, the serial port's set-up and the request frames of
// every operation.
#include "g24fixture.h"

#include <QDir>

// Runs the 2.4 GHz station over its two links, HID and serial, and expects the same requests and
// results from both wherever the link makes no difference. A G24Fixture joins an emulated station
// to the handle that opens it. Tests open it, act, and compare requestsOf(), which lists requests
// without their framing; openingAndClosing() also checks the raw bytes. Tests concerned with paths
// build their own bus and close the station themselves. Opening tests need the lock folder made by
// initTestCase().
class TestStation24 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void enumeration_data();
    void enumeration();

    // The rows have to supply the "link" column that the test fetches, so the test runs once per
    // link.
    void openingAndClosing_data() { addLinkRows(); }
    void openingAndClosing();
    void openingStepFails_data();
    void openingStepFails();
    void serialPortSetUp();
    void serialPaths_data();
    void serialPaths();
    void hidEmptyPathTakesFirst24GhzStation();
    void lockNames_data();
    void lockNames();

    void requestFrames_data();
    void requestFrames();
    void firmwareRevision_data() { addLinkRows(); }
    void firmwareRevision();

private:
    std::unique_ptr<LockFolder> locks_;
};

void TestStation24::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

// One device to plug in for an enumeration row. The kind decides in enumeration() which emulated
// station is made, and the path is the node it appears under.
struct Attached
{
    enum Kind { FirstGen, Hid24, Serial24, SerialOther /* another product ID */ } kind;
    std::string path;
};
Q_DECLARE_METATYPE(std::vector<Attached>)

void TestStation24::enumeration_data()
{
    QTest::addColumn<std::vector<Attached>>("attached");
    QTest::addColumn<QStringList>("found");

    // Found entries read "type path". They come out by type, 0 before 1 before 2, although the
    // devices were plugged in as HID, serial, first generation.
    QTest::newRow("one of each, in preference order")
        << std::vector<Attached>{{Attached::Hid24, "/dev/hidraw5"},
                                 {Attached::Serial24, "/dev/ttyACM1"},
                                 {Attached::FirstGen, "/dev/hidraw2"}}
        << QStringList{"0 /dev/hidraw2", "1 /dev/ttyACM1", "2 /dev/hidraw5"};
    // Within a type the order of plugging counts, not the number: ttyACM3 stays before ttyACM0.
    QTest::newRow("several of a kind keep their order")
        << std::vector<Attached>{{Attached::Serial24, "/dev/ttyACM3"},
                                 {Attached::Hid24, "/dev/hidraw1"},
                                 {Attached::Serial24, "/dev/ttyACM0"},
                                 {Attached::Hid24, "/dev/hidraw0"}}
        << QStringList{"1 /dev/ttyACM3", "1 /dev/ttyACM0", "2 /dev/hidraw1", "2 /dev/hidraw0"};
    QTest::newRow("a tty of another product is no station")
        << std::vector<Attached>{{Attached::SerialOther, "/dev/ttyUSB0"}} << QStringList{};
    QTest::newRow("nothing attached") << std::vector<Attached>{} << QStringList{};
}

void TestStation24::enumeration()
{
    QFETCH(std::vector<Attached>, attached);
    QFETCH(QStringList, found);

    StationEmulator bus;
    for (const Attached &a : attached) {
        switch (a.kind) {
        case Attached::FirstGen:
            bus.plug(a.path);
            break;
        case Attached::Hid24:
            plugG24(bus, G24Link::Hid, a.path);
            break;
        case Attached::Serial24:
            plugG24(bus, G24Link::Serial, a.path);
            break;
        case Attached::SerialOther:
            // Built directly instead of through plugG24, because this row needs a product ID of
            // its own.
            bus.plug(std::make_shared<EmulatedG24Station>(&bus, a.path, G24Link::Serial, 0x0801));
            break;
        }
    }
    ballotix_station_desc *list = ballotix_station_enumerate();
    QStringList nodes;
    for (ballotix_station_desc *d = list; d; d = d->next) {
        QCOMPARE(d->version, 1u);
        // The open part names the same type as the entry around it, so it can be passed on for
        // opening as it is.
        QCOMPARE(d->open.type, d->type);
        QString path;
        // Serial paths are held as UTF-16 in wpath, the others as bytes in path, so the type has
        // to be looked at before the path is read.
        if (d->type == BALLOTIX_DEVICE_24GHZ_SER)
            path = QString::fromUtf16(d->open.wpath);
        else
            path = QString::fromLatin1(d->open.path);
        nodes << QString("%1 %2").arg(d->type).arg(path);
    }
    ballotix_station_free_enumeration(list);
    QCOMPARE(nodes, found);
}

void TestStation24::openingAndClosing()
{
    QFETCH(G24Link, link);

    G24Fixture f(link);
    // Whatever the station was doing, opening puts it into a known state.
    f.device->setStationState(0x80);
    const ballotix_status st = f.open();
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_NONE"));
    QVERIFY(ballotix_station_is_connected(f.station));

    // The second byte counts the data bytes after it: 10 01 00 carries one, 14 03 FFFFFF carries
    // three. The first request is the one that brings the state back to 0.
    QCOMPARE(requestsOf(f.device), (QStringList{"100100", "530100", "1403FFFFFF"}));
    const std::vector<WireRecord> log = f.device->wireLog();
    QCOMPARE(log.size(), size_t(3));
    // Both links wrap a request in 02 and 0A. HID then puts a report ID in front and fills up to
    // 65 bytes: 1 + 5 + 59 zeros for the first request.
    if (link == G24Link::Hid) {
        // One report each: report ID 0, the framed request, zeros.
        QCOMPARE(hex(log[0].bytes), "00021001000A" + QString(59 * 2, QLatin1Char('0')));
        for (const WireRecord &r : log)
            QCOMPARE(r.bytes.size(), size_t(65));
        QVERIFY(f.device->nonBlocking());
        QCOMPARE(f.device->inputBuffers(), 512);
    } else {
        // On the serial link the frame goes out alone: five bytes, with neither report ID nor
        // padding.
        QCOMPARE(hex(log[0].bytes), QString("021001000A"));
        QCOMPARE(hex(log[1].bytes), QString("025301000A"));
        QCOMPARE(hex(log[2].bytes), QString("021403FFFFFF0A"));
    }
    const EmulatedG24Station::State s = f.device->g24State();
    QCOMPARE(int(s.stationState), 0);
    QCOMPARE(s.opened, 1);
    // FFFFFF as the instructor stands for none.
    QVERIFY(!s.instructorSet);

    f.device->clearWireLog();
    // Another non-zero state, so that the single request sent by closing visibly has to clear it.
    f.device->setStationState(0x40);
    f.close();
    QCOMPARE(requestsOf(f.device), QStringList{"100100"});
    QCOMPARE(int(f.device->g24State().stationState), 0);
    // Handles and the serial port are separate in the emulator, so both are checked, whichever
    // link the row uses.
    QCOMPARE(f.device->openHandles(), 0);
    QVERIFY(!f.device->port().open);
    QVERIFY(f.events.events().empty());
}

void TestStation24::openingStepFails_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<uint8_t>("command");
    QTest::addColumn<Answer>("how");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("error");

    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = link == G24Link::Hid ? "hid" : "serial";
        // The first step fails, so the request list ends there and the later two are not sent.
        QTest::addRow("%s: idle refused", name)
            << link << uint8_t(0x10) << Answer::Refuse << QStringList{"100100"} << "BALLOTIX_ERR_CMD_NAK";
        QTest::addRow("%s: opening request refused", name)
            << link << uint8_t(0x53) << Answer::Refuse << QStringList{"100100", "530100"}
            << "BALLOTIX_ERR_CMD_NAK";
        // Without an answer the last step ends in a timeout, not a refusal, and this row takes as
        // long as the reply bound.
        QTest::addRow("%s: instructor reset unanswered", name)
            << link << uint8_t(0x14) << Answer::Silent << QStringList{"100100", "530100", "1403FFFFFF"}
            << "BALLOTIX_ERR_TIMEOUT";
    }
}

void TestStation24::openingStepFails()
{
    QFETCH(G24Link, link);
    QFETCH(uint8_t, command);
    QFETCH(Answer, how);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);

    // The step that fails is inside the opening, so the whole opening keeps
    // the ordinary reply bound: an unanswered row waits it out.
    G24Fixture f(link);
    // Just one request is answered this way, so the second opening at the end meets a station that
    // behaves normally.
    f.device->setAnswer(command, how, 1);
    QCOMPARE(errName(f.open().err), error);
    QVERIFY(!f.station);
    // The list has to end with the failing request: it is not repeated, and no closing request
    // follows it.
    QCOMPARE(requestsOf(f.device), sent);
    // Nothing left behind: the device is closed and the named lock free.
    QCOMPARE(f.device->openHandles(), 0);
    QVERIFY(!f.device->port().open);
    f.device->clearWireLog();
    QCOMPARE(errName(f.open().err), QString("BALLOTIX_ERR_NONE"));
}

void TestStation24::serialPortSetUp()
{
    G24Fixture f(G24Link::Serial);
    QVERIFY(f.openClean());
    // p is a copy of the port's state at this moment, which is why it is fetched again after
    // closing.
    EmulatedG24Station::Port p = f.device->port();
    QVERIFY(p.open);
    QCOMPARE(p.baud, 115200u);
    QCOMPARE(p.dataBits, 8);
    QCOMPARE(p.parity, 'n');
    QCOMPARE(p.stopBits, 1);
    QVERIFY(p.raw);
    QVERIFY(p.dtr);
    QVERIFY(!p.rts);
    QCOMPARE(p.inputBuffer, size_t(3000));
    QCOMPARE(p.outputBuffer, size_t(3000));
    // Opening does not purge; the two purges counted at the end both belong to closing.
    QCOMPARE(p.purges, 0);

    f.close();
    p = f.device->port();
    QVERIFY(!p.open);
    // The settings found at opening are back; both directions purged
    // before and after.
    QCOMPARE(p.baud, 9600u);
    // The old 7 data bits, even parity and non-raw mode differ from the values used while open, so
    // a setting that was not put back would show.
    QCOMPARE(p.dataBits, 7);
    QCOMPARE(p.parity, 'e');
    QVERIFY(!p.raw);
    QCOMPARE(p.purges, 2);
}

void TestStation24::serialPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("as enumerated") << "/dev/ttyACM7"
                                   << "BALLOTIX_ERR_NONE";
    // "ttyACM7" has to lead to /dev/ttyACM7, the one device on this bus.
    QTest::newRow("a device name is taken under /dev") << "ttyACM7"
                                                       << "BALLOTIX_ERR_NONE";
    QTest::newRow("nothing there") << "/dev/ttyACM8"
                                   << "BALLOTIX_ERR_DEVICE_NOT_FOUND";
    // Unlike on HID, an empty path does not pick the first station: the lookup fails although one
    // is plugged in.
    QTest::newRow("empty") << ""
                           << "BALLOTIX_ERR_DEVICE_NOT_FOUND";
}

void TestStation24::serialPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, error);

    StationEmulator bus;
    auto device = plugG24(bus, G24Link::Serial, "/dev/ttyACM7");
    const ballotix_open_desc d = serialDesc(path.toStdString());
    ballotix_station *s = nullptr;
    QCOMPARE(errName(ballotix_station_open(&d, nullptr, nullptr, &s).err), error);
    QCOMPARE(s != nullptr, error == "BALLOTIX_ERR_NONE");
    // The emulated port has to agree with the returned handle, so a refused path may not leave the
    // port open.
    QCOMPARE(device->port().open, s != nullptr);
    // In the failing rows s is null, which closing accepts.
    ballotix_station_close(s);
}

void TestStation24::hidEmptyPathTakesFirst24GhzStation()
{
    StationEmulator bus;
    // The first-generation and serial stations are plugged in first as decoys: "first" has to mean
    // the first of the requested type, not the first on the bus.
    auto firstGen = bus.plug("/dev/hidraw0");
    auto serial = plugG24(bus, G24Link::Serial);
    auto a = plugG24(bus, G24Link::Hid, "/dev/hidraw1");
    auto b = plugG24(bus, G24Link::Hid, "/dev/hidraw2");
    const ballotix_open_desc d = openDesc("", BALLOTIX_DEVICE_24GHZ_HID);
    ballotix_station *s = nullptr;
    QCOMPARE(errName(ballotix_station_open(&d, nullptr, nullptr, &s).err), QString("BALLOTIX_ERR_NONE"));
    QCOMPARE(a->openHandles(), 1);
    QCOMPARE(b->openHandles(), 0);
    QCOMPARE(firstGen->openHandles(), 0);
    QVERIFY(!serial->port().open);
    // Closing sends a request, so it has to happen while the emulated bus, a local of this
    // function, still exists.
    ballotix_station_close(s);
}

void TestStation24::lockNames_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<QString>("lockName");
    // FNV-1a of "a": its one byte on HID, its UTF-16 code unit (61 00) on
    // the serial interface.
    QTest::newRow("hid") << G24Link::Hid << "ballotix_24ghz_hid_AF63DC4C8601EC8C";
    // The serial name hashes 61 and then 00. The first byte gives AF63DC4C8601EC8C, as on HID; XOR
    // with 00 changes nothing, but the second multiplication by 100000001B3 turns it into
    // 089BE207B544F1E4. Hashing the characters as single bytes would give the HID value.
    QTest::newRow("serial") << G24Link::Serial << "ballotix_24ghz_ser_089BE207B544F1E4";
}

void TestStation24::lockNames()
{
    QFETCH(G24Link, link);
    QFETCH(QString, lockName);

    StationEmulator bus;
    // The serial device is plugged in as /dev/a but opened as "a". The expected hash is that of
    // "a", so the lock name comes from the path as given, not from the node it leads to.
    plugG24(bus, link, link == G24Link::Hid ? "a" : "/dev/a");
    const ballotix_open_desc d = g24Desc(link, "a");
    ballotix_station *s = nullptr;
    QCOMPARE(errName(ballotix_station_open(&d, nullptr, nullptr, &s).err), QString("BALLOTIX_ERR_NONE"));
    QVERIFY(QDir(locks_->path()).entryList(QDir::Files).contains(lockName + ".lock"));
    ballotix_station_close(s);
}

// Names the operation of a row, since the calls themselves need a station that does not exist
// while the table is filled. requestFrames() maps each value to its call.
enum class Op {
    Firmware,
    Check,
    Room,
    FixRoom,
    ClearFixRoom,
    RoomAndClear,
    Welcome,
    LongLine,
    Get,
    Login,
    LoginNone
};
Q_DECLARE_METATYPE(Op)

void TestStation24::requestFrames_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QStringList>("requests");

    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = link == G24Link::Hid ? "hid" : "serial";
        // A request without data carries the length 00.
        QTest::addRow("%s: firmware", name) << link << Op::Firmware << QStringList{"1600"};
        // The letters travel as plain ASCII, 43 and 44 for C and D, without the offset or check
        // byte used for first-generation stations.
        QTest::addRow("%s: frequency check", name) << link << Op::Check << QStringList{"50024344"};
        // Two queries without data, 11 and 18, come before the write 12 02 42 43 for "BC".
        QTest::addRow("%s: room code, after the state and the fixed room", name)
            << link << Op::Room << QStringList{"1100", "1800", "12024243"};
        QTest::addRow("%s: fixed room", name) << link << Op::FixRoom << QStringList{"1100", "17024344"};
        // 'E' is 45, so clearing is an ordinary write of the letters EE, one past the valid A to
        // D.
        QTest::addRow("%s: no fixed room is EE", name)
            << link << Op::ClearFixRoom << QStringList{"1100", "17024545"};
        // With both items in one call, 11 is sent once and 18 not at all, because the fixed room
        // is given in the call. The fixed room is written before the room code.
        QTest::addRow("%s: room code with no fixed room", name)
            << link << Op::RoomAndClear << QStringList{"1100", "17024545", "12024142"};
        // "Hi 2" is 48 69 20 32, filled with four spaces to the 8 bytes announced by 08. The
        // lower-case letter is kept.
        QTest::addRow("%s: welcome as given, space-padded", name)
            << link << Op::Welcome << QStringList{"30084869203220202020"};
        // No request is expected, yet the call still has to succeed, even though line1 is 17
        // letters long.
        QTest::addRow("%s: LCD lines are not the station's", name) << link << Op::LongLine << QStringList{};
        // Four items are asked for and three requests go out: line1 is no more read from the
        // station than it is written to it.
        QTest::addRow("%s: reading the configuration", name)
            << link << Op::Get << QStringList{"1300", "1800", "3100"};
        // The instructor is sent as three bytes without its check byte; then 10 01 40 puts the
        // station into state 40.
        QTest::addRow("%s: login with an instructor", name)
            << link << Op::Login << QStringList{"14030F0001", "100140"};
        // A null instructor is sent as FFFFFF, the same bytes that opening uses to reset it.
        QTest::addRow("%s: login without one", name)
            << link << Op::LoginNone << QStringList{"1403FFFFFF", "100140"};
    }
}

void TestStation24::requestFrames()
{
    QFETCH(G24Link, link);
    QFETCH(Op, op);
    QFETCH(QStringList, requests);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    ballotix_status st{};
    ballotix_fw_rev rev{};
    // The last byte is the XOR of the first three, 0F ^ 00 ^ 01 = 0E, which makes the id well
    // formed.
    const uint8_t instructor[4] = {0x0F, 0x00, 0x01, 0x0E};
    auto set = [&](const QStringList &items) {
        // Kept in a named variable because both the pointer and the count are taken from it, and
        // it has to live through the call.
        const auto v = configItems(items);
        return ballotix_config_set(f.station, v.data(), uint32_t(v.size()));
    };
    switch (op) {
    case Op::Firmware:
        st = ballotix_station_fw_rev_get(f.station, &rev);
        break;
    case Op::Check:
        // The first letter is the low byte: 'C' and 'D' make 0x4443, and the request carries 43
        // before 44.
        st = ballotix_station_check_frequency(f.station, uint16_t('C' | 'D' << 8));
        break;
    case Op::Room:
        st = set({"roomcode=BC"});
        break;
    case Op::FixRoom:
        st = set({"fixroom=CD"});
        break;
    case Op::ClearFixRoom:
        st = set({"fixroom="});
        break;
    case Op::RoomAndClear:
        st = set({"fixroom=", "roomcode=AB"});
        break;
    case Op::Welcome:
        st = set({"welcome=Hi 2"});
        break;
    case Op::LongLine:
        st = set({"line1=ABCDEFGHIJKLMNOPQ", "line2=x"});
        break;
    case Op::Get: {
        auto items = configItems({"welcome", "line1", "fixroom", "roomcode"});
        st = ballotix_config_get(f.station, items.data(), int32_t(items.size()));
        break;
    }
    case Op::Login:
        st = ballotix_state_enter_login(f.station, instructor);
        break;
    case Op::LoginNone:
        st = ballotix_state_enter_login(f.station, nullptr);
        break;
    }
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_NONE"));
    // The whole list is compared, so an extra request or a changed order fails the row, not just a
    // missing one. The requests of the opening are not part of it.
    QCOMPARE(requestsOf(f.device), requests);
}

void TestStation24::firmwareRevision()
{
    QFETCH(G24Link, link);
    G24Fixture f(link);
    f.device->setFirmware(3, 17);
    QVERIFY(f.openClean());
    ballotix_fw_rev rev;
    // The EE filling shows that the call itself writes the two trailing zero bytes.
    memset(&rev, 0xEE, sizeof rev);
    QCOMPARE(ballotix_station_fw_rev_get(f.station, &rev).code, 1u);
    // Kind 1 tells this revision format from the first generation's kind 0.
    QCOMPARE(rev.kind, 1u);
    // This station has a two-part revision: 3 and 17 become 03 and 11, and the remaining two bytes
    // are zero.
    QCOMPARE(hex({rev.rev[0], rev.rev[1], rev.rev[2], rev.rev[3]}), QString("03110000"));
}

QTEST_GUILESS_MAIN(TestStation24)
#include "tst_station24.moc"
