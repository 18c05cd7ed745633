// The library's operations on the 2.4 GHz station: reading and writing its
// configuration, its states, the answer feedback when voting ends, and the
// refusals that hold before anything is sent.
#include "g24fixture.h"

// Each case opens a new G24Fixture on one link, makes public ballotix calls on its handle and
// compares three things: the returned error, the hex requests the emulated station received, and
// often the station's own memory. Qt Test pairs each slot with the _data function of the same
// name, so the column names there must match the QFETCH names in the slot.
class TestStation24Config : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void configGet_data();
    void configGet();
    void configSet_data();
    void configSet();
    void refusedWithoutSending_data();
    void refusedWithoutSending();
    void states_data();
    void states();
    void answerFeedback_data();
    void answerFeedback();

private:
    // Created in initTestCase, ahead of the first test function, and kept until the test object is
    // destroyed, so every fixture in this class runs while it exists.
    std::unique_ptr<LockFolder> locks_;
};

void TestStation24Config::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

namespace {

// Turns the items into one comparable line. The suffix separates an item that was read and is
// empty ("fixroom=") from one that was not filled in ("line1= (unset)"). The value is printed in
// both cases, so text left in an unset item would fail the comparison.
QString itemsText(const std::vector<ballotix_config_item> &items)
{
    QStringList out;
    for (const ballotix_config_item &it : items) {
        out << QString("%1=%2%3")
                   .arg(QString::fromLatin1(it.name), QString::fromLatin1(it.value))
                   .arg(it.state == BALLOTIX_ITEM_SET ? "" : " (unset)");
    }
    return out.join(", ");
}

// The prefix keeps row names distinct, since each case is added once per link. It returns string
// literals, so the pointer stays valid while addRow formats it.
const char *linkName(G24Link link)
{
    return link == G24Link::Hid ? "hid" : "serial";
}

} // namespace

// Both links share the same expected requests and results, so a row that passes on one link only
// points at the transport and not at the configuration code.
void TestStation24Config::configGet_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("refused"); // a request the station refuses, or 0
    QTest::addColumn<QString>("error");
    QTest::addColumn<quint64>("extra");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("requests");

    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = linkName(link);
        // Requests go out in the library's own order, not the caller's: 1300 reads the room code,
        // 1800 the fixed room and 3100 the welcome text, though welcome is listed first. A fixed
        // room of EE on the station reads back as set but empty. Names this station does not have
        // stay unset without causing an error.
        QTest::addRow("%s: no fixed room", name)
            << link << "EE" << QStringList{"line1", "welcome", "fixroom", "roomcode", "other"} << 0
            << "BALLOTIX_ERR_NONE" << quint64(0)
            << "line1= (unset), welcome=HI THERE, fixroom=, roomcode=CB, other= (unset)"
            << QStringList{"1300", "1800", "3100"};
        // Only what is asked for is read: a lone fixroom costs the single request 1800.
        QTest::addRow("%s: a fixed room", name)
            << link << "DA" << QStringList{"fixroom"} << 0 << "BALLOTIX_ERR_NONE" << quint64(0)
            << "fixroom=DA" << QStringList{"1800"};
        // The room code arrives with 1300, then 1800 is refused. The extra value 2 is the index of
        // fixroom in the caller's array, not the position of the failed request. 3100 is never
        // sent, so welcome stays unset.
        QTest::addRow("%s: a read refused keeps what was read before", name)
            << link << "EE" << QStringList{"welcome", "roomcode", "fixroom"} << 0x18 << "BALLOTIX_ERR_CMD_NAK"
            << quint64(2) << "welcome= (unset), roomcode=CB, fixroom= (unset)" << QStringList{"1300", "1800"};
        // The extra value 2 is the index of the second "welcome". The names are checked before the
        // first request, so the valid roomcode is not read either.
        QTest::addRow("%s: duplicate names read nothing", name)
            << link << "EE" << QStringList{"welcome", "roomcode", "welcome"} << 0
            << "BALLOTIX_ERR_INVALID_PARAM" << quint64(2)
            << "welcome= (unset), roomcode= (unset), welcome= (unset)" << QStringList{};
    }
}

void TestStation24Config::configGet()
{
    QFETCH(G24Link, link);
    QFETCH(QString, fixed);
    QFETCH(QStringList, names);
    QFETCH(int, refused);
    QFETCH(QString, error);
    QFETCH(quint64, extra);
    QFETCH(QString, items);
    QFETCH(QStringList, requests);

    G24Fixture f(link);
    f.device->setRoom('C', 'B');
    // Both letters are indexed, so the "fixed" column must hold exactly two characters; "EE"
    // stands for no fixed room, an empty string will not do.
    f.device->setFixedRoom(fixed[0].toLatin1(), fixed[1].toLatin1());
    f.device->setWelcome("HI THERE");
    QVERIFY(f.openClean());
    // Armed only after opening, so that the refusal meets the configuration read and not a request
    // made while the handle is being opened.
    if (refused)
        f.device->setAnswer(uint8_t(refused), Answer::Refuse);
    auto v = configItems(names);
    const ballotix_status st = ballotix_config_get(f.station, v.data(), int32_t(v.size()));
    QCOMPARE(errName(st.err), error);
    QCOMPARE(quint64(st.extra), extra);
    // Compared after failures too, because a call that stops halfway must still leave the items it
    // did read marked as set.
    QCOMPARE(itemsText(v), items);
    QCOMPARE(requestsOf(f.device), requests);
}

// Room "AA" and the text "WELCOME " in the last column are what the emulated station starts with,
// as configSet changes only its state and fixed room. Seeing them there means the call wrote
// nothing to that setting.
void TestStation24Config::configSet_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("error");
    QTest::addColumn<quint64>("extra");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("after"); // room, fixed room, welcome

    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = linkName(link);
        // A room change first asks for the state (1100) and the fixed room (1800), then writes. In
        // 12024243 the command is 12, the length 02, and 42 43 are the letters B and C.
        QTest::addRow("%s: room code", name)
            << link << 0 << "EE" << QStringList{"roomcode=BC"} << "BALLOTIX_ERR_NONE" << quint64(0)
            << QStringList{"1100", "1800", "12024243"} << "BC EE WELCOME ";
        // The extra value 1 points at roomcode, the item in conflict. The welcome text at index 0
        // is valid but is not written either, so conflicts are settled before the first write.
        QTest::addRow("%s: room code while a fixed room is set", name)
            << link << 0 << "AB" << QStringList{"welcome=X", "roomcode=BC"} << "BALLOTIX_ERR_DATA_CONFLICT"
            << quint64(1) << QStringList{"1100", "1800"} << "AA AB WELCOME ";
        // The fixed room is written first although it is listed second, because a room code
        // conflicts with a fixed room that is still set. Clearing it writes 45 45, the letters EE.
        // No 1800 is needed, as the call itself says what the fixed room will be.
        QTest::addRow("%s: room code with the fixed room cleared", name)
            << link << 0 << "AB" << QStringList{"roomcode=BC", "fixroom="} << "BALLOTIX_ERR_NONE"
            << quint64(0) << QStringList{"1100", "17024545", "12024243"} << "BC EE WELCOME ";
        // Setting both rooms in one call is a parameter error at index 1, the fixroom item. It is
        // reported after the state has been read but before anything is written.
        QTest::addRow("%s: room code with a fixed room in the same call", name)
            << link << 0 << "EE" << QStringList{"roomcode=BC", "fixroom=CD"} << "BALLOTIX_ERR_INVALID_PARAM"
            << quint64(1) << QStringList{"1100"} << "AA EE WELCOME ";
        QTest::addRow("%s: fixed room alone", name)
            << link << 0 << "EE" << QStringList{"fixroom=CD"} << "BALLOTIX_ERR_NONE" << quint64(0)
            << QStringList{"1100", "17024344"} << "AA CD WELCOME ";
        QTest::addRow("%s: fixed room cleared alone", name)
            << link << 0 << "DD" << QStringList{"fixroom="} << "BALLOTIX_ERR_NONE" << quint64(0)
            << QStringList{"1100", "17024545"} << "AA EE WELCOME ";
        // State 0x80 is voting. The refusal comes straight after 1100, so the fixed room is not
        // even read.
        QTest::addRow("%s: rooms while voting", name)
            << link << 0x80 << "EE" << QStringList{"roomcode=BC"} << "BALLOTIX_ERR_STATE_CONFLICT"
            << quint64(0) << QStringList{"1100"} << "AA EE WELCOME ";
        // State 0x40 is login. Clearing the fixed room needs an idle station just as setting one
        // does.
        QTest::addRow("%s: rooms while in login", name)
            << link << 0x40 << "EE" << QStringList{"fixroom="} << "BALLOTIX_ERR_STATE_CONFLICT" << quint64(0)
            << QStringList{"1100"} << "AA EE WELCOME ";
        // The text goes out with its case kept and is filled with spaces to 8 bytes: "hi" becomes
        // 68 69 and six times 20. Without a room in the call, the state is not asked for.
        QTest::addRow("%s: welcome as it is, padded", name)
            << link << 0 << "EE" << QStringList{"welcome=hi"} << "BALLOTIX_ERR_NONE" << quint64(0)
            << QStringList{"30086869202020202020"} << "AA EE hi      ";
        QTest::addRow("%s: welcome needs no idle station", name)
            << link << 0x80 << "EE" << QStringList{"welcome=ABCDEFGH"} << "BALLOTIX_ERR_NONE" << quint64(0)
            << QStringList{"30084142434445464748"} << "AA EE ABCDEFGH";
        // Lengths are checked before any request, so the valid room code at index 0 is not written
        // and not even 1100 is sent. The extra value 1 is the index of the welcome item.
        QTest::addRow("%s: welcome of 9 characters", name)
            << link << 0 << "EE" << QStringList{"roomcode=BB", "welcome=ABCDEFGHI"}
            << "BALLOTIX_ERR_INVALID_PARAM" << quint64(1) << QStringList{} << "AA EE WELCOME ";
        // The 17 characters of line1 raise no length error, because these items are skipped for
        // this station. The call succeeds with an empty request log.
        QTest::addRow("%s: LCD lines of any length are ignored", name)
            << link << 0 << "EE" << QStringList{"line1=ABCDEFGHIJKLMNOPQ", "!line2=x"} << "BALLOTIX_ERR_NONE"
            << quint64(0) << QStringList{} << "AA EE WELCOME ";
    }
}

void TestStation24Config::configSet()
{
    QFETCH(G24Link, link);
    QFETCH(int, state);
    QFETCH(QString, fixed);
    QFETCH(QStringList, items);
    QFETCH(QString, error);
    QFETCH(quint64, extra);
    QFETCH(QStringList, requests);
    QFETCH(QString, after);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    // The state is changed on the station after opening, without a call on the handle. The
    // conflict rows therefore hold only if the library asks the station with 1100 and does not
    // rely on what it remembers.
    f.device->setStationState(uint8_t(state));
    f.device->setFixedRoom(fixed[0].toLatin1(), fixed[1].toLatin1());
    const auto v = configItems(items);
    const ballotix_status st = ballotix_config_set(f.station, v.data(), uint32_t(v.size()));
    QCOMPARE(errName(st.err), error);
    QCOMPARE(quint64(st.extra), extra);
    QCOMPARE(requestsOf(f.device), requests);
    // Read directly from the emulator and not through ballotix_config_get, so an error in the
    // reading code cannot hide one in the writing code. The two-letter rooms are converted with an
    // explicit length.
    const EmulatedG24Station::State s = f.device->g24State();
    QCOMPARE(QString::fromLatin1(s.room, 2) + ' ' + QString::fromLatin1(s.fixedRoom, 2) + ' ' +
                 QString::fromStdString(s.welcome),
             after);
}

// Each value selects one call in refusedWithoutSending. A new value needs both a case in that
// switch and a row in the data function, or it is never exercised.
enum class Refused {
    Numeric,
    Alphanumeric,
    Mode3,
    Quizzing,
    ExitQuizzing,
    FixRoomEE,
    RoomAE,
    Check,
    BadInstructor
};
// Needed to carry the enum through QTest::addColumn and QFETCH; it must stand after the type and
// before its first use there.
Q_DECLARE_METATYPE(Refused)

void TestStation24Config::refusedWithoutSending_data()
{
    // There are no columns for results, since every row expects the same: an invalid-parameter
    // error, an empty request log and a handle that can still enter login.
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<Refused>("op");
    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = linkName(link);
        QTest::addRow("%s: numeric voting", name) << link << Refused::Numeric;
        QTest::addRow("%s: alphanumeric voting", name) << link << Refused::Alphanumeric;
        QTest::addRow("%s: vote mode 3", name) << link << Refused::Mode3;
        QTest::addRow("%s: quizzing", name) << link << Refused::Quizzing;
        QTest::addRow("%s: leaving quizzing", name) << link << Refused::ExitQuizzing;
        QTest::addRow("%s: fixed room EE", name) << link << Refused::FixRoomEE;
        QTest::addRow("%s: room code AE", name) << link << Refused::RoomAE;
        QTest::addRow("%s: frequency check AE", name) << link << Refused::Check;
        QTest::addRow("%s: instructor with a wrong check byte", name) << link << Refused::BadInstructor;
    }
}

void TestStation24Config::refusedWithoutSending()
{
    QFETCH(G24Link, link);
    QFETCH(Refused, op);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    ballotix_status st{};
    // The fourth byte of a remote ID is the XOR of the first three. Here 1 ^ 2 ^ 3 is 0, so 4 is a
    // wrong check byte.
    const uint8_t badId[4] = {1, 2, 3, 4};
    switch (op) {
    case Refused::Numeric:
        st = ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_NUMERIC);
        break;
    case Refused::Alphanumeric:
        st = ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_ALPHANUMERIC);
        break;
    case Refused::Mode3:
        st = ballotix_state_enter_voting(f.station, 3);
        break;
    case Refused::Quizzing:
        st = ballotix_state_enter_quizzing(f.station, 2, 1, 3);
        break;
    case Refused::ExitQuizzing:
        st = ballotix_state_exit_quizzing(f.station);
        break;
    // EE is what the station stores for "no fixed room", so it is not accepted as a room to set;
    // an empty value is the way to clear it.
    case Refused::FixRoomEE: {
        const auto v = configItems({"fixroom=EE"});
        st = ballotix_config_set(f.station, v.data(), 1);
        break;
    }
    case Refused::RoomAE: {
        const auto v = configItems({"roomcode=AE"});
        st = ballotix_config_set(f.station, v.data(), 1);
        break;
    }
    case Refused::Check:
        // The shift binds tighter than the OR, so the first letter is the low byte and the second
        // the high byte: 'A' | 'E' << 8 gives 0x4541.
        st = ballotix_station_check_frequency(f.station, uint16_t('A' | 'E' << 8));
        break;
    case Refused::BadInstructor:
        st = ballotix_state_enter_login(f.station, badId);
        break;
    }
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_INVALID_PARAM"));
    // This must come before the login below, which sends requests of its own.
    QCOMPARE(requestsOf(f.device), QStringList{});
    // The handle is still idle: login is allowed.
    QCOMPARE(errName(ballotix_state_enter_login(f.station, nullptr).err), QString("BALLOTIX_ERR_NONE"));
}

enum class StateOp { Login, ExitLogin, Vote, ExitVote };
Q_DECLARE_METATYPE(StateOp)
using StateSteps = std::vector<std::pair<StateOp, QString>>; // operation, expected error name
Q_DECLARE_METATYPE(StateSteps)

void TestStation24Config::states_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<int>("refused"); // the first set-state request is refused, or 0
    QTest::addColumn<StateSteps>("steps");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("stationState");

    const QString ok = "BALLOTIX_ERR_NONE";
    const QString conflict = "BALLOTIX_ERR_STATE_CONFLICT";
    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = linkName(link);
        // Entering login sends the instructor ID first, FFFFFF when none is given, and then state
        // 40. Leaving goes the other way round: state 00, then FFFFFF again. Leaving voting sends
        // 40 and not 00, because the handle remembers that voting began from login.
        QTest::addRow("%s: login, voting and back", name)
            << link << 0
            << StateSteps{{StateOp::Login, ok},
                          {StateOp::Vote, ok},
                          {StateOp::ExitVote, ok},
                          {StateOp::ExitLogin, ok}}
            << QStringList{"1403FFFFFF", "100140", "100180", "100140", "100100", "1403FFFFFF"} << 0;
        QTest::addRow("%s: voting from idle returns to idle", name)
            << link << 0 << StateSteps{{StateOp::Vote, ok}, {StateOp::ExitVote, ok}}
            << QStringList{"100180", "100100"} << 0;
        QTest::addRow("%s: leaving login while idle sends nothing", name)
            << link << 0 << StateSteps{{StateOp::ExitLogin, ok}} << QStringList{} << 0;
        // The three conflicts are decided from the state kept in the handle: after 100180 no
        // further request is logged and the station stays at 0x80.
        QTest::addRow("%s: refused while voting", name) << link << 0
                                                        << StateSteps{{StateOp::Vote, ok},
                                                                      {StateOp::Login, conflict},
                                                                      {StateOp::Vote, conflict},
                                                                      {StateOp::ExitLogin, conflict}}
                                                        << QStringList{"100180"} << 0x80;
        QTest::addRow("%s: login twice", name)
            << link << 0 << StateSteps{{StateOp::Login, ok}, {StateOp::Login, conflict}}
            << QStringList{"1403FFFFFF", "100140"} << 0x40;
        QTest::addRow("%s: leaving voting that never began", name)
            << link << 0 << StateSteps{{StateOp::ExitVote, conflict}} << QStringList{} << 0;
        // The station refuses 100180, so the handle must not move to voting. The second step
        // proves it: leaving voting is then a conflict and sends nothing.
        QTest::addRow("%s: a refused change leaves the state as it was", name)
            << link << 0x10
            << StateSteps{{StateOp::Vote, "BALLOTIX_ERR_CMD_NAK"}, {StateOp::ExitVote, conflict}}
            << QStringList{"100180"} << 0;
    }
}

void TestStation24Config::states()
{
    QFETCH(G24Link, link);
    QFETCH(int, refused);
    QFETCH(StateSteps, steps);
    QFETCH(QStringList, requests);
    QFETCH(int, stationState);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    if (refused)
        f.device->setAnswer(uint8_t(refused), Answer::Refuse, 1);
    // All steps run on one handle, so each starts from the state its predecessor left. QCOMPARE
    // returns from the function at the first mismatch, and later steps are then not run.
    for (const auto &step : steps) {
        ballotix_status st{};
        switch (step.first) {
        case StateOp::Login:
            st = ballotix_state_enter_login(f.station, nullptr);
            break;
        case StateOp::ExitLogin:
            st = ballotix_state_exit_login(f.station);
            break;
        case StateOp::Vote:
            st = ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_MULTIPLE_CHOICE);
            break;
        case StateOp::ExitVote:
            st = ballotix_state_exit_voting(f.station, nullptr, 0, nullptr, 0);
            break;
        }
        QCOMPARE(errName(st.err), step.second);
    }
    QCOMPARE(requestsOf(f.device), requests);
    QCOMPARE(int(f.device->g24State().stationState), stationState);
}

// Holds the arguments of ballotix_state_exit_voting in a form a row can write down. Counts are
// kept apart from the arrays so that a row can make them disagree.
struct Feedback
{
    bool answersGiven = true;
    QStringList answers;
    // Passed on as it is, never derived from the answers list; a count of 1 with no answers is one
    // of the refused cases.
    uint32_t answerCount = 0;
    int remotes = -1; // IDs in the array, -1 for none
    // Spoils the check byte of the last remote, so it needs at least one remote in the array.
    bool badRemote = false;
    // With no array, 0xFFFFFFFF addresses all remotes. Together with an array the same value is
    // refused as a negative count.
    uint32_t remoteCount = 0;
};
Q_DECLARE_METATYPE(Feedback)

void TestStation24Config::answerFeedback_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<bool>("fromLogin");
    QTest::addColumn<Feedback>("fb");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("requests");

    const QString ok = "BALLOTIX_ERR_NONE";
    const QString bad = "BALLOTIX_ERR_INVALID_PARAM";
    // The IDs 01 02 k+1, their check bytes computed.
    const QString five = "010202"
                         "010203"
                         "010204"
                         "010205"
                         "010206";
    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = linkName(link);
        QTest::addRow("%s: none", name)
            << link << false << Feedback{false, {}, 0, -1, false, 0} << 0 << ok << QStringList{"100100"};
        // In 40054258585800 the command is 40 and the length 05. Then come four answer places, B
        // and three times the filler 58 ('X'), and a last byte of 00, meaning that no list of
        // remotes follows.
        QTest::addRow("%s: for all remotes", name)
            << link << false << Feedback{true, {"B"}, 1, -1, false, 0xFFFFFFFFu} << 0 << ok
            << QStringList{"40054258585800", "100100"};
        // Feedback needs both answers and a remote count. If either is zero, the call still
        // succeeds and only the state change is sent.
        QTest::addRow("%s: answers but no remote count", name)
            << link << false << Feedback{true, {"A", "C"}, 2, -1, false, 0} << 0 << ok
            << QStringList{"100100"};
        QTest::addRow("%s: remotes but no answers", name)
            << link << false << Feedback{true, {}, 0, 3, false, 3} << 0 << ok << QStringList{"100100"};
        // The last byte 01 announces a list. Each 41 request carries up to five IDs of three
        // bytes, without their check bytes: seven remotes give 410F with 15 bytes and 4106 with 6.
        // Voting is ended only after the whole list.
        QTest::addRow("%s: listed remotes in groups of five", name)
            << link << false << Feedback{true, {"A", "B", "C", "D"}, 4, 7, false, 7} << 0 << ok
            << QStringList{"40054142434401", "410F" + five, "4106010207010208", "100100"};
        // Five remotes fill one request exactly, and no empty 41 request may follow.
        QTest::addRow("%s: exactly five remotes", name)
            << link << false << Feedback{true, {"E"}, 1, 5, false, 5} << 0 << ok
            << QStringList{"40054558585801", "410F" + five, "100100"};
        QTest::addRow("%s: back to login", name)
            << link << true << Feedback{true, {"A"}, 1, -1, false, 0xFFFFFFFFu} << 0 << ok
            << QStringList{"40054158585800", "100140"};
        QTest::addRow("%s: five answers", name)
            << link << false << Feedback{true, {"A", "B", "C", "D", "E"}, 5, -1, false, 0xFFFFFFFFu} << 0
            << bad << QStringList{};
        QTest::addRow("%s: an answer of two characters", name)
            << link << false << Feedback{true, {"AB"}, 1, -1, false, 0xFFFFFFFFu} << 0 << bad
            << QStringList{};
        QTest::addRow("%s: an empty answer", name)
            << link << false << Feedback{true, {""}, 1, -1, false, 0xFFFFFFFFu} << 0 << bad << QStringList{};
        QTest::addRow("%s: an answer that is no choice", name)
            << link << false << Feedback{true, {"F"}, 1, -1, false, 0xFFFFFFFFu} << 0 << bad << QStringList{};
        QTest::addRow("%s: a count without answers", name)
            << link << false << Feedback{false, {}, 1, -1, false, 0xFFFFFFFFu} << 0 << bad << QStringList{};
        QTest::addRow("%s: a count without remotes", name)
            << link << false << Feedback{true, {"A"}, 1, -1, false, 3} << 0 << bad << QStringList{};
        QTest::addRow("%s: a negative remote count", name)
            << link << false << Feedback{true, {"A"}, 1, 2, false, 0xFFFFFFFFu} << 0 << bad << QStringList{};
        // The wrong ID is the sixth and would travel in the second group. Still nothing is sent,
        // so all IDs are checked before the first request.
        QTest::addRow("%s: a remote with a wrong check byte", name)
            << link << false << Feedback{true, {"A"}, 1, 6, true, 6} << 0 << bad << QStringList{};
        QTest::addRow("%s: feedback refused", name)
            << link << false << Feedback{true, {"A"}, 1, -1, false, 0xFFFFFFFFu} << 0x40
            << "BALLOTIX_ERR_CMD_NAK" << QStringList{"40054158585800"};
        // The feedback itself was accepted, but the refused list stops the call before the state
        // change, so voting goes on.
        QTest::addRow("%s: remote list refused", name)
            << link << false << Feedback{true, {"A"}, 1, 2, false, 2} << 0x41 << "BALLOTIX_ERR_CMD_NAK"
            << QStringList{"40054158585801", "4106010202010203"};
    }
}

void TestStation24Config::answerFeedback()
{
    QFETCH(G24Link, link);
    QFETCH(bool, fromLogin);
    QFETCH(Feedback, fb);
    QFETCH(int, refused);
    QFETCH(QString, error);
    QFETCH(QStringList, requests);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    if (fromLogin)
        QCOMPARE(ballotix_state_enter_login(f.station, nullptr).code, 1u);
    QCOMPARE(ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_MULTIPLE_CHOICE).code, 1u);
    // Drops the requests for login and voting, so the expected lists hold only what leaving voting
    // sends.
    f.device->clearWireLog();
    if (refused)
        f.device->setAnswer(uint8_t(refused), Answer::Refuse, 1);

    std::vector<std::array<char, 128>> answers;
    for (const QString &a : fb.answers) {
        std::array<char, 128> slot{};
        const QByteArray text = a.toLatin1();
        // The terminating zero comes from the zero-filled slot, not from the copy, so a row's text
        // must stay shorter than 128 characters.
        memcpy(slot.data(), text.constData(), size_t(text.size()));
        answers.push_back(slot);
    }
    std::vector<std::array<uint8_t, 4>> remotes;
    for (int k = 0; k < fb.remotes; ++k)
        remotes.push_back(withCheck({1, 2, uint8_t(k + 2)}));
    // Flipping one bit makes the check byte wrong whatever its value was.
    if (fb.badRemote)
        remotes.back()[3] ^= 0x40;

    // std::array elements lie back to back in the vector, which lets its data be passed as the C
    // array of 128-byte slots. The vector must not change until the call has returned.
    const auto *answerArray =
        fb.answersGiven ? reinterpret_cast<const char(*)[128]>(answers.data()) : nullptr;
    const auto *remoteArray =
        fb.remotes >= 0 ? reinterpret_cast<const uint8_t(*)[4]>(remotes.data()) : nullptr;
    const ballotix_status st =
        ballotix_state_exit_voting(f.station, answerArray, fb.answerCount, remoteArray, fb.remoteCount);
    QCOMPARE(errName(st.err), error);
    QCOMPARE(requestsOf(f.device), requests);

    const EmulatedG24Station::State s = f.device->g24State();
    if (st.code) {
        QCOMPARE(int(s.stationState), fromLogin ? 0x40 : 0x00);
        return;
    }
    // Still voting, on the station and in the handle.
    QCOMPARE(int(s.stationState), 0x80);
    // Works only if the handle still counts itself as voting; otherwise it would report a state
    // conflict, as in the case of leaving voting that never began.
    QCOMPARE(errName(ballotix_state_exit_voting(f.station, nullptr, 0, nullptr, 0).err),
             QString("BALLOTIX_ERR_NONE"));
}

QTEST_GUILESS_MAIN(TestStation24Config)
#include "tst_station24config.moc"
