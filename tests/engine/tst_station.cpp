// Finding, opening and closing stations; the commands' bytes on the wire.
#include "stationfixture.h"

#include <QDir>

#include <thread>

using std::chrono::milliseconds;

// Drives the station interface against an emulated bus and checks both the returned status and the
// bytes the emulated device received. Tests that need a station build a StationFixture, open it,
// carry out one operation and read the wire log; the enumeration tests use a bare emulator. The
// lock folder is shared by the slots and made once before the first of them, so checks of its
// contents must allow for files from other tests. The last two tests need no device and check
// error names and the mapping of transport codes.
class TestStation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void enumeration_data();
    void enumeration();
    void enumerationFollowsPlugging();
    void freeingNullListIsHarmless();

    void openingSequenceAndPacing();
    void openEmptyPathTakesFirstStation();
    void openFailures_data();
    void openFailures();
    void refusedOpeningLeavesNothingBehind();
    void closingSendsStop();
    void lockFileIsNamedFromThePath_data();
    void lockFileIsNamedFromThePath();

    void commandBytes_data();
    void commandBytes();
    void firmwareRevision();

    void errorNames_data();
    void errorNames();
    void transportCodes_data();
    void transportCodes();

private:
    std::unique_ptr<LockFolder> locks_;
};

void TestStation::initTestCase()
{
    // Qt Test calls this slot once, before the test functions, so the folder exists before the
    // first opening. It stays until the test object is destroyed.
    locks_ = std::make_unique<LockFolder>();
}

// One station of an enumeration row. The vendor ID is the same for the whole table and is added in
// enumeration().
struct Plugged
{
    std::string path;
    uint16_t product;
};
Q_DECLARE_METATYPE(std::vector<Plugged>)

void TestStation::enumeration_data()
{
    QTest::addColumn<std::vector<Plugged>>("plugged");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("none") << std::vector<Plugged>{} << QStringList{};
    QTest::newRow("one") << std::vector<Plugged>{{"/dev/hidraw3", 0x0150}} << QStringList{"/dev/hidraw3"};
    // The numbers 1, 7, 2 are deliberately out of order, so an enumeration that sorted its paths
    // would fail.
    QTest::newRow("several, in bus order")
        << std::vector<Plugged>{{"/dev/hidraw1", 0x0150}, {"/dev/hidraw7", 0x0150}, {"/dev/hidraw2", 0x0150}}
        << QStringList{"/dev/hidraw1", "/dev/hidraw7", "/dev/hidraw2"};
    QTest::newRow("other products are not first-generation stations")
        << std::vector<Plugged>{{"/dev/hidraw1", 0x0151}, {"/dev/hidraw2", 0x0150}, {"/dev/hidraw4", 0x1234}}
        << QStringList{"/dev/hidraw2"};
}

void TestStation::enumeration()
{
    QFETCH(std::vector<Plugged>, plugged);
    QFETCH(QStringList, found);

    StationEmulator bus;
    for (const Plugged &p : plugged)
        bus.plug(p.path, 0x1881, p.product);

    // The caller gets a list linked through next and gives the whole of it back with one call.
    ballotix_station_desc *list = ballotix_station_enumerate();
    QStringList paths;
    for (ballotix_station_desc *d = list; d; d = d->next) {
        QCOMPARE(d->version, 1u);
        QCOMPARE(d->type, uint32_t(BALLOTIX_DEVICE_FIRSTGEN_HID));
        QCOMPARE(d->open.version, 1u);
        QCOMPARE(d->open.type, uint32_t(BALLOTIX_DEVICE_FIRSTGEN_HID));
        // Copied into a QString, so the comparison after the list is freed does not touch its
        // memory.
        paths << QString::fromLatin1(d->open.path);
    }
    // An empty bus has to give a null pointer. This is checked before the list is freed, while the
    // pointer value may still be used.
    QCOMPARE(list == nullptr, found.isEmpty());
    ballotix_station_free_enumeration(list);
    QCOMPARE(paths, found);
}

void TestStation::enumerationFollowsPlugging()
{
    StationEmulator bus;
    // Enumerates afresh at each call, so a list remembered from before an unplug would give a
    // wrong count.
    auto count = [] {
        int n = 0;
        ballotix_station_desc *list = ballotix_station_enumerate();
        for (ballotix_station_desc *d = list; d; d = d->next)
            ++n;
        ballotix_station_free_enumeration(list);
        return n;
    };
    auto a = bus.plug("/dev/hidraw0");
    auto b = bus.plug("/dev/hidraw1");
    QCOMPARE(count(), 2);
    bus.unplug(a);
    QCOMPARE(count(), 1);
    bus.unplug(b);
    QCOMPARE(count(), 0);
    // The handle a outlives the unplugging, and the same emulated station can come back through
    // it.
    bus.replug(a);
    QCOMPARE(count(), 1);
}

void TestStation::freeingNullListIsHarmless()
{
    StationEmulator bus;
    QVERIFY(ballotix_station_enumerate() == nullptr);
    ballotix_station_free_enumeration(nullptr);
}

void TestStation::openingSequenceAndPacing()
{
    // The station's real timing: 50 ms before the first command and 40 ms
    // after every request.
    ballotix_timing real{};
    // Null selects the real times, which are then read back and pinned by the three comparisons
    // below.
    ballotix_timing_set(nullptr);
    ballotix_timing_get(&real);
    QCOMPARE(real.open_settle_ms, 50u);
    QCOMPARE(real.request_pause_ms, 40u);
    QCOMPARE(real.reply_timeout_ms, 5000u);

    StationFixture f(real);
    // Taken before the opening, so that the 50 ms settling time lies wholly within the measured
    // span.
    const auto start = WireClock::now();
    const ballotix_status st = f.open();
    QCOMPARE(errName(st.err), errName(BALLOTIX_ERR_NONE));
    QCOMPARE(st.code, 1u);
    QVERIFY(f.station);
    QVERIFY(ballotix_station_is_connected(f.station));

    const std::vector<WireRecord> log = f.device->wireLog();
    QCOMPARE(log.size(), size_t(3));
    // Six hex digits are three bytes: report ID 00, the leading 01 and command 12. The opening
    // sends 12, 32 and 1E, in that order.
    QCOMPARE(hex(log[0].bytes).left(6), QString("000112"));
    QCOMPARE(hex(log[1].bytes).left(10), QString("0001320004"));
    QCOMPARE(hex(log[2].bytes).left(12), QString("00011E000000"));
    // 65 bytes are the report ID and a 64-byte report, however short the request inside it is.
    for (const WireRecord &r : log)
        QCOMPARE(r.bytes.size(), size_t(65));
    // The times are checked as lower bounds: a busy machine can stretch a gap but must not make it
    // shorter than the station needs.
    QVERIFY(log[0].at - start >= milliseconds(50));
    QVERIFY(log[1].at - log[0].at >= milliseconds(40));
    QVERIFY(log[2].at - log[1].at >= milliseconds(40));

    const EmulatedStation::State s = f.device->state();
    QVERIFY(s.opened);
    // The 1E request carries zeros here, which leaves the station without an instructor.
    QVERIFY(!s.instructorSet);
    QVERIFY(f.device->nonBlocking());
    QCOMPARE(f.device->inputBuffers(), 512);
}

void TestStation::openEmptyPathTakesFirstStation()
{
    StationFixture f;
    auto second = f.emulator.plug("/dev/hidraw9");
    // The fixture's own station was plugged before /dev/hidraw9, so it is the first. The handle
    // counts show which of the two was opened.
    const ballotix_open_desc d = openDesc("");
    QCOMPARE(ballotix_station_open(&d, nullptr, nullptr, &f.station).code, 1u);
    QCOMPARE(f.device->openHandles(), 1);
    QCOMPARE(second->openHandles(), 0);
}

void TestStation::openFailures_data()
{
    QTest::addColumn<uint32_t>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("nullOut");
    QTest::addColumn<QString>("error");

    // 3 is the smallest type that is refused; 0, 1 and 2 are the station types.
    QTest::newRow("type 3") << 3u << "/dev/hidraw-emulated-0" << false << "BALLOTIX_ERR_INVALID_PARAM";
    QTest::newRow("type out of range")
        << 0xFFFFFFFFu << "/dev/hidraw-emulated-0" << false << "BALLOTIX_ERR_INVALID_PARAM";
    // Type and path are good in this row, so the missing out pointer is the one reason for
    // refusal.
    QTest::newRow("no out pointer") << 0u << "/dev/hidraw-emulated-0" << true << "BALLOTIX_ERR_INVALID_PARAM";
    QTest::newRow("nothing at the path") << 0u << "/dev/hidraw99" << false << "BALLOTIX_ERR_DEVICE_NOT_FOUND";
}

void TestStation::openFailures()
{
    QFETCH(uint32_t, type);
    QFETCH(QString, path);
    QFETCH(bool, nullOut);
    QFETCH(QString, error);

    StationFixture f;
    // Listed before the attempt because the folder is shared: the test compares before with after
    // and does not expect it to be empty.
    const QStringList before = QDir(locks_->path()).entryList(QDir::Files);
    const ballotix_open_desc d = openDesc(path.toStdString(), type);
    // Starting from a non-null value tells "set to null" from "left untouched". The pointer is
    // compared but not dereferenced.
    ballotix_station *out = reinterpret_cast<ballotix_station *>(&f); // must be overwritten
    const ballotix_status st = ballotix_station_open(&d, nullptr, nullptr, nullOut ? nullptr : &out);
    QCOMPARE(errName(st.err), error);
    QCOMPARE(st.code, 0u);
    // In the null row out was not passed at all and still holds its starting value.
    if (!nullOut)
        QVERIFY(out == nullptr);
    QCOMPARE(f.device->openHandles(), 0);
    // A bad type has to be refused before a lock file is made. For the other rows the folder is
    // not compared.
    if (type >= 3)
        QCOMPARE(QDir(locks_->path()).entryList(QDir::Files), before);
}

void TestStation::refusedOpeningLeavesNothingBehind()
{
    StationFixture f;
    // The 1 limits the refusal to a single request, which is why the second opening below can get
    // past command 32.
    f.device->setAnswer(0x32, Answer::Refuse, 1);
    const ballotix_status st = f.open();
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_CMD_NAK"));
    QVERIFY(!f.station);
    QCOMPARE(f.device->openHandles(), 0);
    // The opening stops at the refused 32: 1E is not sent, and neither is another 12 to close.
    QCOMPARE(commandsOf(f.device), QString("12 32"));

    // The lock was let go: the next open succeeds.
    QCOMPARE(f.open().code, 1u);
}

void TestStation::closingSendsStop()
{
    StationFixture f;
    QVERIFY(f.openClean());
    // Voting is started first, so that the 12 sent by closing has something to end.
    QCOMPARE(ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_MULTIPLE_CHOICE).code, 1u);
    QVERIFY(f.device->state().voting);
    // Drops the requests of the vote start, leaving just those of the closing in the log.
    f.device->clearWireLog();

    const ballotix_status st = ballotix_station_close(f.station);
    // The handle is not valid after closing, so the fixture's copy is cleared before it can be
    // used again.
    f.station = nullptr;
    QCOMPARE(st.code, 1u);
    QCOMPARE(commandsOf(f.device), QString("12"));
    QVERIFY(!f.device->state().voting);
    QCOMPARE(f.device->openHandles(), 0);
    // Closing null reports success, so callers may close without asking whether the opening
    // worked.
    QCOMPARE(ballotix_station_close(nullptr).code, 1u);
}

void TestStation::lockFileIsNamedFromThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("lockName");
    // 64-bit FNV-1a of the path's bytes, in upper-case hexadecimal.
    QTest::newRow("a") << "a"
                       << "ballotix_2_AF63DC4C8601EC8C";
    // The names are literals, so a change in the hash cannot go unnoticed. For "a" the start value
    // CBF29CE484222325 is XORed with 61 and multiplied by 100000001B3 modulo 2^64, giving
    // AF63DC4C8601EC8C. "foobar" repeats that step for six bytes, in order.
    QTest::newRow("foobar") << "foobar"
                            << "ballotix_2_85944171F73967E8";
}

void TestStation::lockFileIsNamedFromThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, lockName);

    StationFixture f;
    // The fixture's own station sits at another path; one must be plugged at this path for the
    // opening to find it.
    auto device = f.emulator.plug(path.toStdString());
    const ballotix_open_desc d = openDesc(path.toStdString());
    QCOMPARE(ballotix_station_open(&d, nullptr, nullptr, &f.station).code, 1u);
    // Looks for the name among others, since earlier tests may have left files in the shared
    // folder.
    QVERIFY(QDir(locks_->path()).entryList(QDir::Files).contains(lockName + ".lock"));
}

// Names the call a row stands for. The table is filled before a station exists, so it can hold
// just this value, which commandBytes() turns into a call.
enum class Op {
    SetRoom,
    SetFixed,
    ClearFixed,
    Welcome,
    Line1,
    Line2,
    Numeric,
    Quiz,
    Instructor,
    Check,
    Login
};
Q_DECLARE_METATYPE(Op)

void TestStation::commandBytes_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("wire"); // the last request written, after report ID 0

    // Room code: first letter - 0x20, second letter, XOR of the two.
    QTest::newRow("room code BC") << Op::SetRoom
                                  << "01102243"
                                     "61";
    // Fixed room: the letters as nibbles A to D, twice.
    QTest::newRow("fixed room AB") << Op::SetFixed << "0121ABAB";
    // An empty room gives 0000, which cannot be mistaken for a room, as the letters A to D use the
    // nibbles A to D.
    QTest::newRow("no fixed room") << Op::ClearFixed << "01210000";
    // Welcome: 0x80 + index in the display set, padded with spaces, XOR check.
    QTest::newRow("welcome Hi2") << Op::Welcome
                                 << "012992808280808080"
                                    "8010";
    // "Q1" is 51 31, and 14 spaces fill the line to 16 characters.
    QTest::newRow("lcd line 1") << Op::Line1 << "01135131" + QString("20").repeated(14);
    // An empty text still sends 16 spaces, so it blanks the line.
    QTest::newRow("lcd line 2") << Op::Line2 << "0114" + QString("20").repeated(16);
    QTest::newRow("numeric vote mode") << Op::Numeric << "0119670000";
    // The call passes 12 and 5 as its last two arguments, and they go out the other way round: 05,
    // then 0C.
    QTest::newRow("quiz mode") << Op::Quiz << "01196A050C";
    // Just three id bytes are sent. The fourth byte of the array is missing from the request, and
    // the zeros required after 56 prove it.
    QTest::newRow("instructor") << Op::Instructor << "011E123456";
    // 'A' is 41 - 20 = 21, 'B' stays 42, then 05. The check byte covers all three: 21 ^ 42 ^ 05 =
    // 66.
    QTest::newRow("frequency check AB") << Op::Check << "012A21420566";
    // Made by the same call as the instructor row; the two rows look for different requests of
    // that one call.
    QTest::newRow("login") << Op::Login << "0116";
}

void TestStation::commandBytes()
{
    QFETCH(Op, op);
    QFETCH(QString, wire);

    StationFixture f;
    f.device->setTimeScale(0.001);
    QVERIFY(f.openClean());
    ballotix_status st{};
    const std::array<uint8_t, 4> instructor = withCheck({0x12, 0x34, 0x56});
    switch (op) {
    case Op::SetRoom:
        // 'B' is 42 - 20 = 22 and 'C' stays 43; 22 ^ 43 = 61 is the check byte. The temporary from
        // configItems lives until the end of the whole statement, so data() stays valid during the
        // call.
        st = ballotix_config_set(f.station, configItems({"roomcode=BC"}).data(), 1);
        break;
    case Op::SetFixed:
        st = ballotix_config_set(f.station, configItems({"fixroom=AB"}).data(), 1);
        break;
    case Op::ClearFixed:
        st = ballotix_config_set(f.station, configItems({"fixroom="}).data(), 1);
        break;
    case Op::Welcome:
        // 'H' gives 92, 'i' gives 80 just like the padding, and '2' gives 82. With five more 80s
        // these are eight bytes, whose XOR is 10.
        st = ballotix_config_set(f.station, configItems({"welcome=Hi2"}).data(), 1);
        break;
    case Op::Line1:
        st = ballotix_config_set(f.station, configItems({"line1=Q1"}).data(), 1);
        break;
    case Op::Line2:
        st = ballotix_config_set(f.station, configItems({"line2="}).data(), 1);
        break;
    case Op::Numeric:
        st = ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_NUMERIC);
        break;
    case Op::Quiz:
        st = ballotix_state_enter_quizzing(f.station, 2, 12, 5);
        break;
    case Op::Instructor:
    case Op::Login:
        st = ballotix_state_enter_login(f.station, instructor.data());
        break;
    case Op::Check:
        // The first letter goes into the low byte and the second into the high byte: 'A' and 'B'
        // make 0x4241.
        st = ballotix_station_check_frequency(f.station, uint16_t('A' | 'B' << 8));
        break;
    }
    QCOMPARE(errName(st.err), errName(BALLOTIX_ERR_NONE));

    const std::vector<WireRecord> log = f.device->wireLog();
    QVERIFY(!log.empty());
    // The second byte of the expected text is the command: "01102243..." gives 0x10.
    const uint8_t wanted = static_cast<uint8_t>(wire.mid(2, 2).toUInt(nullptr, 16));
    const WireRecord *found = nullptr;
    // There is no break, so the last request with this command wins. found points into log, which
    // therefore has to stay alive and unchanged.
    for (const WireRecord &r : log) {
        if (r.command() == wanted)
            found = &r;
    }
    QVERIFY2(found, qPrintable("no request " + wire.mid(2, 2) + " among " + commandsOf(f.device)));
    const QString written = hex(found->bytes);
    QCOMPARE(written.left(2), QString("00"));
    QCOMPARE(written.mid(2, wire.size()), wire);
    // The rest of the report has to be zero: "0116" is 2 bytes, so 62 zero bytes follow. Stale
    // bytes from a longer earlier request would fail here.
    QCOMPARE(written.mid(2 + wire.size()), QString("00").repeated(64 - wire.size() / 2));
}

void TestStation::firmwareRevision()
{
    StationFixture f;
    f.device->setFirmware({9, 8, 7, 6});
    QVERIFY(f.openClean());
    ballotix_fw_rev rev;
    // Filled with EE so that a field the call did not write cannot pass for the expected kind of
    // 0.
    memset(&rev, 0xEE, sizeof rev);
    const ballotix_status st = ballotix_station_fw_rev_get(f.station, &rev);
    QCOMPARE(st.code, 1u);
    QCOMPARE(rev.kind, 0u);
    // The four bytes come back in the order the station holds them, without swapping.
    QCOMPARE(hex({rev.rev[0], rev.rev[1], rev.rev[2], rev.rev[3]}), QString("09080706"));
    QCOMPARE(commandsOf(f.device), QString("15"));
}

void TestStation::errorNames_data()
{
    QTest::addColumn<uint32_t>("code");
    QTest::addColumn<QString>("name");
    // The position in this table is the error code, so the order of the names matters and the loop
    // bound has to match their number.
    const char *names[] = {
        "NONE", "INVALID_PARAM", "INVALID_VALUE",  "INVALID_STATE_CHANGE", "TIMEOUT",    "DEVICE_NOT_FOUND",
        "IO",   "CMD_NAK",       "STATE_CONFLICT", "DATA_CONFLICT",        "DATA_ALLOC", "DEVICE_IN_USE"};
    for (uint32_t i = 0; i < 12; ++i)
        QTest::addRow("%u", i) << i << QString("BALLOTIX_ERR_") + names[i];
    // 12 is the first code past the table; it and the largest value have to give the unknown name,
    // not a read beyond the end.
    QTest::newRow("12") << 12u << "BALLOTIX_ERR_UNKNOWN";
    QTest::newRow("max") << 0xFFFFFFFFu << "BALLOTIX_ERR_UNKNOWN";
}

void TestStation::errorNames()
{
    QFETCH(uint32_t, code);
    QFETCH(QString, name);
    QCOMPARE(errName(code), name);
}

void TestStation::transportCodes_data()
{
    QTest::addColumn<uint32_t>("transport");
    QTest::addColumn<QString>("error");
    // The position is the transport code. Codes 1, 3 and 7 share the IO error, so the mapping
    // cannot be reversed.
    const char *mapped[] = {"NONE",
                            "IO",
                            "TIMEOUT",
                            "IO",
                            "INVALID_PARAM",
                            "DATA_ALLOC",
                            "DEVICE_NOT_FOUND",
                            "IO",
                            "CMD_NAK",
                            "STATE_CONFLICT",
                            "DATA_CONFLICT",
                            "DEVICE_IN_USE"};
    for (uint32_t i = 0; i < 12; ++i)
        QTest::addRow("%u", i) << i << QString("BALLOTIX_ERR_") + mapped[i];
    // Codes past the table become the IO error, so an unknown code is still reported as a failure.
    QTest::newRow("12") << 12u << "BALLOTIX_ERR_IO";
    QTest::newRow("large") << 1000u << "BALLOTIX_ERR_IO";
}

void TestStation::transportCodes()
{
    QFETCH(uint32_t, transport);
    QFETCH(QString, error);
    // Compared by name, so a failing row prints readable errors instead of two numbers.
    QCOMPARE(errName(ballotix_map_transport_error(transport)), error);
}

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
