// How the library reports a station that does not answer, refuses, cannot be
// written to or goes away, and a link that is already busy.
#include "engine/station/fg/fgtransport.h"
#include "engine/station/transportcodes.h"
#include "stationfixture.h"

#include <future>

using std::chrono::milliseconds;

// Runs library calls against an emulated station told to stay silent, hold its reply, refuse, fail
// writes or be unplugged, and checks the error, the status code and the wire. Data rows pick a
// request by its Call value and, where needed, the command to spoil; call() turns that value into
// the library call. Each test builds its own StationFixture, so device and handle start afresh.
// The lock folder serves the whole run, and a test that shortens the reply time-out puts it back
// itself.
class TestStationErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unanswered_data();
    void unanswered();
    void lateReplyBecomesBadInput();
    void replyWithinTheTimeout();
    void refused_data();
    void refused();
    void writeFailure_data();
    void writeFailure();
    void unplugWhileReading();
    void unplugEndsAWaitingRequest();
    void secondRequestOnBusyLink();

private:
    std::unique_ptr<LockFolder> locks_;
};

namespace {

// A data row carries a value and not a call, so the arguments of each request are fixed in call().
enum class Call { FwRev, Login, Vote, Quiz, ExitLogin, Check, SetRoom, SetWelcome, SetLine, GetRoom };

// Runs the request with fixed arguments that work on a willing station, so an error comes from
// what the station was told to do. Values that are read get dropped; only the status goes back.
ballotix_status call(ballotix_station *s, Call c)
{
    ballotix_fw_rev rev{};
    switch (c) {
    case Call::FwRev:
        return ballotix_station_fw_rev_get(s, &rev);
    case Call::Login:
        return ballotix_state_enter_login(s, nullptr);
    case Call::Vote:
        return ballotix_state_enter_voting(s, BALLOTIX_VOTE_MULTIPLE_CHOICE);
    case Call::Quiz:
        return ballotix_state_enter_quizzing(s, 2, 1, 3);
    case Call::ExitLogin:
        return ballotix_state_exit_login(s);
    case Call::Check:
        // The first letter goes in the low byte, the second in the high one: 'A' is 0x41 and 'B'
        // is 0x42, which gives 0x4241.
        return ballotix_station_check_frequency(s, uint16_t('A' | 'B' << 8));
    // The braces give items a scope of its own; without them later case labels would jump past its
    // initialisation, which C++ does not allow.
    case Call::SetRoom: {
        const auto items = configItems({"roomcode=CD"});
        return ballotix_config_set(s, items.data(), 1);
    }
    case Call::SetWelcome: {
        const auto items = configItems({"welcome=HI"});
        return ballotix_config_set(s, items.data(), 1);
    }
    case Call::SetLine: {
        const auto items = configItems({"line1=HI"});
        return ballotix_config_set(s, items.data(), 1);
    }
    case Call::GetRoom: {
        auto items = configItems({"roomcode"});
        return ballotix_config_get(s, items.data(), 1);
    }
    }
    return {};
}

} // namespace

// addColumn and QFETCH need the type known to Qt's meta-type system, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Call)

void TestStationErrors::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

// A call can depend on several commands, so each row names the one left unanswered. Vote has two
// rows: 0x19 silent spoils setting the mode, 0x11 silent spoils the start.
void TestStationErrors::unanswered_data()
{
    QTest::addColumn<Call>("op");
    QTest::addColumn<int>("silent"); // the command the station ignores
    QTest::newRow("firmware") << Call::FwRev << 0x15;
    QTest::newRow("login") << Call::Login << 0x16;
    QTest::newRow("instructor before login") << Call::Login << 0x1E;
    QTest::newRow("vote mode") << Call::Vote << 0x19;
    QTest::newRow("start vote") << Call::Vote << 0x11;
    QTest::newRow("fixed room read") << Call::SetRoom << 0x22;
    QTest::newRow("welcome") << Call::SetWelcome << 0x29;
    QTest::newRow("frequency check") << Call::Check << 0x2A;
}

void TestStationErrors::unanswered()
{
    QFETCH(Call, op);
    QFETCH(int, silent);

    StationFixture f;
    QVERIFY(f.openClean());
    f.device->setAnswer(static_cast<uint8_t>(silent), Answer::Silent);

    setReplyTimeout(80);
    const auto start = WireClock::now();
    const ballotix_status st = call(f.station, op);
    // Put back before the first check, because a failed QCOMPARE returns from the function at once
    // and would leave 80 ms in force for later tests.
    setOrdinaryReplyTimeout();
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_TIMEOUT"));
    QCOMPARE(st.code, 0u);
    QVERIFY(WireClock::now() - start >= milliseconds(80));

    // Nothing changed: the station can still enter voting from idle.
    f.device->setAnswer(static_cast<uint8_t>(silent), Answer::Normal);
    QCOMPARE(errName(ballotix_state_enter_voting(f.station, 0).err), QString("BALLOTIX_ERR_NONE"));
}

void TestStationErrors::lateReplyBecomesBadInput()
{
    StationFixture f;
    QVERIFY(f.openClean());
    f.device->setAnswer(0x11, Answer::Hold, 1);

    setReplyTimeout(60);
    QCOMPARE(errName(ballotix_state_enter_voting(f.station, 0).err), QString("BALLOTIX_ERR_TIMEOUT"));
    setOrdinaryReplyTimeout();
    // Giving up raises no event; the caller learns of the time-out from the returned status alone.
    QVERIFY(f.events.events().empty());
    f.device->releaseHeld();
    QVERIFY(f.events.waitForCount(1));
    const BallotixEventData e = f.events.events().front();
    QCOMPARE(e.type, uint32_t(BALLOTIX_EVENT_BAD_INPUT));
    QCOMPARE(e.bad_input.reason, uint32_t(BALLOTIX_BAD_UNRECOGNISED));
    QCOMPARE(e.bad_input.length, 64u);
    QCOMPARE(hex({e.bad_input.data[0], e.bad_input.data[1], e.bad_input.data[2]}), QString("0111AA"));

    // The timed-out start left the handle idle.
    QCOMPARE(errName(ballotix_state_exit_voting(f.station, nullptr, 0, nullptr, 0).err),
             QString("BALLOTIX_ERR_STATE_CONFLICT"));
}

void TestStationErrors::replyWithinTheTimeout()
{
    StationFixture f;
    QVERIFY(f.openClean());
    // The reply comes 40 ms late but within the ordinary time-out. The lower bound below shows
    // that the call waited for it.
    f.device->setAnswer(0x16, Answer::Late, 1, 40);
    const auto start = WireClock::now();
    QCOMPARE(errName(ballotix_state_enter_login(f.station, nullptr).err), QString("BALLOTIX_ERR_NONE"));
    QVERIFY(WireClock::now() - start >= milliseconds(40));
    QVERIFY(f.device->state().login);
}

void TestStationErrors::refused_data()
{
    QTest::addColumn<Call>("op");
    QTest::addColumn<int>("command");
    QTest::newRow("login") << Call::Login << 0x16;
    QTest::newRow("vote mode") << Call::Vote << 0x19;
    QTest::newRow("self-paced start") << Call::Quiz << 0x11;
    QTest::newRow("room code") << Call::SetRoom << 0x10;
    QTest::newRow("welcome") << Call::SetWelcome << 0x29;
    QTest::newRow("frequency check") << Call::Check << 0x2A;
}

void TestStationErrors::refused()
{
    QFETCH(Call, op);
    QFETCH(int, command);
    StationFixture f;
    QVERIFY(f.openClean());
    f.device->setAnswer(static_cast<uint8_t>(command), Answer::Refuse);
    const ballotix_status st = call(f.station, op);
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_CMD_NAK"));
    QCOMPARE(st.code, 0u);
}

void TestStationErrors::writeFailure_data()
{
    QTest::addColumn<Call>("op");
    QTest::newRow("firmware") << Call::FwRev;
    QTest::newRow("vote") << Call::Vote;
    QTest::newRow("room code") << Call::SetRoom;
    QTest::newRow("lcd line") << Call::SetLine;
    QTest::newRow("check") << Call::Check;
}

void TestStationErrors::writeFailure()
{
    QFETCH(Call, op);
    StationFixture f;
    QVERIFY(f.openClean());
    f.device->setWriteFailure(true);
    const ballotix_status st = call(f.station, op);
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_IO"));
    // Nothing reached the station, so the error comes from the write itself and not from a missing
    // reply.
    QVERIFY(f.device->wireLog().empty());
    // A write that failed does not lose the link.
    f.device->setWriteFailure(false);
    QVERIFY(ballotix_station_is_connected(f.station));
    QCOMPARE(call(f.station, op).code, 1u);
}

void TestStationErrors::unplugWhileReading()
{
    StationFixture f;
    QVERIFY(f.openClean());
    f.device->sendVotes(VoteReport(1).choice({1, 2, 3}, 'A', 1));
    QVERIFY(f.events.waitForCount(1));
    f.emulator.unplug(f.device);
    QVERIFY(f.events.waitForCount(2));
    const auto events = f.events.events();
    QCOMPARE(events.size(), size_t(2));
    QCOMPARE(events[1].type, uint32_t(BALLOTIX_EVENT_DISCONNECTED));
    QVERIFY(!ballotix_station_is_connected(f.station));

    // ExitLogin is in the list although no login was entered: with the link gone, that call too
    // has to report the I/O error.
    for (Call c : {Call::FwRev, Call::Login, Call::Vote, Call::Quiz, Call::ExitLogin, Call::Check,
                   Call::SetRoom, Call::GetRoom}) {
        QCOMPARE(errName(call(f.station, c).err), QString("BALLOTIX_ERR_IO"));
    }
    QVERIFY(f.device->wireLog().empty());
    f.close();

    // Plugged in again, the station opens as a new one.
    f.emulator.replug(f.device);
    f.events.clear();
    QCOMPARE(errName(f.open().err), QString("BALLOTIX_ERR_NONE"));
    QVERIFY(ballotix_station_is_connected(f.station));
    // Report 40 and vote 90 follow report 1 and vote 1 of the first opening. The first event must
    // still be the answer and not a loss, so numbering starts afresh with the new handle.
    f.device->sendVotes(VoteReport(40).choice({1, 2, 3}, 'B', 90));
    QVERIFY(f.events.waitForCount(1));
    QCOMPARE(f.events.events().front().type, uint32_t(BALLOTIX_EVENT_CHOICE_ANSWER));
}

void TestStationErrors::unplugEndsAWaitingRequest()
{
    // A time-out far beyond the test's wait: only the unplugging can end it.
    ballotix_timing t = fastTiming();
    t.reply_timeout_ms = 60000;
    StationFixture f(t);
    QVERIFY(f.openClean());
    f.device->setAnswer(0x15, Answer::Silent);

    // Declared after f and therefore destroyed first. The future of std::async waits for its
    // thread, so the thread cannot use a fixture that is already gone.
    auto pending = std::async(std::launch::async, [&] {
        ballotix_fw_rev rev{};
        return ballotix_station_fw_rev_get(f.station, &rev);
    });
    // The command has to be on the wire before the unplugging; any earlier, the request might fail
    // at its write and never reach the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!f.device->wireLog().empty(), 5000);
    f.emulator.unplug(f.device);
    QVERIFY(pending.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    QCOMPARE(errName(pending.get().err), QString("BALLOTIX_ERR_IO"));
    QVERIFY(f.events.waitForCount(1));
    QCOMPARE(f.events.events().front().type, uint32_t(BALLOTIX_EVENT_DISCONNECTED));
}

void TestStationErrors::secondRequestOnBusyLink()
{
    // One handle's lock already keeps its requests apart, so this is the
    // link's own guard, seen at the transport.
    StationFixture f;
    // The fixture supplies just the emulated station here; fg_open() takes the link without a
    // ballotix_station handle. With 0x11 held, fg_start_vote() stays pending while this thread
    // tries fg_stop_vote().
    fg_transport *t = fg_create();
    QVERIFY(t);
    QCOMPARE(fg_open(t, f.device->path().c_str(), nullptr, nullptr), uint32_t(BX_T_DONE));
    f.device->clearWireLog();
    f.device->setAnswer(0x11, Answer::Hold, 1);

    auto first = std::async(std::launch::async, [t] { return fg_start_vote(t); });
    QTRY_VERIFY_WITH_TIMEOUT(!f.device->wireLog().empty(), 5000);

    const uint32_t second = fg_stop_vote(t);
    QCOMPARE(second, uint32_t(BX_T_BUSY));
    QCOMPARE(errName(ballotix_map_transport_error(second)), QString("BALLOTIX_ERR_DATA_ALLOC"));
    // The busy request was turned away, not queued: the log still holds only the first one's
    // command.
    QCOMPARE(commandsOf(f.device), QString("11"));

    f.device->releaseHeld();
    QVERIFY(first.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    QCOMPARE(first.get(), uint32_t(BX_T_DONE));
    QCOMPARE(fg_stop_vote(t), uint32_t(BX_T_DONE));
    fg_close(t);
    fg_destroy(t);
}

QTEST_GUILESS_MAIN(TestStationErrors)
#include "tst_stationerrors.moc"
