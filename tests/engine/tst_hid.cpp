// HIDHIDAPI over the station library and the emulated station: finding and
// opening, the station operations, the event queue and the lock that keeps a
// replug safe while other threads use the station.
#include "engine/reports/rawdataelement.h"
#include "enginedevicefixture.h"
#include "support/g24emulator.h"

#include <algorithm>
#include <atomic>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <thread>

using std::chrono::milliseconds;

// Runs the HIDHIDAPI wrapper against an emulated station bus. Each test builds its own
// EngineDeviceFixture, drives f.hid, then checks the result twice: by what the wrapper reports,
// and by what the emulated station saw, such as its state, open handles and wire log. A search
// with isDeviceConnected comes before ballotixBaseOpen, and the station found is remembered across
// closes. Events travel the other way, from the emulated station through the wrapper's queue to
// the timed or batch read. The slots ending in _data supply the rows for the slot of the same
// name, which runs once per row.
class TestHid : public QObject
{
    Q_OBJECT

private slots:
    void findsTheFirstStation_data();
    void findsTheFirstStation();
    void nothingAttachedKeepsWhatWasFound();
    void directDeviceIsTheOpenedStation();
    void withoutStationEveryOperationFails_data();
    void withoutStationEveryOperationFails();
    void openAndCloseTheHandles();
    void votesStartAndStop_data();
    void votesStartAndStop();
    void roomCode_data();
    void roomCode();
    void frequencyCheck_data();
    void frequencyCheck();
    void welcomeAndDisplay();
    void displayLineNumbers_data();
    void displayLineNumbers();
    void login_data();
    void login();
    void firmwareVersionUnanswered();
    void g24StationHasNoDirectDevice();
    void eventsReachTheReader();
    void eventsBeforeAnUnplugAreHandedOut();
    void batchReadTakesWhatIsQueuedInOrder();
    void reopeningDropsTheOldHandlesEvents();
    void replugWhileOthersUseTheStation();
    void rawDataElementKeepsCopies();
};

namespace {

// The three ID bytes without the check byte. The calls that take a remote's ID as raw bytes need a
// fourth, the XOR of these: 0x1A ^ 0x2B = 0x31, and 0x31 ^ 0x3C = 0x0D.
const RemoteId instructor{0x1A, 0x2B, 0x3C};

// Reads in slices of 50 ms until an event arrives or ms has passed, so it may overrun by about one
// slice. It does not assert anything itself: on a timeout or a failed read the caller gets a
// zeroed event, whose type 0 then fails the caller's comparison.
BallotixEventData takeEvent(HIDHIDAPI &hid, int ms = 2000)
{
    BallotixEventData event{};
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        bool got = false;
        unsigned char buffer[64] = {};
        // A failed read means there is no station to wait for, so the loop gives up at once
        // instead of using up the deadline.
        if (!hid.readDeviceTimeOut(buffer, 64, &event, &got, 50))
            break;
        if (got)
            return event;
    }
    return BallotixEventData{};
}

} // namespace

// Plain enumerators, so that they convert to int and fit the std::vector<int> column of the search
// test.
enum Model { FirstGeneration, G24Serial, G24Hid };

// Plugs one more station of the given model and hands back its emulation. Any value other than
// FirstGeneration and G24Serial ends up as a 2.4 GHz station on the HID link.
std::shared_ptr<EmulatedStation> plugModel(StationEmulator &bus, int model)
{
    if (model == FirstGeneration)
        return bus.plug();
    return plugG24(bus, model == G24Serial ? G24Link::Serial : G24Link::Hid);
}

// The listed column counts the fixture's own first-generation station too, so it is the size of
// models plus one: {G24Hid, G24Serial} gives 3.
void TestHid::findsTheFirstStation_data()
{
    QTest::addColumn<std::vector<int>>("models"); // plugged after the fixture's first-generation station
    QTest::addColumn<int>("listed");
    QTest::newRow("one") << std::vector<int>{} << 1;
    QTest::newRow("two first-generation") << std::vector<int>{FirstGeneration} << 2;
    QTest::newRow("three first-generation") << std::vector<int>{FirstGeneration, FirstGeneration} << 3;
    QTest::newRow("2.4 GHz on HID plugged first") << std::vector<int>{G24Hid} << 2;
    QTest::newRow("2.4 GHz on both links") << std::vector<int>{G24Hid, G24Serial} << 3;
}

// Builds the bus in a chosen order and checks which station the search settles on. With {G24Hid}
// the 2.4 GHz station is plugged before the first-generation one, yet the latter must be found and
// opened. Open handles show the choice: the expected station has some, the others none.
void TestHid::findsTheFirstStation()
{
    QFETCH(std::vector<int>, models);
    QFETCH(int, listed);
    EngineDeviceFixture f(QByteArray(), false);
    std::vector<std::shared_ptr<EmulatedStation>> others;
    // The 2.4 GHz stations go on the bus before the first-generation one.
    for (int model : models) {
        if (model != FirstGeneration)
            others.push_back(plugModel(f.station.emulator, model));
    }
    // The fixture was built with false, so the test plugs the main station itself. This has to
    // happen between the two loops, as the position on the bus is what the rows vary.
    f.device() = f.station.emulator.plug();
    for (int model : models) {
        if (model == FirstGeneration)
            others.push_back(plugModel(f.station.emulator, model));
    }

    LogCapture log;
    bool found = false;
    QVERIFY(f.hid.isDeviceConnected(found));
    QVERIFY(found);
    // A first-generation station comes first, then the first one plugged.
    QCOMPARE(f.hid.getStationType(), uint32_t(BALLOTIX_DEVICE_FIRSTGEN_HID));
    QCOMPARE(log.count({"Base found "}), 1);
    // The warning is expected once per search, not once per extra station: three stations still
    // give a count of 1.
    QCOMPARE(log.count({"More than one Base found!"}), listed > 1 ? 1 : 0);

    QVERIFY(f.hid.ballotixBaseOpen());
    QVERIFY(f.device()->openHandles() > 0);
    for (const auto &other : others)
        QCOMPARE(other->openHandles(), 0);
}

// Separates the two answers of isDeviceConnected: the return value says the search itself worked,
// and found says whether there was a station. An empty bus is a successful search with found
// false, and it leaves the remembered station and its type alone.
void TestHid::nothingAttachedKeepsWhatWasFound()
{
    EngineDeviceFixture f;
    bool found = false;
    QVERIFY(f.hid.isDeviceConnected(found) && found);
    f.station.emulator.unplug(f.device());

    // Set to true on purpose, so that the false expected below must have been written by the call.
    found = true;
    QVERIFY(f.hid.isDeviceConnected(found));
    QVERIFY(!found);
    QCOMPARE(f.hid.getStationType(), uint32_t(BALLOTIX_DEVICE_FIRSTGEN_HID));

    // The station found before is the one opened, without a new search.
    f.station.emulator.replug(f.device());
    QVERIFY(f.hid.ballotixBaseOpen());
    QVERIFY(f.device()->state().opened);
}

// With two stations of the same kind, a search by IDs alone could put the direct device on a
// different station from the station library's handle. The handle counts tell them apart: 2 and 0
// mean both handles are on the station found first.
void TestHid::directDeviceIsTheOpenedStation()
{
    EngineDeviceFixture f;
    auto second = f.station.emulator.plug();
    bool found = false;
    QVERIFY(f.hid.isDeviceConnected(found) && found);
    // Now the other station is the first one a search by IDs would find.
    f.station.emulator.unplug(f.device());
    f.station.emulator.replug(f.device());

    QVERIFY(f.hid.ballotixBaseOpen());
    QVERIFY(f.hid.isDeviceOpen());
    QCOMPARE(f.device()->openHandles(), 2);
    QCOMPARE(second->openHandles(), 0);
    // Calling init while the station is open must neither add a third handle nor move the direct
    // device to the other station.
    QVERIFY(f.hid.init());
    QCOMPARE(f.device()->openHandles(), 2);
    QCOMPARE(second->openHandles(), 0);

    // Without a station the direct device is the first one by IDs.
    QVERIFY(f.hid.ballotixBaseClose());
    QVERIFY(f.hid.init());
    QCOMPARE(second->openHandles(), 1);
    QVERIFY(f.hid.closeDevice());
    QCOMPARE(second->openHandles(), 0);
}

using HidCall = std::function<bool(HIDHIDAPI &)>;
// QTest columns and QFETCH go through Qt's meta-type system. Registering the function type lets a
// data row carry the call to be tested, so one test body serves all the operations.
Q_DECLARE_METATYPE(HidCall)

void TestHid::withoutStationEveryOperationFails_data()
{
    QTest::addColumn<HidCall>("call");
    // The last byte is the valid check byte, 0x1A ^ 0x2B ^ 0x3C = 0x0D, so the login cannot fail
    // because of a malformed ID. The lambda below captures the array by value because it runs
    // after this function has returned.
    const unsigned char id[4] = {0x1A, 0x2B, 0x3C, 0x0D};
    QTest::newRow("is connected") << HidCall([](HIDHIDAPI &h) { return h.ballotixBaseIsConnected(); });
    QTest::newRow("close") << HidCall([](HIDHIDAPI &h) { return h.ballotixBaseClose(); });
    QTest::newRow("enter login") << HidCall([id](HIDHIDAPI &h) { return h.ballotixBaseEnterLogin(id); });
    QTest::newRow("exit login") << HidCall([](HIDHIDAPI &h) { return h.ballotixBaseExitLogin(); });
    QTest::newRow("start votes") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseStartVotes(IVoteConstants::MC, 0, 0); });
    QTest::newRow("stop votes") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseStopVotes(IVoteConstants::MC, 0, 0); });
    QTest::newRow("frequencies") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseSetFrequencies('B', 'C', true); });
    QTest::newRow("frequency check") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseSoundFrequencies('B', 'C', 5); });
    QTest::newRow("welcome text") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseSetWelcomeMessageForRemote("HELLO"); });
    QTest::newRow("read welcome text") << HidCall([](HIDHIDAPI &h) {
        char text[9];
        return h.ballotixBaseGetWelcomeMessageForRemote(text, sizeof text);
    });
    QTest::newRow("both lines") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseSetFrontDisplay("a", "b"); });
    QTest::newRow("line 1") << HidCall(
        [](HIDHIDAPI &h) { return h.ballotixBaseSetFrontDisplayLine("a", 1); });
    QTest::newRow("read lines") << HidCall([](HIDHIDAPI &h) {
        char a[17], b[17];
        return h.ballotixBaseGetFrontDisplay(a, b, 17);
    });
    // The call counts as failed only if it returns false and also overwrites the 99 with 0. A
    // version left untouched makes the lambda return true, which fails the test.
    QTest::newRow("firmware") << HidCall([](HIDHIDAPI &h) {
        unsigned version = 99;
        return h.ballotixBaseFirmwareVersion(version) || version != 0;
    });
    QTest::newRow("timed read") << HidCall([](HIDHIDAPI &h) {
        BallotixEventData event{};
        bool got = false;
        return h.readDeviceTimeOut(nullptr, 0, &event, &got, 1000);
    });
    // A batch read reports failure as a negative count. A return of 0 would mean that the wait
    // passed without events, so it is treated as success here and would fail the test.
    QTest::newRow("batch read") << HidCall([](HIDHIDAPI &h) {
        BallotixEventData events[4] = {};
        return h.readDeviceEvents(events, 4, 1000) >= 0;
    });
    QTest::newRow("output report") << HidCall([](HIDHIDAPI &h) {
        const unsigned char report[64] = {0, 1, 0x12};
        return h.writeReport(report);
    });
}

// Runs each call in two situations, before the first open and after a close, since handles left
// behind by a close would show only in the second. The station stays plugged in throughout: what
// is missing is the open, not the hardware.
void TestHid::withoutStationEveryOperationFails()
{
    QFETCH(HidCall, call);
    EngineDeviceFixture f;
    // Never opened.
    QVERIFY(!call(f.hid));
    // Opened and closed again.
    QVERIFY(f.openStation());
    QVERIFY(f.hid.ballotixBaseClose());
    // The close writes a stop command of its own. Clearing the log here makes the empty log at the
    // end speak for the tested call alone.
    f.device()->clearWireLog();
    const auto start = std::chrono::steady_clock::now();
    QVERIFY(!call(f.hid));
    // The two reads are given a wait of 1000 ms. Staying under 500 ms shows that they fail
    // straight away rather than waiting for events that cannot come.
    QVERIFY(std::chrono::steady_clock::now() - start < milliseconds(500));
    QVERIFY(f.device()->wireLog().empty());
}

void TestHid::openAndCloseTheHandles()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    QVERIFY(f.hid.ballotixBaseIsConnected());
    QVERIFY(f.hid.isDeviceOpen());
    // The station library's handle and the direct device.
    QCOMPARE(f.device()->openHandles(), 2);

    QVERIFY(f.hid.ballotixBaseClose());
    QCOMPARE(f.device()->openHandles(), 0);
    QVERIFY(!f.hid.ballotixBaseIsConnected());
    QVERIFY(!f.hid.isDeviceOpen());
    // The close's stop command.
    QCOMPARE(commandsOf(f.device()), QStringLiteral("12"));
    // Closing twice is not silently accepted: the second close returns false, as there is no
    // handle left to close.
    QVERIFY(!f.hid.ballotixBaseClose());

    // Opening again after a close uses what was found before.
    QVERIFY(f.hid.ballotixBaseOpen());
    QCOMPARE(f.device()->openHandles(), 2);
    // Opening while open first closes the handle held.
    QVERIFY(f.hid.ballotixBaseOpen());
    // Still 2 and not 4, so reopening does not leak the previous pair of handles.
    QCOMPARE(f.device()->openHandles(), 2);
}

// The first four columns are what the engine asks for, the last three what the station must end up
// with. The option matters only for mode 106 with exactly one question: 106, 1, 9 then arrives as
// 102, 0, 0. With two questions, or with the option off, the values pass through unchanged. Mode
// 107 is turned into 102 whatever the option says.
void TestHid::votesStartAndStop_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("quiz");
    QTest::addColumn<bool>("oneQuestionOption");
    QTest::addColumn<int>("stationMode");
    QTest::addColumn<int>("stationQuestions");
    QTest::addColumn<int>("stationQuiz");

    QTest::newRow("multiple choice") << 102 << 0 << 0 << false << 102 << 0 << 0;
    QTest::newRow("numeric") << 103 << 0 << 0 << false << 103 << 0 << 0;
    QTest::newRow("short answer") << 104 << 0 << 0 << false << 104 << 0 << 0;
    QTest::newRow("long answer is multiple choice") << 107 << 0 << 0 << false << 102 << 0 << 0;
    QTest::newRow("self-paced, one question, option on") << 106 << 1 << 9 << true << 102 << 0 << 0;
    QTest::newRow("self-paced, one question, option off") << 106 << 1 << 9 << false << 106 << 1 << 9;
    QTest::newRow("self-paced, two questions, option on") << 106 << 2 << 7 << true << 106 << 2 << 7;
    QTest::newRow("self-paced, 99 questions") << 106 << 99 << 255 << false << 106 << 99 << 255;
}

// The option comes from the settings the fixture is built with, so it is in place before the
// station is opened. The stop is given the engine's mode and not the translated one, and the
// station must fall back to 102 from any of the modes.
void TestHid::votesStartAndStop()
{
    QFETCH(int, mode);
    QFETCH(int, questions);
    QFETCH(int, quiz);
    QFETCH(bool, oneQuestionOption);
    QFETCH(int, stationMode);
    QFETCH(int, stationQuestions);
    QFETCH(int, stationQuiz);
    EngineDeviceFixture f(EngineFolder::sppOneMcQuestion(oneQuestionOption));
    QVERIFY(f.openStation());
    const auto voteMode = static_cast<IVoteConstants::VoteMode>(mode);

    QVERIFY(f.hid.ballotixBaseStartVotes(voteMode, questions, quiz));
    EmulatedStation::State s = f.device()->state();
    QVERIFY(s.voting);
    QCOMPARE(int(s.voteMode), stationMode);
    QCOMPARE(int(s.questions), stationQuestions);
    QCOMPARE(int(s.quiz), stationQuiz);
    QCOMPARE(f.hid.getLastStatus().code, 1u);
    // A second start while voting is refused by the station library.
    QVERIFY(!f.hid.ballotixBaseStartVotes(voteMode, questions, quiz));
    QCOMPARE(f.hid.getLastStatus().err, uint32_t(BALLOTIX_ERR_STATE_CONFLICT));

    QVERIFY(f.hid.ballotixBaseStopVotes(voteMode, questions, quiz));
    // The state is held by value in s, so it has to be fetched again to see the effect of the
    // stop.
    s = f.device()->state();
    QVERIFY(!s.voting);
    QCOMPARE(int(s.voteMode), 102);
}

void TestHid::roomCode_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<QByteArray>("fixedRoom");
    QTest::addColumn<bool>("voting");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<uint32_t>("err");
    QTest::newRow("idle") << false << QByteArray() << false << true << uint32_t(BALLOTIX_ERR_NONE);
    QTest::newRow("in login") << true << QByteArray() << false << true << uint32_t(BALLOTIX_ERR_NONE);
    // Refused although leaving login went well: told as a failure.
    QTest::newRow("fixed room set") << true << QByteArray("CA") << false << false
                                    << uint32_t(BALLOTIX_ERR_DATA_CONFLICT);
    QTest::newRow("voting") << false << QByteArray() << true << false
                            << uint32_t(BALLOTIX_ERR_STATE_CONFLICT);
}

// Brings the station into the row's situation, then asks for room BD. A refusal must show in three
// places: the return value, the error code and the station's room, which stays AA. In the
// fixed-room row the login is entered first, so part of the work succeeds before the refusal.
void TestHid::roomCode()
{
    QFETCH(bool, login);
    QFETCH(QByteArray, fixedRoom);
    QFETCH(bool, voting);
    QFETCH(bool, taken);
    QFETCH(uint32_t, err);
    EngineDeviceFixture f;
    if (!fixedRoom.isEmpty())
        f.device()->setFixedRoom(fixedRoom[0], fixedRoom[1]);
    QVERIFY(f.openStation());
    if (login)
        QVERIFY(f.hid.ballotixBaseEnterLogin(nullptr));
    if (voting)
        QVERIFY(f.hid.ballotixBaseStartVotes(IVoteConstants::MC, 0, 0));
    // Captured from here on, so that the single log line expected below comes from the tested call
    // and not from the setup.
    LogCapture log;

    QCOMPARE(f.hid.ballotixBaseSetFrequencies('B', 'D', true), taken);
    QCOMPARE(f.hid.getLastStatus().err, err);
    const EmulatedStation::State s = f.device()->state();
    QCOMPARE(QByteArray(s.room, 2), QByteArray(taken ? "BD" : "AA"));
    QCOMPARE(log.count({QStringLiteral("ballotixBaseSetFrequencies(): ballotix_config_set() returned %1")
                            .arg(taken ? 1 : 0)}),
             1);
}

void TestHid::frequencyCheck_data()
{
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<int>("free");
    QTest::newRow("free") << false << 1;
    QTest::newRow("occupied") << true << 0;
}

// Starts a check from within login and follows it to its result event. The wire record shows how
// the letters are sent: the first is lowered by 0x20, so 'C' (0x43) goes out as 0x23, while 'B'
// goes out as it is. The requested 17 seconds are not sent. Starting the check also ends the
// login.
void TestHid::frequencyCheck()
{
    QFETCH(bool, occupied);
    QFETCH(int, free);
    EngineDeviceFixture f;
    f.device()->setTimeScale(0.01);
    f.device()->setFrequencyOccupied(occupied);
    QVERIFY(f.openStation());
    QVERIFY(f.hid.ballotixBaseEnterLogin(nullptr));
    // The seconds are the station library's own: always 5.
    QVERIFY(f.hid.ballotixBaseSoundFrequencies('C', 'B', 17));
    const std::vector<WireRecord> checks = writesOf(f.device(), 0x2A);
    QCOMPARE(checks.size(), size_t(1));
    QCOMPARE(int(checks[0].bytes[3]), 'C' - 0x20);
    QCOMPARE(int(checks[0].bytes[4]), int('B'));
    QCOMPARE(int(checks[0].bytes[5]), 5);
    QVERIFY(!f.device()->state().login);

    BallotixEventData event{};
    // Other events may be queued ahead of the result, so up to ten are taken and skipped until the
    // check's own event turns up.
    for (int i = 0; i < 10 && event.type != BALLOTIX_EVENT_FREQ_CHECK; ++i)
        event = takeEvent(f.hid);
    QCOMPARE(event.type, uint32_t(BALLOTIX_EVENT_FREQ_CHECK));
    QCOMPARE(int(event.freq_check.free), free);
}

// Covers the difference between the text as set and the text as the station holds it. "Hi2" is
// stored as "H 2" padded with blanks to 8 characters, but reads back without the padding.
void TestHid::welcomeAndDisplay()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    // Starts as "x", so the empty text expected below proves that the call wrote a terminator and
    // did not just report success.
    char welcome[9] = "x";
    QVERIFY(f.hid.ballotixBaseGetWelcomeMessageForRemote(welcome, sizeof welcome));
    QCOMPARE(QByteArray(welcome), QByteArray()); // nothing written yet

    // Lower-case letters are not on the remotes.
    QVERIFY(f.hid.ballotixBaseSetWelcomeMessageForRemote("Hi2"));
    QCOMPARE(QString::fromStdString(f.device()->state().welcome), QStringLiteral("H 2     "));
    QVERIFY(f.hid.ballotixBaseGetWelcomeMessageForRemote(welcome, sizeof welcome));
    QCOMPARE(QByteArray(welcome), QByteArray("H 2"));
    // A text the station library refuses is a failure.
    QVERIFY(!f.hid.ballotixBaseSetWelcomeMessageForRemote("TOOLONGTEXT"));

    QVERIFY(f.hid.ballotixBaseSetFrontDisplay("Ballotix System", "Q1"));
    EmulatedStation::State s = f.device()->state();
    QCOMPARE(QString::fromStdString(s.lcd[0]), padded(QStringLiteral("Ballotix System"), 16));
    QCOMPARE(QString::fromStdString(s.lcd[1]), padded(QStringLiteral("Q1"), 16));
    QVERIFY(f.hid.ballotixBaseSetFrontDisplayLine("    USB Base    ", 2));
    QCOMPARE(QString::fromStdString(f.device()->state().lcd[1]), QStringLiteral("    USB Base    "));

    char line1[17], line2[17];
    QVERIFY(f.hid.ballotixBaseGetFrontDisplay(line1, line2, sizeof line1));
    QCOMPARE(QByteArray(line1), QByteArray("Ballotix System"));
    QCOMPARE(QByteArray(line2), QByteArray("    USB Base    "));
    // A small buffer gets what fits.
    char small[4];
    // The size counts the terminator: 4 bytes hold "Bal" and the closing zero. The one size
    // applies to both lines, so it must not exceed the smaller buffer.
    QVERIFY(f.hid.ballotixBaseGetFrontDisplay(small, line2, sizeof small));
    QCOMPARE(QByteArray(small), QByteArray("Bal"));
}

void TestHid::displayLineNumbers_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("written");
    QTest::newRow("line 1") << 1 << QByteArray("first") << true;
    QTest::newRow("line 2") << 2 << QByteArray("second") << true;
    QTest::newRow("16 characters") << 1 << QByteArray(16, 'X') << true;
    QTest::newRow("line 0") << 0 << QByteArray("none") << false;
    QTest::newRow("line 3") << 3 << QByteArray("none") << false;
    QTest::newRow("17 characters") << 1 << QByteArray(17, 'X') << false;
    QTest::newRow("60 characters") << 2 << QByteArray(60, 'X') << false;
}

void TestHid::displayLineNumbers()
{
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    QFETCH(bool, written);
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    QCOMPARE(f.hid.ballotixBaseSetFrontDisplayLine(text.constData(), line), written);
    const QString commands = commandsOf(f.device());
    QCOMPARE(commands, written ? QString(line == 1 ? "13" : "14") : QString());
}

// The check byte is the XOR of the three ID bytes, here 0x0D, so 0x00 is wrong for this ID. Having
// no ID is allowed and still enters login, but no instructor is set.
void TestHid::login_data()
{
    QTest::addColumn<std::vector<uint8_t>>("id"); // empty: none
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("instructorSet");
    QTest::newRow("instructor remote")
        << std::vector<uint8_t>{0x1A, 0x2B, 0x3C, 0x1A ^ 0x2B ^ 0x3C} << true << true;
    QTest::newRow("no instructor remote") << std::vector<uint8_t>{} << true << false;
    QTest::newRow("wrong check byte") << std::vector<uint8_t>{0x1A, 0x2B, 0x3C, 0x00} << false << false;
}

void TestHid::login()
{
    QFETCH(std::vector<uint8_t>, id);
    QFETCH(bool, entered);
    QFETCH(bool, instructorSet);
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    // An empty vector's data() need not be null, so the case without an ID is passed as an
    // explicit nullptr.
    QCOMPARE(f.hid.ballotixBaseEnterLogin(id.empty() ? nullptr : id.data()), entered);
    EmulatedStation::State s = f.device()->state();
    QCOMPARE(s.login, entered);
    QCOMPARE(s.instructorSet, instructorSet);
    if (instructorSet)
        QVERIFY(s.instructor == instructor);
    if (!entered) {
        // A bad ID is turned down before anything is sent, so the station never sees it.
        QVERIFY(f.device()->wireLog().empty());
        return;
    }
    QVERIFY(f.hid.ballotixBaseExitLogin());
    s = f.device()->state();
    QVERIFY(!s.login);
    QVERIFY(!s.instructorSet);
}

// With command 0x15 left unanswered, the call must end by timeout. The version starts at 1, so the
// 0 expected afterwards shows that a failed call clears it. The reply timeout is shortened to 100
// for this call to keep the test quick, then put back.
void TestHid::firmwareVersionUnanswered()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    f.device()->setAnswer(0x15, Answer::Silent);
    unsigned got = 1;
    setReplyTimeout(100);
    QVERIFY(!f.hid.ballotixBaseFirmwareVersion(got));
    setOrdinaryReplyTimeout();
    QCOMPARE(got, 0u);
    QCOMPARE(f.hid.getLastStatus().err, uint32_t(BALLOTIX_ERR_TIMEOUT));
}

// A 2.4 GHz station can be open while the direct device is not, so ballotixBaseIsConnected and
// isDeviceOpen differ here. Code that uses writeReport or init must expect them to fail even with
// a working station.
void TestHid::g24StationHasNoDirectDevice()
{
    EngineDeviceFixture f(QByteArray(), false);
    f.device() = plugG24(f.station.emulator, G24Link::Hid);
    bool found = false;
    QVERIFY(f.hid.isDeviceConnected(found) && found);
    QCOMPARE(f.hid.getStationType(), uint32_t(BALLOTIX_DEVICE_24GHZ_HID));
    QVERIFY(f.hid.ballotixBaseOpen());
    QVERIFY(f.hid.ballotixBaseIsConnected());
    // Only the station library's handle: the command table's reports are
    // the first-generation station's.
    QVERIFY(!f.hid.isDeviceOpen());
    QCOMPARE(f.device()->openHandles(), 1);
    const unsigned char report[64] = {0, 1, 0x12};
    QVERIFY(!f.hid.writeReport(report));
    QVERIFY(!f.hid.init());
}

// One vote report with two choices becomes two separate events, handed out one per read in the
// order of the report. The fourth remote byte is the check byte worked out from the ID: 1 ^ 2 ^ 3
// = 0.
void TestHid::eventsReachTheReader()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    BallotixEventData event{};
    bool got = false;
    unsigned char buffer[64] = {0x77};
    // Nothing queued: back without an event once the wait is over.
    QVERIFY(f.hid.readDeviceTimeOut(buffer, 64, &event, &got, 0));
    QVERIFY(!got);

    f.device()->sendVotes(VoteReport(1).choice({1, 2, 3}, 'B', 1).choice({4, 5, 6}, 'F', 1));
    event = takeEvent(f.hid);
    QCOMPARE(event.type, uint32_t(BALLOTIX_EVENT_CHOICE_ANSWER));
    QCOMPARE(event.choice_answer.answer, uint32_t(BALLOTIX_ANSWER_B));
    QCOMPARE(int(event.choice_answer.remote[3]), 1 ^ 2 ^ 3);

    // A flag already set takes nothing: the next event waits for the next call.
    BallotixEventData untouched{};
    got = true;
    QVERIFY(f.hid.readDeviceTimeOut(buffer, 64, &untouched, &got, 1000));
    QCOMPARE(untouched.type, 0u);
    event = takeEvent(f.hid);
    QCOMPARE(event.type, uint32_t(BALLOTIX_EVENT_CHOICE_ANSWER));
    QCOMPARE(event.choice_answer.answer, uint32_t(BALLOTIX_ANSWER_F));
    // The report bytes stay as the caller set them: the event carries it all.
    QCOMPARE(int(buffer[0]), 0x77);
}

// Losing the station must not lose votes already received. The reads go on succeeding until the
// queue is empty, with the disconnect as its last event, and only then do they fail.
void TestHid::eventsBeforeAnUnplugAreHandedOut()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    for (uint8_t seq = 1; seq <= 3; ++seq)
        f.device()->sendVotes(VoteReport(seq).choice({1, 2, seq}, 'A', seq));
    // Answered after the votes: once it returns, they have been received.
    unsigned version = 0;
    QVERIFY(f.hid.ballotixBaseFirmwareVersion(version));
    f.station.emulator.unplug(f.device());

    std::vector<uint32_t> types;
    // The loop is meant to end through the failing read. The bound of 100 keeps the test from
    // hanging if that failure never comes.
    for (int i = 0; i < 100; ++i) {
        BallotixEventData event{};
        bool got = false;
        if (!f.hid.readDeviceTimeOut(nullptr, 0, &event, &got, 1000))
            break;
        if (got)
            types.push_back(event.type);
    }
    QCOMPARE(types, (std::vector<uint32_t>{BALLOTIX_EVENT_CHOICE_ANSWER, BALLOTIX_EVENT_CHOICE_ANSWER,
                                           BALLOTIX_EVENT_CHOICE_ANSWER, BALLOTIX_EVENT_DISCONNECTED}));
    BallotixEventData event{};
    bool got = false;
    QVERIFY(!f.hid.readDeviceTimeOut(nullptr, 0, &event, &got, 1000));
    QVERIFY(!f.hid.ballotixBaseIsConnected());
}

// Four votes and the gone event make five events for batches of at most three. The counts can
// therefore be 3, 2, -1 or 3, 1, 1, -1, depending on when the gone event arrives, so the checks
// fix only the first and last count and the overall order.
void TestHid::batchReadTakesWhatIsQueuedInOrder()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    BallotixEventData events[3] = {};
    // Nothing queued: none once the wait is over; no room, none taken.
    QCOMPARE(f.hid.readDeviceEvents(events, 3, 0), 0);
    QCOMPARE(f.hid.readDeviceEvents(events, 0, 0), 0);

    f.device()->sendVotes(VoteReport(1)
                              .choice({1, 2, 1}, 'A', 1)
                              .choice({1, 2, 2}, 'B', 1)
                              .choice({1, 2, 3}, 'C', 1)
                              .choice({1, 2, 4}, 'D', 1));
    unsigned version = 0;
    QVERIFY(f.hid.ballotixBaseFirmwareVersion(version)); // the votes are in by now
    f.station.emulator.unplug(f.device());

    // At most the room given, in order, then what is left with the gone
    // event, and after that the failure.
    std::vector<uint8_t> remotes;
    std::vector<uint32_t> types;
    std::vector<int> counts;
    for (int i = 0; i < 10; ++i) {
        const int taken = f.hid.readDeviceEvents(events, 3, 1000);
        counts.push_back(taken);
        if (taken < 0)
            break;
        for (int k = 0; k < taken; ++k) {
            types.push_back(events[k].type);
            if (events[k].type == BALLOTIX_EVENT_CHOICE_ANSWER)
                remotes.push_back(events[k].choice_answer.remote[2]);
        }
    }
    // The gone event may come a moment after the votes: the batches after
    // the first are not fixed.
    QCOMPARE(counts.front(), 3);
    QCOMPARE(counts.back(), -1);
    // A 0 would mean a full wait without events, which must not happen here: after the unplug
    // there is either something queued or a failure to report.
    QVERIFY(std::all_of(counts.begin(), counts.end(), [](int n) { return n <= 3 && n != 0; }));
    QCOMPARE(remotes, (std::vector<uint8_t>{1, 2, 3, 4}));
    QCOMPARE(types.back(), uint32_t(BALLOTIX_EVENT_DISCONNECTED));
}

void TestHid::reopeningDropsTheOldHandlesEvents()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    f.station.emulator.unplug(f.device());
    // Waits until the loss has been noticed, as the test needs the old handle to be gone before
    // the station returns. The reader has deliberately taken nothing so far.
    QVERIFY(waitFor([&] { return !f.hid.ballotixBaseIsConnected(); }));
    f.station.emulator.replug(f.device());
    QVERIFY(f.hid.ballotixBaseOpen());

    // The gone event of the old handle must not report the new one gone.
    BallotixEventData event{};
    bool got = false;
    QVERIFY(f.hid.readDeviceTimeOut(nullptr, 0, &event, &got, 50));
    QVERIFY(!got);
    f.device()->sendVotes(VoteReport(5).choice({9, 9, 9}, 'C', 1));
    QCOMPARE(takeEvent(f.hid).type, uint32_t(BALLOTIX_EVENT_CHOICE_ANSWER));
}

// Puts the wrapper under load from three threads while the station is pulled and replugged. Reads
// and writes may fail while it is away, so the worker threads ignore failures and count successes.
// What must hold is that every round reopens the station and that the GUI thread gets through
// again afterwards.
void TestHid::replugWhileOthersUseTheStation()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    std::atomic<bool> stop{false};
    std::atomic<int> lcdWrites{0};
    std::atomic<int> events{0};

    // The GUI thread's LCD texts and table commands, the device reader's
    // timed reads and the connection loop's reopening, all at once.
    std::thread gui([&] {
        // Fetched once and used across all the replugs, so the command object has to stay usable
        // while the station behind it comes and goes.
        IUSBSpecifications *stop18 = f.table.Command(1, 18);
        while (!stop) {
            lcdWrites += f.hid.ballotixBaseSetFrontDisplayLine("12 votes", 2) ? 1 : 0;
            stop18->sendWithoutPayload();
            unsigned version = 0;
            f.hid.ballotixBaseFirmwareVersion(version);
        }
    });
    std::thread reader([&] {
        while (!stop) {
            BallotixEventData event{};
            bool got = false;
            if (f.hid.readDeviceTimeOut(nullptr, 0, &event, &got, 1000) && got)
                ++events;
        }
    });
    const int rounds = 15;
    int reopened = 0;
    int usedWhileOpen = 0;
    // Results are counted here and compared after the joins. A QVERIFY in this loop would return
    // from the function on failure with both threads still running, and destroying a joinable
    // std::thread ends the process.
    for (int round = 0; round < rounds; ++round) {
        // The GUI gets through to each reopened station.
        const int before = lcdWrites.load();
        // A fresh count is taken in each round, so only a write completed after the latest
        // reopening satisfies the wait. A reader that held the lock through its 1000 ms waits
        // could starve the GUI thread, which would show here.
        usedWhileOpen += waitFor([&] { return lcdWrites.load() > before; }, 3000) ? 1 : 0;
        f.device()->sendVotes(VoteReport(static_cast<uint8_t>(round)).choice({1, 1, 1}, 'A', 1));
        f.station.emulator.unplug(f.device());
        // The result is ignored on purpose: the station has just been unplugged, and what counts
        // is that the reopening below succeeds.
        f.hid.ballotixBaseClose();
        f.station.emulator.replug(f.device());
        bool found = false;
        if (f.hid.isDeviceConnected(found) && found && f.hid.ballotixBaseOpen())
            ++reopened;
    }
    // Both workers loop on this flag, so it has to be set before the joins or they would never
    // return.
    stop = true;
    gui.join();
    reader.join();

    QCOMPARE(reopened, rounds);
    QCOMPARE(usedWhileOpen, rounds);
    QVERIFY(lcdWrites.load() > 0);
    QVERIFY(events.load() > 0);
    QVERIFY(f.hid.ballotixBaseIsConnected());
    QVERIFY(f.hid.ballotixBaseSetFrontDisplayLine("done", 1));
    QCOMPARE(QString::fromStdString(f.device()->state().lcd[0]), padded(QStringLiteral("done"), 16));
}

// The element must own its data. The source bytes and the event are changed after construction,
// and the element still has to return the old values, 0x02 and 3. The time is taken at
// construction, so it lies between the two clock readings around it.
void TestHid::rawDataElementKeepsCopies()
{
    unsigned char bytes[64] = {};
    bytes[0] = 0x02;
    BallotixEventData event{};
    event.type = BALLOTIX_EVENT_CHOICE_ANSWER;
    event.choice_answer.answer = 3;
    const auto before = boost::posix_time::microsec_clock::local_time();
    RawDataElement element(bytes, 64, event);
    const auto after = boost::posix_time::microsec_clock::local_time();
    bytes[0] = 0x55;
    event.choice_answer.answer = 5;

    QVERIFY(element.getTime() >= before && element.getTime() <= after);
    QCOMPARE(element.getDataLength(), 64u);
    QCOMPARE(int(element.getData()[0]), 0x02);
    QCOMPARE(element.getEventData().choice_answer.answer, 3u);

    // Setting new data replaces the length, the bytes and the event together; nothing of the
    // earlier 64-byte report may show in the length.
    element.setData(bytes, 2, event);
    QCOMPARE(element.getDataLength(), 2u);
    QCOMPARE(int(element.getData()[0]), 0x55);
    QCOMPARE(element.getEventData().choice_answer.answer, 5u);

    // More than a report's bytes: the report's 64 are kept, nothing beyond.
    unsigned char longer[100] = {};
    // Marks the last byte that fits and the first that does not. A length of 100 is cut to 64, so
    // index 63 still holds 0x63 and the 0x64 is dropped.
    longer[63] = 0x63;
    longer[64] = 0x64;
    element.setData(longer, sizeof longer, event);
    QCOMPARE(element.getDataLength(), 64u);
    QCOMPARE(int(element.getData()[63]), 0x63);
    // No bytes given: as many zeros.
    element.setData(nullptr, 8, event);
    QCOMPARE(element.getDataLength(), 8u);
    QCOMPARE(int(element.getData()[0]), 0);
}

// Runs the slots under a QCoreApplication, without needing a display. The moc include that follows
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHid)
#include "tst_hid.moc"
