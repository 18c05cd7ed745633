// How the 2.4 GHz transport matches replies to its one pending request, and
// how it reports refusals, wrong replies, silence, failed writes, a busy
// link and a station that goes away.
#include "engine/station/g24/g24transport.h"
#include "engine/station/transportcodes.h"
#include "g24fixture.h"

#include <future>

using std::chrono::milliseconds;

// Drives an emulated 2.4 GHz station over HID and serial links and checks what the caller gets
// when a reply matches, refuses, strays or never comes. The data functions fill tables of links,
// replies and arguments; the tests set the emulated device's behaviour through G24Fixture, make a
// request, then compare the status, the events and the frames logged on the wire. The busy-link
// and argument tests create a bare transport themselves, while the others send through the public
// calls. A test that shortens the reply time-out puts the ordinary one back before it goes on.
class TestStation24Replies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void replyMatching_data();
    void replyMatching();
    void lateReplyBecomesBadInput_data() { addLinkRows(); }
    void lateReplyBecomesBadInput();
    void writeFailure_data() { addLinkRows(); }
    void writeFailure();
    void shortSerialWritesAreRepeated();
    void stationGoes_data();
    void stationGoes();
    void secondRequestOnBusyLink_data() { addLinkRows(); }
    void secondRequestOnBusyLink();
    void argumentsRefusedBeforeSending_data();
    void argumentsRefusedBeforeSending();

private:
    // Owned by the test object, so it lives from initTestCase until after the last test function.
    std::unique_ptr<LockFolder> locks_;
};

void TestStation24Replies::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

// Selects the public call a row makes. Welcome needs one plain write, Firmware one data reply, and
// Room reads from the station before it may write.
enum class Req { Welcome, Firmware, Room };
// Qt Test keeps column values in QVariant, so an enum used as a column has to be a known metatype.
Q_DECLARE_METATYPE(Req)

namespace {

// Runs one request and hands its status back unchanged; rev is filled only by the Firmware case.
// The config calls point into the local items vector, which lives until the call has returned.
ballotix_status perform(ballotix_station *s, Req r, ballotix_fw_rev *rev)
{
    switch (r) {
    case Req::Welcome: {
        const auto items = configItems({"welcome=HELLO"});
        return ballotix_config_set(s, items.data(), 1);
    }
    case Req::Firmware:
        return ballotix_station_fw_rev_get(s, rev);
    case Req::Room: {
        // The room code is item 1, so a row whose room step fails expects extra to be 1, the index
        // of the failing item.
        const auto items = configItems({"welcome=HELLO", "roomcode=CD"});
        return ballotix_config_set(s, items.data(), 2);
    }
    }
    return {};
}

} // namespace

// Replies are written as hex frames: a leading byte, a payload length, then the payload. AA0130 is
// thus an acknowledgement (AA) with one payload byte that names request 30, and BB in front makes
// it a refusal.
void TestStation24Replies::replyMatching_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<Req>("req");
    QTest::addColumn<uint8_t>("command"); // the request whose reply is replaced
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<quint64>("extra");
    QTest::addColumn<QStringList>("events");

    // Both links get the same rows, since matching must not depend on how the bytes travel.
    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = link == G24Link::Hid ? "hid" : "serial";
        QTest::addRow("%s: its own acknowledgement", name)
            << link << Req::Welcome << uint8_t(0x30) << "AA0130"
            << "BALLOTIX_ERR_NONE" << quint64(0) << QStringList{};
        // Length 02 with payload 30 99: the first payload byte names the request and the extra
        // byte does not spoil the match.
        QTest::addRow("%s: an acknowledgement with more after it", name)
            << link << Req::Welcome << uint8_t(0x30) << "AA023099"
            << "BALLOTIX_ERR_NONE" << quint64(0) << QStringList{};
        // Acknowledges 12 while 30 is pending. The frame is reported as bad input and the request
        // goes on waiting until it times out.
        QTest::addRow("%s: another request's acknowledgement is stray", name)
            << link << Req::Welcome << uint8_t(0x30) << "AA0112"
            << "BALLOTIX_ERR_TIMEOUT" << quint64(0) << QStringList{"bad 1 AA0112"};
        QTest::addRow("%s: an acknowledgement too short to name a request", name)
            << link << Req::Welcome << uint8_t(0x30) << "AA00"
            << "BALLOTIX_ERR_TIMEOUT" << quint64(0) << QStringList{"bad 1 AA00"};
        QTest::addRow("%s: refusal", name) << link << Req::Welcome << uint8_t(0x30) << "BB0130"
                                           << "BALLOTIX_ERR_CMD_NAK" << quint64(0) << QStringList{};
        // The frame starts with the pending request's own number, so it is not stray, but a write
        // expects an acknowledgement and this counts as a refusal.
        QTest::addRow("%s: a reply naming the request that does not acknowledge it", name)
            << link << Req::Welcome << uint8_t(0x30) << "300100"
            << "BALLOTIX_ERR_CMD_NAK" << quint64(0) << QStringList{};
        // A data reply starts with the request's number instead of AA. Here 05 counts AA BB CC 01
        // 02, and the last two bytes are the revision the test reads back.
        QTest::addRow("%s: data reply", name) << link << Req::Firmware << uint8_t(0x16) << "1605AABBCC0102"
                                              << "BALLOTIX_ERR_NONE" << quint64(0) << QStringList{};
        // Four payload bytes where five are needed. The number still matches, so the request ends
        // at once with an I/O error and no bad-input event; the six-byte row below behaves the
        // same way.
        QTest::addRow("%s: data reply too short", name)
            << link << Req::Firmware << uint8_t(0x16) << "1604AABBCC01"
            << "BALLOTIX_ERR_IO" << quint64(0) << QStringList{};
        QTest::addRow("%s: data reply too long", name)
            << link << Req::Firmware << uint8_t(0x16) << "1606AABBCC010203"
            << "BALLOTIX_ERR_IO" << quint64(0) << QStringList{};
        QTest::addRow("%s: a data request refused", name)
            << link << Req::Firmware << uint8_t(0x16) << "BB0116"
            << "BALLOTIX_ERR_CMD_NAK" << quint64(0) << QStringList{};
        QTest::addRow("%s: another request's data is stray", name)
            << link << Req::Firmware << uint8_t(0x16) << "13024142"
            << "BALLOTIX_ERR_TIMEOUT" << quint64(0) << QStringList{"bad 1 13024142"};
        // Three bytes, as a state reply would be: still a refusal.
        QTest::addRow("%s: the state read refused", name)
            << link << Req::Room << uint8_t(0x11) << "BB0111"
            << "BALLOTIX_ERR_CMD_NAK" << quint64(1) << QStringList{};
        // An acknowledgement carries no state, so it cannot complete a read even though it names
        // the right request.
        QTest::addRow("%s: the state read acknowledged instead of answered", name)
            << link << Req::Room << uint8_t(0x11) << "AA0111"
            << "BALLOTIX_ERR_IO" << quint64(1) << QStringList{};
        // The state byte is 80, the value of the voting state, and a room code may only be changed
        // while the station is idle.
        QTest::addRow("%s: the station not idle", name)
            << link << Req::Room << uint8_t(0x11) << "110180"
            << "BALLOTIX_ERR_STATE_CONFLICT" << quint64(1) << QStringList{};
        // Payload 41 42 is the fixed room AB. A fixed room that is set rules out changing the room
        // code alone.
        QTest::addRow("%s: a fixed room set", name)
            << link << Req::Room << uint8_t(0x18) << "18024142"
            << "BALLOTIX_ERR_DATA_CONFLICT" << quint64(1) << QStringList{};
    }
}

// Replaces the reply to one command, runs the row's call and checks both the status and the
// bad-input events left behind.
void TestStation24Replies::replyMatching()
{
    QFETCH(G24Link, link);
    QFETCH(Req, req);
    QFETCH(uint8_t, command);
    QFETCH(QString, reply);
    QFETCH(QString, error);
    QFETCH(quint64, extra);
    QFETCH(QStringList, events);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    // Only this command's reply is replaced. Other requests made by the same call get the
    // emulator's usual answers, which lets the Room rows reach the step they are about.
    f.device->setReply(command, fromHex(reply));

    ballotix_fw_rev rev{};
    // Rows with a stray reply wait out the whole time-out, so it is kept short.
    setReplyTimeout(150);
    const ballotix_status st = perform(f.station, req, &rev);
    setOrdinaryReplyTimeout();
    QCOMPARE(errName(st.err), error);
    QCOMPARE(st.code, error == "BALLOTIX_ERR_NONE" ? 1u : 0u);
    QCOMPARE(quint64(st.extra), extra);
    if (st.code && req == Req::Firmware)
        QCOMPARE(hex({rev.rev[0], rev.rev[1]}), QString("0102"));

    // A frame that completes nothing reaches the parser.
    f.device->sendFrame({0x7F, 0x00});
    // The 7F frame is a marker. Once it is the newest event, bad input caused by the earlier reply
    // has already been delivered, so the list can be compared without a fixed delay.
    QVERIFY(f.events.waitUntil([](const std::vector<BallotixEventData> &ev) {
        return !ev.empty() && ev.back().bad_input.data[0] == 0x7F;
    }));
    QStringList seen;
    for (const BallotixEventData &e : f.events.events()) {
        QCOMPARE(e.type, uint32_t(BALLOTIX_EVENT_BAD_INPUT));
        // Leaves the marker out, so only events caused by the row's reply are compared.
        if (e.bad_input.data[0] != 0x7F)
            seen << QString("bad %1 %2").arg(e.bad_input.reason).arg(badBytes(e));
    }
    QCOMPARE(seen, events);
    // Holds for the failing rows too: neither a refusal, a malformed reply nor a time-out drops
    // the link.
    QVERIFY(ballotix_station_is_connected(f.station));
}

void TestStation24Replies::lateReplyBecomesBadInput()
{
    QFETCH(G24Link, link);
    G24Fixture f(link);
    QVERIFY(f.openClean());
    // Keeps back one reply to request 10, so the station has answered but nothing arrives in time.
    f.device->setAnswer(0x10, Answer::Hold, 1);

    setReplyTimeout(60);
    QCOMPARE(errName(ballotix_state_enter_voting(f.station, 0).err), QString("BALLOTIX_ERR_TIMEOUT"));
    setOrdinaryReplyTimeout();
    // The time-out is told through the status alone; no event goes with it.
    QVERIFY(f.events.events().empty());
    // The acknowledgement now finds no pending request and must not be credited to a later one.
    f.device->releaseHeld();
    QVERIFY(f.events.waitForCount(1));
    const BallotixEventData e = f.events.events().front();
    QCOMPARE(e.type, uint32_t(BALLOTIX_EVENT_BAD_INPUT));
    QCOMPARE(e.bad_input.reason, uint32_t(BALLOTIX_BAD_UNRECOGNISED));
    QCOMPARE(badBytes(e), QString("AA0110"));
    // The timed-out request left the handle idle.
    QCOMPARE(errName(ballotix_state_exit_voting(f.station, nullptr, 0, nullptr, 0).err),
             QString("BALLOTIX_ERR_STATE_CONFLICT"));
}

void TestStation24Replies::writeFailure()
{
    QFETCH(G24Link, link);
    G24Fixture f(link);
    QVERIFY(f.openClean());
    // Writes fail until this is switched off again further down.
    f.device->setWriteFailure(true);
    const auto start = WireClock::now();
    QCOMPARE(errName(ballotix_state_enter_voting(f.station, 0).err), QString("BALLOTIX_ERR_IO"));
    // At once, not after the reply time-out.
    QVERIFY(WireClock::now() - start < milliseconds(fastTiming().reply_timeout_ms));
    QVERIFY(f.device->requests().empty());
    // Only the serial port keeps an error condition that has to be cleared after a failed write,
    // here exactly once.
    if (link == G24Link::Serial)
        QCOMPARE(f.device->port().errorsCleared, 1);
    // A failed write does not lose the link.
    f.device->setWriteFailure(false);
    QVERIFY(ballotix_station_is_connected(f.station));
    QCOMPARE(errName(ballotix_state_enter_voting(f.station, 0).err), QString("BALLOTIX_ERR_NONE"));
    // Proves that the retry reached the station, not just that the call reported success.
    QCOMPARE(int(f.device->g24State().stationState), 0x80);
}

void TestStation24Replies::shortSerialWritesAreRepeated()
{
    G24Fixture f(G24Link::Serial);
    // Three bytes per write: every frame of the opening needs several.
    f.device->setWriteLimit(3);
    // Uses open and not openClean because the opening's own frames are part of the log compared
    // below.
    QCOMPARE(errName(f.open().err), QString("BALLOTIX_ERR_NONE"));
    const auto items = configItems({"welcome=ABCDEFGH"});
    QCOMPARE(errName(ballotix_config_set(f.station, items.data(), 1).err), QString("BALLOTIX_ERR_NONE"));
    // The log shows whole frames, so the pieces were joined in order. The last one is ten bytes,
    // 30, length 08 and eight letters, which takes at least four writes at three bytes each.
    QCOMPARE(requestsOf(f.device), (QStringList{"100100", "530100", "1403FFFFFF", "30084142434445464748"}));
    QCOMPARE(f.device->g24State().welcome, std::string("ABCDEFGH"));
}

// Two ways of losing the station: the device vanishes, or it stays plugged in and the serial
// link's presence test fails.
enum class Gone { Unplugged, PresenceTestFails };
Q_DECLARE_METATYPE(Gone)

void TestStation24Replies::stationGoes_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<Gone>("how");
    QTest::newRow("hid unplugged") << G24Link::Hid << Gone::Unplugged;
    QTest::newRow("serial unplugged") << G24Link::Serial << Gone::Unplugged;
    QTest::newRow("serial presence test fails") << G24Link::Serial << Gone::PresenceTestFails;
}

// Loses the station while a request is pending and checks that the request ends early, that one
// "gone" event follows the earlier vote, and that later calls send nothing.
void TestStation24Replies::stationGoes()
{
    QFETCH(G24Link, link);
    QFETCH(Gone, how);

    // A time-out far beyond the test's wait: only the station's going can
    // end the pending request.
    ballotix_timing t = fastTiming();
    t.reply_timeout_ms = 60000;
    G24Fixture f(link, t);
    QVERIFY(f.openClean());
    // A vote delivered before the loss must survive it and stay ahead of the "gone" event.
    f.device->sendVote({1, 2, 3}, 'A', 1);
    QVERIFY(f.events.waitForCount(1));
    f.device->setAnswer(0x16, Answer::Silent);

    // The call blocks until it is answered or fails, so it runs on a second thread while this one
    // removes the station.
    auto pending = std::async(std::launch::async, [&] {
        ballotix_fw_rev rev{};
        return ballotix_station_fw_rev_get(f.station, &rev);
    });
    // Waits until the request is on the wire. Removing the station sooner could test a call
    // refused up front instead of one cut short.
    QTRY_VERIFY_WITH_TIMEOUT(!f.device->requests().empty(), 5000);
    if (how == Gone::Unplugged)
        f.emulator.unplug(f.device);
    else
        f.device->setPresenceFailure(true);
    QVERIFY(pending.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    QCOMPARE(errName(pending.get().err), QString("BALLOTIX_ERR_IO"));
    QVERIFY(f.events.waitForCount(2));
    const auto events = f.events.events();
    // Exactly two events, so the loss is reported once even with a request pending.
    QCOMPARE(events.size(), size_t(2));
    QCOMPARE(describe(events[0]), QString("choice 010203/00 1"));
    QCOMPARE(describe(events[1]), QString("gone"));
    QVERIFY(!ballotix_station_is_connected(f.station));

    // Nothing more reaches the station.
    f.device->clearWireLog();
    QCOMPARE(errName(ballotix_state_enter_login(f.station, nullptr).err), QString("BALLOTIX_ERR_IO"));
    const auto items = configItems({"roomcode=BB"});
    QCOMPARE(errName(ballotix_config_set(f.station, items.data(), 1).err), QString("BALLOTIX_ERR_IO"));
    QVERIFY(f.device->requests().empty());
    // Closing must still release everything after the station has gone: the port is closed and no
    // device handle stays open.
    f.close();
    QVERIFY(!f.device->port().open);
    QCOMPARE(f.device->openHandles(), 0);
}

void TestStation24Replies::secondRequestOnBusyLink()
{
    QFETCH(G24Link, link);
    // One handle's lock already keeps its requests apart, so this is the
    // link's own guard, seen at the transport.
    G24Fixture f(link);
    // The fixture's own station is never opened here, so this transport has the device to itself.
    g24_transport *t = g24_create(link == G24Link::Hid ? G24_LINK_HID : G24_LINK_SERIAL);
    QVERIFY(t);
    QCOMPARE(g24_open(t, f.device->path().c_str(), nullptr, nullptr), uint32_t(BX_T_DONE));
    f.device->clearWireLog();
    // Holding the first reply keeps the link busy for as long as the test needs.
    f.device->setAnswer(0x10, Answer::Hold, 1);

    auto first = std::async(std::launch::async, [t] { return g24_set_state(t, G24_STATE_VOTING); });
    // The first request must own the link before the second is tried, or the two could change
    // places.
    QTRY_VERIFY_WITH_TIMEOUT(!f.device->requests().empty(), 5000);

    // Refused at once instead of queued. Only 100180, the first request, appears in the log, so
    // the refused one sent nothing.
    const uint32_t second = g24_set_room(t, 'B', 'C');
    QCOMPARE(second, uint32_t(BX_T_BUSY));
    QCOMPARE(errName(ballotix_map_transport_error(second)), QString("BALLOTIX_ERR_DATA_ALLOC"));
    QCOMPARE(requestsOf(f.device), QStringList{"100180"});

    // The first request still completes normally, so the refusal did not disturb the pending one.
    f.device->releaseHeld();
    QVERIFY(first.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    QCOMPARE(first.get(), uint32_t(BX_T_DONE));
    // A further request succeeds, which shows that the busy mark was taken off.
    QCOMPARE(g24_set_state(t, G24_STATE_IDLE), uint32_t(BX_T_DONE));
    g24_close(t);
    g24_destroy(t);
}

// Selects which transport function gets the row's bytes.
enum class TReq { State, Room, FixedRoom, Instructor, Check, Feedback, Remotes };
Q_DECLARE_METATYPE(TReq)

void TestStation24Replies::argumentsRefusedBeforeSending_data()
{
    QTest::addColumn<TReq>("req");
    QTest::addColumn<QByteArray>("arg");
    QTest::addColumn<bool>("sent");

    QTest::newRow("state login") << TReq::State << QByteArray("\x40", 1) << true;
    QTest::newRow("state voting") << TReq::State << QByteArray("\x80", 1) << true;
    // C0 is 40 and 80 together. Each is a valid state alone, but the combination is not.
    QTest::newRow("state 0xC0") << TReq::State << QByteArray("\xC0", 1) << false;
    QTest::newRow("state 0x20") << TReq::State << QByteArray("\x20", 1) << false;
    QTest::newRow("room AD") << TReq::Room << QByteArray("AD") << true;
    // A room code takes the letters A to D, in upper case, so E is just past the end.
    QTest::newRow("room AE") << TReq::Room << QByteArray("AE") << false;
    QTest::newRow("room lower case") << TReq::Room << QByteArray("ab") << false;
    // E is allowed in a fixed room, though not in every place: EE and EB pass while BE does not.
    QTest::newRow("fixed room EE") << TReq::FixedRoom << QByteArray("EE") << true;
    QTest::newRow("fixed room EB") << TReq::FixedRoom << QByteArray("EB") << true;
    QTest::newRow("fixed room BE") << TReq::FixedRoom << QByteArray("BE") << false;
    QTest::newRow("fixed room FF") << TReq::FixedRoom << QByteArray("FF") << false;
    QTest::newRow("check DD") << TReq::Check << QByteArray("DD") << true;
    QTest::newRow("check EE") << TReq::Check << QByteArray("EE") << false;
    // The fourth byte checks the first three, and 00 is right for 01 02 03. The explicit length is
    // needed because a zero byte would otherwise end the array.
    QTest::newRow("instructor, right check byte")
        << TReq::Instructor << QByteArray("\x01\x02\x03\x00", 4) << true;
    QTest::newRow("instructor, wrong check byte")
        << TReq::Instructor << QByteArray("\x01\x02\x03\x01", 4) << false;
    QTest::newRow("four answers") << TReq::Feedback << QByteArray("ABCE") << true;
    // A, B, C and E pass in the row above, so it is the count that is refused here: four answers
    // are the limit.
    QTest::newRow("five answers") << TReq::Feedback << QByteArray("ABCDE") << false;
    QTest::newRow("answer F") << TReq::Feedback << QByteArray("F") << false;
    QTest::newRow("answer X") << TReq::Feedback << QByteArray("X") << false;
    // A remote takes four bytes, so 20 bytes are five remotes and 24 are six, one over the limit.
    QTest::newRow("five remotes") << TReq::Remotes << QByteArray(20, '\0') << true;
    QTest::newRow("six remotes") << TReq::Remotes << QByteArray(24, '\0') << false;
    // The first remote is valid and the second is not; one bad entry refuses the whole list.
    QTest::newRow("a remote with a wrong check byte")
        << TReq::Remotes << QByteArray("\0\0\0\0\x01\x02\x03\x04", 8) << false;
}

void TestStation24Replies::argumentsRefusedBeforeSending()
{
    QFETCH(TReq, req);
    QFETCH(QByteArray, arg);
    QFETCH(bool, sent);

    G24Fixture f(G24Link::Hid);
    g24_transport *t = g24_create(G24_LINK_HID);
    QVERIFY(t);
    QCOMPARE(g24_open(t, f.device->path().c_str(), nullptr, nullptr), uint32_t(BX_T_DONE));
    // Drops the frames sent by the opening, so the count at the end covers this one request.
    f.device->clearWireLog();
    const auto *bytes = reinterpret_cast<const uint8_t *>(arg.constData());
    // Starts as a code that no row expects, so a request type without a case would fail the
    // comparison.
    uint32_t rc = BX_T_IO;
    switch (req) {
    case TReq::State:
        rc = g24_set_state(t, bytes[0]);
        break;
    case TReq::Room:
        rc = g24_set_room(t, arg[0], arg[1]);
        break;
    case TReq::FixedRoom:
        rc = g24_set_fixed_room(t, arg[0], arg[1]);
        break;
    case TReq::Check:
        rc = g24_check_frequency(t, arg[0], arg[1]);
        break;
    case TReq::Instructor:
        rc = g24_set_instructor(t, bytes);
        break;
    case TReq::Feedback:
        rc = g24_answer_feedback(t, arg.constData(), size_t(arg.size()), false);
        break;
    case TReq::Remotes:
        // Views the flat bytes as rows of four; the count is in remotes, not bytes.
        rc = g24_feedback_remotes(t, reinterpret_cast<const uint8_t(*)[4]>(bytes), size_t(arg.size() / 4));
        break;
    }
    QCOMPARE(rc, sent ? uint32_t(BX_T_DONE) : uint32_t(BX_T_BAD_ARG));
    // A refused argument must leave the wire untouched, and an accepted one costs exactly one
    // frame.
    QCOMPARE(f.device->requests().size(), size_t(sent ? 1 : 0));
    g24_close(t);
    g24_destroy(t);
}

QTEST_GUILESS_MAIN(TestStation24Replies)
#include "tst_station24replies.moc"
