// The station protocol over the real device layer and the emulated station:
// opening and configuring, the instructor remote, frequencies, votes, the
// command-table operations and the handling of a device that throws.
#include "engine/device/usbclickerexception.h"
#include "enginedevicefixture.h"
#include "support/g24emulator.h"

#include <QDate>
#include <QRegularExpression>

#include <future>
#include <new>

using std::chrono::milliseconds;

// Qt Test runs each _data slot first and then its test slot once per row. The class has no
// members, and each test builds its own fixture or stack on the local stack, so neither a row nor
// a test depends on what ran before it.
class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void openBaseSequence_data();
    void openBaseSequence();
    void openBaseFailures_data();
    void openBaseFailures();
    void openBaseTellsAFailedConfiguration();
    void smartInstructorRemote_data();
    void smartInstructorRemote();
    void instructorRemoteWithoutStation();
    void loginWithAnInvalidIdStillEntersLogin();
    void setFrequencies_data();
    void setFrequencies();
    void soundFrequencies_data();
    void soundFrequencies();
    void votesStartAndStop_data();
    void votesStartAndStop();
    void firmwareVersion_data();
    void firmwareVersion();
    void tableOperations_data();
    void tableOperations();
    void tableOperationsNeedTheOpenStation_data();
    void tableOperationsNeedTheOpenStation();
    void tableOperationsTellARefusedWrite_data();
    void tableOperationsTellARefusedWrite();
    void serialStationGetsNoTableCommands_data();
    void serialStationGetsNoTableCommands();
    void welcomeMessage();
    void lcdLineNumbers();
    void exceptionsBecomeFalseAndAnErrorLogEntry_data();
    void exceptionsBecomeFalseAndAnErrorLogEntry();
    void protocolLockIsFreedAfterAnException();
};

namespace {

// Writes each command byte as two upper-case hex digits, in wire order, so three writes read as
// "12 32 1E". Payload bytes are left out; a test that cares about them compares the whole report
// through hex().
QString commands(const std::vector<WireRecord> &writes)
{
    QStringList out;
    for (const WireRecord &w : writes)
        out << QString::asprintf("%02X", w.command());
    return out.join(QLatin1Char(' '));
}

// The table's report is written by the writer's own thread, so it may fall
// anywhere after `afterCommand`: true when taking it out once, from some
// place there, leaves exactly `expected`.
bool libraryWritesWithTableReport(const std::vector<WireRecord> &writes, const QString &expected,
                                  const std::vector<uint8_t> &table, uint8_t afterCommand)
{
    // Starting at writes.size() makes a missing afterCommand fail by itself: the search below then
    // begins past the end, finds no candidate and the answer is false.
    size_t after = writes.size();
    for (size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].command() == afterCommand) {
            after = i;
            break;
        }
    }
    // Begins one past the first write of afterCommand, so a report written too early is not
    // accepted even if its bytes are right.
    for (size_t i = after + 1; i < writes.size(); ++i) {
        // The whole report is compared, not just its command, because the library sends a 1E of
        // its own and the table's report may be a 1E too.
        if (writes[i].bytes != table)
            continue;
        // Works on a copy, since a candidate whose removal leaves the wrong order must be put back
        // before the next one is tried.
        std::vector<WireRecord> rest = writes;
        rest.erase(rest.begin() + static_cast<long>(i));
        if (commands(rest) == expected)
            return true;
    }
    // Reached when the table's report is missing or too early, and also when some other write is
    // extra, lost or out of order.
    return false;
}

// What a successful opening puts on the wire. A station that was left open gets one more 12 in
// front of these, added by openBaseSequence().
const QString openCommands = QStringLiteral("12 32 1E");

} // namespace

// Each row gives the settings before the opening and the one report expected from the command
// table. In the IDs used here the last byte is the XOR of the first three: 1A^2B is 31, and 31^3C
// is 0D. Only the first three bytes go into the report, so upper and lower case give the same
// bytes.
void TestProtocol::openBaseSequence_data()
{
    QTest::addColumn<bool>("leftOpen");
    QTest::addColumn<QByteArray>("letters");
    QTest::addColumn<QString>("instructorId");
    QTest::addColumn<std::vector<uint8_t>>("tableReportSent");
    QTest::addColumn<bool>("instructorSet");

    QTest::newRow("no instructor remote")
        << false << QByteArray("BC") << QString() << tableReport(0x1F) << false;
    QTest::newRow("instructor remote")
        << false << QByteArray("DA") << "1A2B3C0D" << tableReport(0x1E, {0x1A, 0x2B, 0x3C}) << true;
    QTest::newRow("instructor remote in lower case")
        << false << QByteArray("AB") << "1a2b3c0d" << tableReport(0x1E, {0x1A, 0x2B, 0x3C}) << true;
    QTest::newRow("instructor remote 0 clears it")
        << false << QByteArray("CC") << "0" << tableReport(0x1F) << false;
    QTest::newRow("station left open is closed first")
        << true << QByteArray("BD") << "1A2B3C0D" << tableReport(0x1E, {0x1A, 0x2B, 0x3C}) << true;
}

// Runs the full opening against settings prepared beforehand and checks it from three sides: the
// order of the writes, the state the station ends in, and the result flags the protocol keeps.
void TestProtocol::openBaseSequence()
{
    QFETCH(bool, leftOpen);
    QFETCH(QByteArray, letters);
    QFETCH(QString, instructorId);
    QFETCH(std::vector<uint8_t>, tableReportSent);
    QFETCH(bool, instructorSet);
    EngineDeviceFixture f;
    // The settings have to be filled in before openBase(), which takes the room letters and the
    // instructor ID from them and has no parameters of its own.
    f.settings.setFrequenciesInit(letters[0], letters[1]);
    f.settings.setInstructorRemoteIdInit(instructorId.toStdString());
    bool found = false;
    QVERIFY(f.hid.isDeviceConnected(found) && found);
    // The station is opened through the device layer, behind the protocol's back. Clearing the
    // wire log afterwards leaves only what openBase() itself writes.
    if (leftOpen) {
        QVERIFY(f.hid.ballotixBaseOpen());
        f.device()->clearWireLog();
    }

    const auto start = std::chrono::steady_clock::now();
    QVERIFY(f.protocol.openBase());
    // Only a lower bound is checked, so a slow machine cannot fail this line.
    QVERIFY(std::chrono::steady_clock::now() - start >= milliseconds(100));
    // The table's report comes from the writer's thread, so the log is taken through flushWriter()
    // and not straight from the device.
    const std::vector<WireRecord> writes = f.flushWriter();

    // Close, open, status and fixed room before the room code, the
    // instructor remote and login, the two LCD lines.
    const QString library = (leftOpen ? QStringLiteral("12 ") : QString()) + openCommands +
                            QStringLiteral(" 15 22 10 1E 16 13 14");
    // For the row with the station left open the library part reads "12 12 32 1E 15 22 10 1E 16 13
    // 14". The table's report is accepted anywhere after the 10, the room code, but not before it.
    QVERIFY2(libraryWritesWithTableReport(writes, library, tableReportSent, 0x10),
             qPrintable(commands(writes)));

    const EmulatedStation::State s = f.device()->state();
    // The length of 2 is given because the room is two plain letters; without it the constructor
    // would look for a terminating zero.
    QCOMPARE(QByteArray(s.room, 2), letters);
    QVERIFY(s.login);
    QCOMPARE(s.instructorSet, instructorSet);
    if (instructorSet)
        QVERIFY(s.instructor == (RemoteId{0x1A, 0x2B, 0x3C}));
    // The display state is held at its full width of 16, so the text is compared with its trailing
    // blanks and an empty second line is 16 spaces.
    QCOMPARE(QString::fromStdString(s.lcd[0]), padded(QStringLiteral("Ballotix System"), 16));
    QCOMPARE(QString::fromStdString(s.lcd[1]), QString(16, QLatin1Char(' ')));

    const OpenBaseResult r = f.protocol.getOpenBaseResult();
    QVERIFY(r.opened && r.connected && r.frequencies && r.instructorRemote && r.login && r.line1 && r.line2);
    // A freshly opened station runs no vote to stop.
    QVERIFY(!r.votesStopped);
    QVERIFY(r.isOpen() && r.isConfigured());
}

// Rows differ in how far the opening gets. With 12 refused nothing follows it; with 32 refused the
// 12 has already gone out, so the log holds both. The -1 of the first row is never used, as there
// is no station to refuse anything.
void TestProtocol::openBaseFailures_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<int>("refused"); // command the station refuses, or -1
    QTest::addColumn<QString>("sent");
    QTest::newRow("no station") << false << -1 << QString();
    QTest::newRow("opening command refused") << true << 0x32 << "12 32";
    QTest::newRow("stop refused at opening") << true << 0x12 << "12";
}

// Checks that a failed opening stops at once, leaves no handle behind and clears the result flags.
// The device is touched only in the plugged rows.
void TestProtocol::openBaseFailures()
{
    QFETCH(bool, plugged);
    QFETCH(int, refused);
    QFETCH(QString, sent);
    EngineDeviceFixture f(QByteArray(), plugged);
    if (plugged) {
        bool found = false;
        QVERIFY(f.hid.isDeviceConnected(found) && found);
        // Set after the station is found and before openBase(), so that the refusal hits the
        // opening and not the search.
        f.device()->setAnswer(static_cast<uint8_t>(refused), Answer::Refuse);
    }
    LogCapture log;

    QVERIFY(!f.protocol.openBase());
    // Nothing after the failed open: no frequencies, no login, no LCD lines.
    QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
    if (plugged) {
        QCOMPARE(commands(f.device()->wireLog()), sent);
        // A refused opening has already got a handle on the device, and it must be given back or
        // the next attempt would start with a handle left over.
        QCOMPARE(f.device()->openHandles(), 0);
    }
    const OpenBaseResult r = f.protocol.getOpenBaseResult();
    QVERIFY(!r.opened && !r.connected && !r.frequencies && !r.login && !r.line1 && !r.line2);
    QVERIFY(!r.isOpen());
    // Counting exactly one entry also catches a failure that is reported twice on its way up.
    QCOMPARE(log.count({"Warning: ", "ProtocolBallotix::openBase():", "opening the station", "failed"}), 1);
}

// One failed step does not end the configuration. The room code fails, yet login and both display
// lines after it still succeed, so openBase() answers true and isConfigured() alone tells the
// difference.
void TestProtocol::openBaseTellsAFailedConfiguration()
{
    EngineDeviceFixture f;
    // The wanted room BB must differ from the fixed room DD set next, or there would be no
    // conflict to report.
    f.settings.setFrequenciesInit('B', 'B');
    // A fixed room makes the station refuse the room code.
    f.device()->setFixedRoom('D', 'D');
    bool found = false;
    QVERIFY(f.hid.isDeviceConnected(found) && found);
    LogCapture log;

    // Still open and usable, but not as configured, and told so.
    QVERIFY(f.protocol.openBase());
    const OpenBaseResult r = f.protocol.getOpenBaseResult();
    QVERIFY(r.isOpen());
    QVERIFY(!r.frequencies);
    QVERIFY(!r.isConfigured());
    QVERIFY(r.login && r.line1 && r.line2);
    QCOMPARE(log.count({"Warning: ", "ProtocolBallotix::openBase():", "setting the room code", "failed"}), 1);
    QVERIFY(log.has(QStringLiteral("Error sending frequencies")));
    // The station is never sent the 10, so the conflict is settled before the room code goes out,
    // and the room in the state stays AA: neither the wanted BB nor the fixed DD.
    QVERIFY(writesOf(f.device(), 0x10).empty());
    QCOMPARE(QByteArray(f.device()->state().room, 2), QByteArray("AA"));
}

// Covers the three outcomes: clear, set and refuse. Only "0" and the empty text clear; "00" is
// taken as an ID of the wrong length. For the second valid ID the check works out as 00^FF is FF,
// and FF^0F is F0.
void TestProtocol::smartInstructorRemote_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<std::vector<uint8_t>>("sent"); // empty: nothing
    QTest::newRow("0 clears") << "0" << true << tableReport(0x1F);
    QTest::newRow("empty clears") << "" << true << tableReport(0x1F);
    QTest::newRow("valid ID sets its three bytes")
        << "1A2B3C0D" << true << tableReport(0x1E, {0x1A, 0x2B, 0x3C});
    QTest::newRow("another valid ID") << "00FF0FF0" << true << tableReport(0x1E, {0x00, 0xFF, 0x0F});
    QTest::newRow("wrong check digits") << "1A2B3C00" << false << std::vector<uint8_t>{};
    QTest::newRow("too short") << "1A2B3C" << false << std::vector<uint8_t>{};
    QTest::newRow("not hexadecimal") << "ZZZZZZZZ" << false << std::vector<uint8_t>{};
    QTest::newRow("00 is not 0") << "00" << false << std::vector<uint8_t>{};
}

// Compares the answer and the writes together, so an ID that is refused but still sent, or
// accepted but never sent, fails the test.
void TestProtocol::smartInstructorRemote()
{
    QFETCH(QString, id);
    QFETCH(bool, answer);
    QFETCH(std::vector<uint8_t>, sent);
    EngineDeviceFixture f;
    // The counts further down hold only because the log starts empty once openStation() returns;
    // the writes of the opening must not show up in it.
    QVERIFY(f.openStation());
    LogCapture log;

    QCOMPARE(f.protocol.setSmartInstructorRemoteId(id.toStdString()), answer);
    const std::vector<WireRecord> writes = f.flushWriter();
    if (sent.empty()) {
        QVERIFY(writes.empty());
        // Refused silently.
        QVERIFY(!log.has(QStringLiteral("Instructor")));
    } else {
        QCOMPARE(writes.size(), size_t(1));
        QCOMPARE(hex(writes[0].bytes), hex(sent));
    }
}

// The station check comes before the ID is looked at: a valid ID is refused without a station,
// with neither a log line nor a queued report. With a station present the ID itself decides.
void TestProtocol::instructorRemoteWithoutStation()
{
    EngineDeviceFixture f(QByteArray(), false);
    LogCapture log;
    QVERIFY(!f.protocol.setInstructorRemoteId("1A2B3C0D"));
    QVERIFY(!f.protocol.setSmartInstructorRemoteId("1A2B3C0D"));
    QVERIFY(!log.has(QStringLiteral("Going to set Instructor Remote Id")));
    QCOMPARE(f.writer.getAddedReports(), uint64_t(0));

    // A station found but an invalid ID: logged and refused.
    auto station = f.station.emulator.plug();
    // This call logs a wrong ID, unlike setSmartInstructorRemoteId(), which refuses one without a
    // word about the instructor.
    QVERIFY(!f.protocol.setInstructorRemoteId("1A2B3C00"));
    QVERIFY(log.has(QStringLiteral("Invalid InstructorID")));
    QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
}

// An unusable ID costs the instructor remote but not the login: startLogin() answers true and the
// station enters login with no instructor set.
void TestProtocol::loginWithAnInvalidIdStillEntersLogin()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    QVERIFY(f.protocol.startLogin("not an ID"));
    const EmulatedStation::State s = f.device()->state();
    QVERIFY(s.login);
    QVERIFY(!s.instructorSet);
    QCOMPARE(commands(f.device()->wireLog()), QStringLiteral("1E 16"));
    // The 1E is still sent, and it equals a report built without ID bytes, so nothing of the text
    // "not an ID" reaches the station.
    QCOMPARE(hex(writesOf(f.device(), 0x1E)[0].bytes), hex(tableReport(0x1E)));
    QVERIFY(f.protocol.stopLogin());
    QVERIFY(!f.device()->state().login);
}

// The accepted letters run from A to D, and the refused rows sit right at the edges: E follows D
// and @ (0x40) comes just before A (0x41). Both positions are tried with E, so checking only one
// letter would not pass. Refused rows expect AA, the room the station had before.
void TestProtocol::setFrequencies_data()
{
    QTest::addColumn<char>("first");
    QTest::addColumn<char>("second");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("room");
    QTest::newRow("B D") << 'B' << 'D' << true << QByteArray("BD");
    QTest::newRow("D A") << 'D' << 'A' << true << QByteArray("DA");
    QTest::newRow("A E") << 'A' << 'E' << false << QByteArray("AA");
    QTest::newRow("E A") << 'E' << 'A' << false << QByteArray("AA");
    QTest::newRow("lower-case a") << 'a' << 'B' << false << QByteArray("AA");
    QTest::newRow("@ before A") << '@' << 'B' << false << QByteArray("AA");
}

void TestProtocol::setFrequencies()
{
    QFETCH(char, first);
    QFETCH(char, second);
    QFETCH(bool, answer);
    QFETCH(QByteArray, room);
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    LogCapture log;

    QCOMPARE(f.protocol.setFrequencies(first, second, true), answer);
    QCOMPARE(QByteArray(f.device()->state().room, 2), room);
    // The received letters are logged exactly once in refused rows too, so this entry does not
    // tell whether the station was asked.
    QCOMPARE(log.count({QStringLiteral("Frequencies: %1\t%2").arg(first - 32).arg(int(second))}), 1);
    // The invalid-value entry must appear without the sending error, which would mean that the
    // request had got as far as the device.
    if (!answer) {
        // Refused before the station is asked.
        QVERIFY(f.device()->wireLog().empty());
        QVERIFY(log.has(QStringLiteral("Invalid frequency values: ASCII received:")));
        QVERIFY(!log.has(QStringLiteral("Error sending frequencies")));
    }
}

// The rows pin both ends of the duration: 1 and 30 seconds are accepted, 0 and 31 are not. The
// last row has a good duration, so only the letter can cause its refusal.
void TestProtocol::soundFrequencies_data()
{
    QTest::addColumn<char>("first");
    QTest::addColumn<unsigned>("seconds");
    QTest::addColumn<bool>("answer");
    QTest::newRow("1 second") << 'B' << 1u << true;
    QTest::newRow("30 seconds") << 'B' << 30u << true;
    QTest::newRow("0 seconds") << 'B' << 0u << false;
    QTest::newRow("31 seconds") << 'B' << 31u << false;
    QTest::newRow("letter E") << 'E' << 5u << false;
}

void TestProtocol::soundFrequencies()
{
    QFETCH(char, first);
    QFETCH(unsigned, seconds);
    QFETCH(bool, answer);
    EngineDeviceFixture f;
    // At this scale 30 seconds of the station's time come to 30 ms, which keeps the longest row
    // short.
    f.device()->setTimeScale(0.001);
    QVERIFY(f.openStation());
    LogCapture log;

    QCOMPARE(f.protocol.soundFrequencies(first, 'C', seconds), answer);
    // A refused call must leave no 2A on the wire, so the check happens before the station is
    // asked; an accepted one sends it once and not repeatedly.
    QCOMPARE(writesOf(f.device(), 0x2A).size(), size_t(answer ? 1 : 0));
    if (!answer)
        QVERIFY(log.has(QStringLiteral("Invalid frequency values or time value: ASCII received:")));
}

// The mode asked for and the mode the station runs can differ. 107 runs as 102, and 106 becomes
// 102 only with one question and the option on. With three questions, or with the option off, it
// stays 106.
void TestProtocol::votesStartAndStop_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("oneQuestionOption");
    QTest::addColumn<bool>("refuseStart");
    QTest::addColumn<int>("stationMode");
    QTest::newRow("multiple choice") << 102 << 0 << false << false << 102;
    QTest::newRow("numeric") << 103 << 0 << false << false << 103;
    QTest::newRow("short answer") << 104 << 0 << false << false << 104;
    QTest::newRow("long answer") << 107 << 0 << false << false << 102;
    QTest::newRow("self-paced one question, option on") << 106 << 1 << true << false << 102;
    QTest::newRow("self-paced one question, option off") << 106 << 1 << false << false << 106;
    QTest::newRow("self-paced three questions") << 106 << 3 << true << false << 106;
    QTest::newRow("station refuses the start") << 103 << 0 << false << true << 103;
}

// Starts and stops one vote and compares the mode in the settings, which stays the one asked for,
// with the mode in the station, which may be a replacement.
void TestProtocol::votesStartAndStop()
{
    QFETCH(int, mode);
    QFETCH(int, questions);
    QFETCH(bool, oneQuestionOption);
    QFETCH(bool, refuseStart);
    QFETCH(int, stationMode);
    // The option comes from the settings folder the fixture is built on, so it has to be chosen
    // here and not after the construction.
    EngineDeviceFixture f(EngineFolder::sppOneMcQuestion(oneQuestionOption));
    QVERIFY(f.openStation());
    if (refuseStart)
        f.device()->setAnswer(0x11, Answer::Refuse);
    const auto voteMode = static_cast<IVoteConstants::VoteMode>(mode);

    QCOMPARE(f.protocol.startVotes(voteMode, questions, 4), !refuseStart);
    // The parser reads the mode of the vote being started, refused or not.
    QCOMPARE(f.settings.getVoteMode(), voteMode);
    // The refused row also expects 103 here: the station notes the mode it was asked for even when
    // it does not start.
    QCOMPARE(int(f.device()->state().voteMode), stationMode);
    QCOMPARE(f.device()->state().voting, !refuseStart);
    // Stopping is not set to be refused. In the row with the refused start it fails because no
    // vote is running, and for a vote that did start it must succeed.
    QCOMPARE(f.protocol.stopVotes(voteMode, questions, 4), !refuseStart);
    QVERIFY(!f.device()->state().voting);
}

// Stored as int in the test table, which spares registering the enum as a Qt metatype.
enum Model { FirstGeneration, G24Serial, G24Hid };

// A first-generation version is built from the last two of the four numbers, the third in the high
// byte and the fourth in the low one: 7 and 18 give 0x07 and 0x12, so 0x0712. The first two have
// no influence.
void TestProtocol::firmwareVersion_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<FirmwareRevision>("revision");
    QTest::addColumn<uint>("version");
    QTest::newRow("first generation") << int(FirstGeneration) << FirmwareRevision{1, 2, 3, 4} << 0x0304u;
    QTest::newRow("first generation 2.0.7.18")
        << int(FirstGeneration) << FirmwareRevision{2, 0, 7, 18} << 0x0712u;
    // The 2.4 GHz station counts as 5.5 whatever it reports.
    QTest::newRow("2.4 GHz on HID") << int(G24Hid) << FirmwareRevision{1, 2, 0, 0} << 0x0505u;
    QTest::newRow("2.4 GHz on its serial port") << int(G24Serial) << FirmwareRevision{9, 9, 0, 0} << 0x0505u;
}

// Asks once before the opening and once after it, so both the refusal and the value are checked on
// the same station.
void TestProtocol::firmwareVersion()
{
    QFETCH(int, model);
    QFETCH(FirmwareRevision, revision);
    QFETCH(uint, version);
    EngineDeviceFixture f(QByteArray(), model == FirstGeneration);
    if (model == FirstGeneration) {
        f.device()->setFirmware(revision);
    } else {
        auto g24 = plugG24(f.station.emulator, model == G24Hid ? G24Link::Hid : G24Link::Serial);
        g24->setFirmware(revision[0], revision[1]);
        // device() hands out a reference. Putting the 2.4 GHz station there makes the fixture's
        // helpers work on it.
        f.device() = g24;
    }
    // Starts at a value other than 0, so the 0 expected after the failed call shows that the call
    // itself reset it.
    unsigned got = 7;
    QVERIFY(!f.protocol.getBaseFirmwareVersion(got));
    QCOMPARE(got, 0u);
    QVERIFY(f.openStation());
    QVERIFY(f.protocol.getBaseFirmwareVersion(got));
    QCOMPARE(got, version);
}

using ProtocolCall = std::function<bool(ProtocolBallotix &)>;
// addColumn() and QFETCH can carry a std::function only once its type is a known metatype, so this
// must stand before the first table that uses it.
Q_DECLARE_METATYPE(ProtocolCall)

namespace {

// Shared by three _data slots, so an operation added here is tested for its bytes, for a refused
// write and for the need of an open station. Each test fetches only the columns it uses, but the
// columns have to be declared before the first row.
void addTableOperations()
{
    QTest::addColumn<ProtocolCall>("call");
    QTest::addColumn<std::vector<uint8_t>>("report");
    QTest::addColumn<int>("pauseBefore"); // ms between the call and the write, at least
    QTest::addColumn<int>("pauseAfter");  // ms the call takes, at least
    QTest::newRow("prepareStopVotes")
        << ProtocolCall([](ProtocolBallotix &p) { return p.prepareStopVotes(); })
        << tableReport(0x17, {1, 3, 7}) << 0 << 0;
    QTest::newRow("queryBaseFirmwareVersion")
        << ProtocolCall([](ProtocolBallotix &p) { return p.queryBaseFirmwareVersion(); })
        << tableReport(0x17, {4}) << 0 << 0;
    QTest::newRow("clearBaseStatusInfo")
        << ProtocolCall([](ProtocolBallotix &p) { return p.clearBaseStatusInfo(); }) << tableReport(0x17, {5})
        << 0 << 0;
    QTest::newRow("getInstructorRemoteId")
        << ProtocolCall([](ProtocolBallotix &p) { return p.getInstructorRemoteId(); }) << tableReport(0x20)
        << 0 << 0;
    QTest::newRow("clearInstructorRemoteId")
        << ProtocolCall([](ProtocolBallotix &p) { return p.clearInstructorRemoteId(); }) << tableReport(0x1F)
        << 0 << 0;
    QTest::newRow("setInstructorRemoteId")
        << ProtocolCall([](ProtocolBallotix &p) { return p.setInstructorRemoteId("ABCDEF89"); })
        << tableReport(0x1E, {0xAB, 0xCD, 0xEF}) << 0 << 0;
    // The pause lies ahead of the write: at least 40 ms pass between the call and the report on
    // the wire.
    QTest::newRow("stopRFActivity") << ProtocolCall([](ProtocolBallotix &p) { return p.stopRFActivity(); })
                                    << tableReport(0x12) << 40 << 0;
    // Here the pause follows the write: the call returns no earlier than 40 ms after it began,
    // while the moment of the write is left open.
    QTest::newRow("resetBase") << ProtocolCall([](ProtocolBallotix &p) { return p.resetBase(); })
                               << tableReport(0x18) << 0 << 40;
}

} // namespace

void TestProtocol::tableOperations_data()
{
    addTableOperations();
}

// Checks one operation at a time for its exact bytes, its single write and its minimum timing.
void TestProtocol::tableOperations()
{
    QFETCH(ProtocolCall, call);
    QFETCH(std::vector<uint8_t>, report);
    QFETCH(int, pauseBefore);
    QFETCH(int, pauseAfter);
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    // Taken from WireClock because it is later subtracted from the time stamp in the wire record;
    // two different clocks could not be compared.
    const auto start = WireClock::now();
    QVERIFY(call(f.protocol));
    QVERIFY(WireClock::now() - start >= milliseconds(pauseAfter));

    // The writer's thread fills the wire log, so it is polled until something is there rather than
    // read once.
    QVERIFY(waitFor([&] { return !f.device()->wireLog().empty(); }));
    const std::vector<WireRecord> writes = f.device()->wireLog();
    QCOMPARE(writes.size(), size_t(1));
    QCOMPARE(hex(writes[0].bytes), hex(report));
    // The time stamp in the record is used and not the time of this check, which would add the
    // polling and so hide a pause that is too short.
    QVERIFY(writes[0].at - start >= milliseconds(pauseBefore));
}

void TestProtocol::tableOperationsTellARefusedWrite_data()
{
    addTableOperations();
}

// The writer's thread writes the report, and the sender learns whether the
// station took it; the error log tells it too.
void TestProtocol::tableOperationsTellARefusedWrite()
{
    QFETCH(ProtocolCall, call);
    QFETCH(std::vector<uint8_t>, report);
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    f.device()->setWriteFailure(true);
    QVERIFY(!call(f.protocol));
    QCOMPARE(f.writer.getFailedWrites(), uint64_t(1));
    QVERIFY(f.device()->wireLog().empty());
    // The entry shows byte 2 of the report in decimal, so a byte of 0x17 appears as 23.
    const QString entry =
        QStringLiteral("Warning: WriterBaseLoop::executeCommand(): writing the output report of "
                       "command 1/%1 to the station failed\r\n\n")
            .arg(int(report[2]));
    QVERIFY2(f.folder.errorLog().contains(entry), qPrintable(f.folder.errorLog()));

    // The same writer is used again after the failure, which shows that one refused write does not
    // stop it. The count of 1 shows that the refused report was not counted as written.
    f.device()->setWriteFailure(false);
    QVERIFY(call(f.protocol));
    QCOMPARE(f.writer.getWrittenReports(), uint64_t(1));
}

void TestProtocol::tableOperationsNeedTheOpenStation_data()
{
    addTableOperations();
}

// Two blocks for two reasons to refuse: a station found but not open, and an open one of the wrong
// kind. Each has its own fixture, and the first is destroyed before the second is built.
void TestProtocol::tableOperationsNeedTheOpenStation()
{
    QFETCH(ProtocolCall, call);
    {
        EngineDeviceFixture f;
        bool found = false;
        QVERIFY(f.hid.isDeviceConnected(found) && found);
        // Found, not opened: no direct device to write to.
        QVERIFY(!call(f.protocol));
        QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
        QVERIFY(f.device()->wireLog().empty());
    }
    {
        // Open, but a 2.4 GHz station: the table's reports are not its own.
        EngineDeviceFixture f(QByteArray(), false);
        f.device() = plugG24(f.station.emulator, G24Link::Hid);
        QVERIFY(f.openStation());
        QVERIFY(!call(f.protocol));
        // Refused before queueing: the counter stays at 0, so the report was not merely lost later
        // in the writer.
        QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
        QVERIFY(f.device()->wireLog().empty());
    }
}

// Lists operations that must keep their reports back on a serial station. All but resetBase answer
// false.
void TestProtocol::serialStationGetsNoTableCommands_data()
{
    QTest::addColumn<ProtocolCall>("call");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("realSerial");
    struct Op
    {
        const char *name;
        ProtocolCall call;
        bool answer;
    };
    const std::vector<Op> ops = {
        {"prepareStopVotes", [](ProtocolBallotix &p) { return p.prepareStopVotes(); }, false},
        {"getInstructorRemoteId", [](ProtocolBallotix &p) { return p.getInstructorRemoteId(); }, false},
        {"clearInstructorRemoteId", [](ProtocolBallotix &p) { return p.clearInstructorRemoteId(); }, false},
        {"stopRFActivity", [](ProtocolBallotix &p) { return p.stopRFActivity(); }, false},
        {"queryBaseFirmwareVersion", [](ProtocolBallotix &p) { return p.queryBaseFirmwareVersion(); }, false},
        {"clearBaseStatusInfo", [](ProtocolBallotix &p) { return p.clearBaseStatusInfo(); }, false},
        {"setSmartInstructorRemoteId clear",
         [](ProtocolBallotix &p) { return p.setSmartInstructorRemoteId("0"); }, false},
        {"setSmartInstructorRemoteId set",
         [](ProtocolBallotix &p) { return p.setSmartInstructorRemoteId("1A2B3C0D"); }, false},
        {"resetBase",
         [](ProtocolBallotix &p) {
             // resetBase answers true although it sends nothing. The table has no column for time,
             // so the 40 ms wait is folded into the answer: true here means both succeeded and
             // waited.
             const auto start = std::chrono::steady_clock::now();
             return p.resetBase() && std::chrono::steady_clock::now() - start >= milliseconds(40);
         },
         true},
    };
    // Every operation runs against both kinds of serial station, so the nine entries give 18 rows.
    for (bool realSerial : {false, true}) {
        for (const Op &op : ops) {
            QTest::addRow("%s, %s", op.name, realSerial ? "serial station" : "typed serial")
                << op.call << op.answer << realSerial;
        }
    }
}

// Both kinds must give the same answer, with an empty queue and an empty wire log.
void TestProtocol::serialStationGetsNoTableCommands()
{
    QFETCH(ProtocolCall, call);
    QFETCH(bool, answer);
    QFETCH(bool, realSerial);
    EngineDeviceFixture f(QByteArray(), !realSerial);
    if (realSerial) {
        f.device() = plugG24(f.station.emulator, G24Link::Serial);
        QVERIFY(f.openStation());
        QCOMPARE(f.hid.getStationType(), uint32_t(BALLOTIX_DEVICE_24GHZ_SER));
    } else {
        // A first-generation station typed as serial: its direct device is
        // open, so only the station type keeps the reports back.
        QVERIFY(f.openStation());
        QVERIFY(f.hid.isDeviceOpen());
        // Forced after the opening, so the station is still opened as a first-generation one and
        // only the later calls see the serial type.
        f.hid.forceStationType(BALLOTIX_DEVICE_24GHZ_SER);
    }
    QCOMPARE(call(f.protocol), answer);
    QCOMPARE(f.writer.getAddedReports(), uint64_t(0));
    QVERIFY(f.device()->wireLog().empty());
}

// Walks one fixture through three stages, no station, attached and open, and only the last may
// answer true.
void TestProtocol::welcomeMessage()
{
    EngineDeviceFixture f(QByteArray(), false);
    QVERIFY(!f.protocol.setWelcomeMessage("HELLO"));

    // Attached but not opened: the text did not reach a station.
    f.device() = f.station.emulator.plug();
    QVERIFY(!f.protocol.setWelcomeMessage("HELLO"));
    QVERIFY(f.device()->wireLog().empty());

    QVERIFY(f.openStation());
    QVERIFY(f.protocol.setWelcomeMessage("HELLO"));
    // The text is filled with blanks to eight characters: HELLO has five, so three follow.
    QCOMPARE(QString::fromStdString(f.device()->state().welcome), QStringLiteral("HELLO   "));
}

void TestProtocol::lcdLineNumbers()
{
    EngineDeviceFixture f;
    QVERIFY(f.openStation());
    QVERIFY(f.protocol.PrintToScreenDevice("12 votes", 2));
    QVERIFY(f.protocol.PrintToScreenDevice("Question 1", 1));
    QVERIFY(!f.protocol.PrintToScreenDevice("nowhere", 3));
    QVERIFY(!f.protocol.PrintToScreenDevice("nowhere", 0));
    QCOMPARE(commandsOf(f.device()), QStringLiteral("14 13"));
    QCOMPARE(QString::fromStdString(f.device()->state().lcd[1]), padded(QStringLiteral("12 votes"), 16));
}

namespace {

// A device whose every operation throws, as a failing allocation or a USB
// failure deep inside would.
class ThrowingHid : public IHID
{
public:
    // Two kinds because the protocol handles them apart: a USB exception keeps its text in the
    // error log, the other is noted without one.
    enum Kind { Usb, Allocation };
    Kind kind = Usb;
    // When false, the search finds a station and the call goes on, so the exception must come from
    // a later operation.
    bool searchThrows = true;
    // Atomic because the test's thread changes it while the timed read looks at it from another
    // one.
    std::atomic<bool> readThrows{true};

    // Being noreturn, it lets the overrides that must return a value consist of this call alone.
    [[noreturn]] void fail() const
    {
        if (kind == Usb)
            throw UsbClickerException("station gone");
        throw std::bad_alloc();
    }

    bool isDeviceConnected(bool &found) override
    {
        if (searchThrows)
            fail();
        found = true;
        return true;
    }
    bool init() override { fail(); }
    bool closeDevice() override { fail(); }
    bool isDeviceOpen() override { fail(); }
    bool setNonBlocking() override { fail(); }
    bool readReport(unsigned char *) override { fail(); }
    // When it does not throw, it answers true and leaves the event and the flag as the caller set
    // them.
    bool readDeviceTimeOut(unsigned char *, int, BallotixEventData *, bool *, int) override
    {
        if (readThrows)
            fail();
        return true;
    }
    bool writeReport(const unsigned char *) override { fail(); }
    bool setNumInputBuffers(int) override { fail(); }
    bool getNumInputBuffers(int &) override { fail(); }
    unsigned defaultNumInputBuffers() override { fail(); }
    bool ballotixBaseOpen() override { fail(); }
    bool ballotixBaseIsConnected() override { fail(); }
    bool ballotixBaseClose() override { fail(); }
    bool ballotixBaseEnterLogin(const unsigned char *) override { fail(); }
    bool ballotixBaseExitLogin() override { fail(); }
    bool ballotixBaseStartVotes(IVoteConstants::VoteMode, int, int) override { fail(); }
    bool ballotixBaseStopVotes(IVoteConstants::VoteMode, int, int) override { fail(); }
    bool ballotixBaseSetFrequencies(uint8_t, uint8_t, bool) override { fail(); }
    bool ballotixBaseSoundFrequencies(uint8_t, uint8_t, unsigned) override { fail(); }
    bool ballotixBaseSetWelcomeMessageForRemote(const char *) override { fail(); }
    bool ballotixBaseGetWelcomeMessageForRemote(char *, size_t) override { fail(); }
    bool ballotixBaseSetFrontDisplay(const char *, const char *) override { fail(); }
    bool ballotixBaseSetFrontDisplayLine(const char *, int) override { fail(); }
    bool ballotixBaseGetFrontDisplay(char *, char *, size_t) override { fail(); }
    bool ballotixBaseFirmwareVersion(unsigned &) override { fail(); }
    uint32_t getStationType() override { fail(); }
};

// The real protocol, command table and writer over a device that throws, so the exceptions pass
// through the same layers as in use.
struct ThrowingStack
{
    explicit ThrowingStack(ThrowingHid::Kind kind) { hid.kind = kind; }
    // The order of the members matters. Each one takes pointers to those declared above it, and
    // destruction runs the other way, so the protocol goes first and the device last.
    ThrowingHid hid;
    SleeperBoost sleeper;
    WriterBaseLoop writer{&hid, &sleeper, 64};
    SpecificationCollectionBallotix1479F03Rev7 table{&hid, &writer};
    SettingsAPI settings;
    ProtocolBallotix protocol{&sleeper, &table, &settings};
};

} // namespace

// Every row must end in false and one log entry. The rows with searchThrows fail in the search for
// the station itself; in the others the search succeeds.
void TestProtocol::exceptionsBecomeFalseAndAnErrorLogEntry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("searchThrows");
    QTest::addColumn<ProtocolCall>("call");
    struct Op
    {
        // Goes into the expected log entry as the method's name, so it must match the name the
        // protocol logs, letter for letter.
        const char *name;
        bool searchThrows;
        ProtocolCall call;
    };
    const std::vector<Op> ops = {
        {"pingBasePlug", true, [](ProtocolBallotix &p) { return p.pingBasePlug(); }},
        {"openBase", false, [](ProtocolBallotix &p) { return p.openBase(); }},
        {"closeBase", false, [](ProtocolBallotix &p) { return p.closeBase(); }},
        {"resetBase", false, [](ProtocolBallotix &p) { return p.resetBase(); }},
        {"isDeviceConnectedAndReady", true,
         [](ProtocolBallotix &p) { return p.isDeviceConnectedAndReady(); }},
        {"waitForDeviceConnectedAndReady", false,
         [](ProtocolBallotix &p) { return p.waitForDeviceConnectedAndReady(); }},
        {"readDeviceTimeOut", false,
         [](ProtocolBallotix &p) {
             BallotixEventData event{};
             bool got = false;
             return p.readDeviceTimeOut(nullptr, 0, &event, &got, 1);
         }},
        {"readDeviceEvents", false,
         [](ProtocolBallotix &p) {
             // This call returns a number, not a bool. Asking for 0 or more turns its negative
             // failure value into the false the test expects.
             BallotixEventData events[4] = {};
             return p.readDeviceEvents(events, 4, 1) >= 0;
         }},
        {"setFrequencies", false, [](ProtocolBallotix &p) { return p.setFrequencies('A', 'B', true); }},
        {"soundFrequencies", false, [](ProtocolBallotix &p) { return p.soundFrequencies('A', 'B', 5); }},
        {"startVotes", false, [](ProtocolBallotix &p) { return p.startVotes(IVoteConstants::MC, 0, 0); }},
        {"prepareStopVotes", false, [](ProtocolBallotix &p) { return p.prepareStopVotes(); }},
        {"stopVotes", false, [](ProtocolBallotix &p) { return p.stopVotes(IVoteConstants::MC, 0, 0); }},
        {"startLogin", false, [](ProtocolBallotix &p) { return p.startLogin("1A2B3C0D"); }},
        {"stopLogin", false, [](ProtocolBallotix &p) { return p.stopLogin(); }},
        {"getBaseFirmwareVersion", false,
         [](ProtocolBallotix &p) {
             unsigned v = 0;
             return p.getBaseFirmwareVersion(v);
         }},
        {"PrintToScreenDevice", false, [](ProtocolBallotix &p) { return p.PrintToScreenDevice("x", 1); }},
        {"setSmartInstructorRemoteId", false,
         [](ProtocolBallotix &p) { return p.setSmartInstructorRemoteId("1A2B3C0D"); }},
        {"setWelcomeMessage", false, [](ProtocolBallotix &p) { return p.setWelcomeMessage("HI"); }},
        {"setInstructorRemoteId", false,
         [](ProtocolBallotix &p) { return p.setInstructorRemoteId("1A2B3C0D"); }},
        {"getInstructorRemoteId", false, [](ProtocolBallotix &p) { return p.getInstructorRemoteId(); }},
        {"clearInstructorRemoteId", false, [](ProtocolBallotix &p) { return p.clearInstructorRemoteId(); }},
        {"stopRFActivity", false, [](ProtocolBallotix &p) { return p.stopRFActivity(); }},
        {"queryBaseFirmwareVersion", false, [](ProtocolBallotix &p) { return p.queryBaseFirmwareVersion(); }},
        {"clearBaseStatusInfo", false, [](ProtocolBallotix &p) { return p.clearBaseStatusInfo(); }},
    };
    // Both kinds of exception run through all 25 operations, which gives 50 rows.
    for (int kind : {int(ThrowingHid::Usb), int(ThrowingHid::Allocation)}) {
        for (const Op &op : ops) {
            QTest::addRow("%s, %s", op.name, kind == ThrowingHid::Usb ? "USB failure" : "allocation failure")
                << kind << QString::fromLatin1(op.name) << op.searchThrows << op.call;
        }
    }
}

// Makes one call that throws inside and checks that the caller gets false and that the error log
// names the operation.
void TestProtocol::exceptionsBecomeFalseAndAnErrorLogEntry()
{
    QFETCH(int, kind);
    QFETCH(QString, operation);
    QFETCH(bool, searchThrows);
    QFETCH(ProtocolCall, call);
    // Built before the stack and so destroyed after it, which keeps the folder with the error log
    // there for as long as the stack can write to it.
    EngineFolder folder;
    ThrowingStack stack(static_cast<ThrowingHid::Kind>(kind));
    stack.hid.searchThrows = searchThrows;
    LogCapture log;

    QVERIFY(!call(stack.protocol));

    // A USB exception is logged with its own message. An allocation failure ends in the catch-all
    // branch, where only the text "catch(...)" is known.
    const QString error =
        kind == ThrowingHid::Usb ? QStringLiteral("station gone") : QStringLiteral("catch(...)");
    // Anchored at both ends, so the log must hold this entry and nothing else. The values are
    // escaped because the parentheses and dots of "catch(...)" would otherwise act as pattern
    // signs. The time is matched by its digits alone, as it cannot be known beforehand.
    const QRegularExpression entry(
        QStringLiteral(
            "^Warning: ProtocolBallotix::%1\\(\\): error=%2 at %3 \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\r\n\n$")
            .arg(QRegularExpression::escape(operation), QRegularExpression::escape(error),
                 QRegularExpression::escape(QDate::currentDate().toString())));
    const QString written = folder.errorLog();
    QVERIFY2(entry.match(written).hasMatch(), qPrintable(written));
    // These two messages belong to the USB branch, so an allocation failure must leave none of
    // them.
    QCOMPARE(log.count({"Usb Clicker Protocol Exception catch"}), kind == ThrowingHid::Usb ? 1 : 0);
    QCOMPARE(log.count({"Debug: station gone"}), kind == ThrowingHid::Usb ? 1 : 0);
}

// An exception that left the lock held would block the next call for good, so the test throws once
// and then makes another call that needs the lock.
void TestProtocol::protocolLockIsFreedAfterAnException()
{
    EngineFolder folder;
    ThrowingStack stack(ThrowingHid::Usb);
    QVERIFY(!stack.protocol.openBase());
    // The reader's timed read shares the opening's lock.
    stack.hid.readThrows = false;
    // Runs on a second thread, because a lock that its owner may take twice would let the same
    // thread through even if it had never been freed.
    auto read = std::async(std::launch::async, [&] {
        BallotixEventData event{};
        bool got = false;
        return stack.protocol.readDeviceTimeOut(nullptr, 0, &event, &got, 1);
    });
    // The read returns at once when the lock is free. The limit of ten seconds only serves to tell
    // a blocked read from a slow machine.
    QCOMPARE(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QVERIFY(read.get());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
