// The station's states: login, voting, quizzing, and the changes between them.
#include "stationfixture.h"

// Drives a station through an emulated device, using short text steps that run() turns into
// library calls. Each row of changes() checks the error of every step, then the commands the
// device received, and last the state the device ended in, so a call that reports the right error
// but sends too much still fails. A second test unplugs the device and expects every operation to
// report an I/O error. The lock folder is made once, before the first fixture opens, while each
// row opens a fixture of its own.
class TestStationState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changes_data();
    void changes();
    void notConnected_data();
    void notConnected();

private:
    std::unique_ptr<LockFolder> locks_;
};

namespace {

// Three id bytes; withCheck() supplies the fourth. They come back as "123456" in the rows' final
// state.
const RemoteId kInstructor = {0x12, 0x34, 0x56};

// One step: an operation and the error it must give.
//   login, login:ID (instructor remote), login:BAD (wrong check byte),
//   exitlogin, vote:MODE, exitvote, quiz:KIND:QUIZ:COUNT, exitquiz
ballotix_status run(ballotix_station *s, const QString &op)
{
    const QStringList p = op.split(QLatin1Char(':'));
    const QString name = p[0];
    if (name == "login") {
        std::array<uint8_t, 4> id = withCheck(kInstructor);
        // A plain "login" passes no remote at all, which the rows expect to be accepted with no
        // instructor set.
        if (p.size() == 1)
            return ballotix_state_enter_login(s, nullptr);
        // Only "BAD" is looked at: it flips every bit of the check byte, so the byte cannot match
        // by chance. Any other word after the colon sends the correct id.
        if (p[1] == "BAD")
            id[3] ^= 0xFF;
        return ballotix_state_enter_login(s, id.data());
    }
    if (name == "exitlogin")
        return ballotix_state_exit_login(s);
    if (name == "vote")
        return ballotix_state_enter_voting(s, p[1].toUInt());
    if (name == "exitvote")
        return ballotix_state_exit_voting(s, nullptr, 0, nullptr, 0);
    // "quiz:2:12:5" is kind 2, quiz 12, 5 questions. The final state prints questions before quiz,
    // hence "5/12". Every part must be present, since the list is indexed without looking at its
    // length.
    if (name == "quiz")
        return ballotix_state_enter_quizzing(s, p[1].toUInt(), p[2].toUInt(), p[3].toUInt());
    if (name == "exitquiz")
        return ballotix_state_exit_quizzing(s);
    // Aborts the run, so a mistyped step in a row cannot pass unnoticed.
    qFatal("unknown step %s", qPrintable(op));
    return {};
}

} // namespace

void TestStationState::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

void TestStationState::changes_data()
{
    // The station refuses this command once ("CC"), or once after N normal
    // answers ("CC@N"); empty for none.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("steps"); // "operation=ERROR", ERROR without its prefix
    // Hex bytes of all steps in one text, in the order received. A refused command is listed too;
    // a step turned down before sending adds nothing.
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("station"); // login, voting and vote mode at the end

    auto row = [](const char *name, const QString &refused, const QStringList &steps, const QString &commands,
                  const QString &station) { QTest::newRow(name) << refused << steps << commands << station; };

    row("leaving login while idle sends nothing", "", {"exitlogin=NONE"}, "", "idle 102");
    row("login and back", "", {"login=NONE", "exitlogin=NONE"}, "1E 16 12 1E", "idle 102");
    row("login with the instructor remote", "", {"login:ID=NONE"}, "1E 16", "login 102 instructor 123456");
    row("instructor remote with a wrong check byte", "", {"login:BAD=INVALID_PARAM", "exitlogin=NONE"}, "",
        "idle 102");
    row("login twice", "", {"login=NONE", "login=STATE_CONFLICT"}, "1E 16", "login 102");
    row("multiple choice from idle and back", "", {"vote:0=NONE", "exitvote=NONE"}, "19 11 12 19",
        "idle 102");
    row("numeric", "", {"vote:1=NONE"}, "19 11", "voting 103");
    row("alphanumeric", "", {"vote:2=NONE"}, "19 11", "voting 104");
    row("vote mode 3", "", {"vote:3=INVALID_PARAM", "exitvote=STATE_CONFLICT"}, "", "idle 102");
    // Leaving voting sends 12 19 and then 16 to return to login, without the 1E that a fresh login
    // begins with, so the instructor remote stays set. Leaving login is a conflict here, though it
    // succeeds while idle.
    row("voting from login returns to login", "",
        {"login:ID=NONE", "vote:0=NONE", "exitlogin=STATE_CONFLICT", "exitvote=NONE"}, "1E 16 19 11 12 19 16",
        "login 102 instructor 123456");
    row("voting while voting", "", {"vote:0=NONE", "vote:1=STATE_CONFLICT"}, "19 11", "voting 102");
    row("login while voting", "", {"vote:0=NONE", "login=STATE_CONFLICT"}, "19 11", "voting 102");
    row("leaving voting while idle", "", {"exitvote=STATE_CONFLICT", "exitquiz=STATE_CONFLICT"}, "",
        "idle 102");
    row("self-paced kind 2", "", {"quiz:2:12:5=NONE"}, "19 11", "voting 106 5/12");
    // Quiz id 0 and 99 questions are accepted ends of the ranges; the next row takes the other
    // ends, 255 and 1. The rows from "no questions" on lie one step outside.
    row("self-paced kind 1 and back", "", {"quiz:1:0:99=NONE", "exitvote=STATE_CONFLICT", "exitquiz=NONE"},
        "19 11 12 19", "idle 102");
    row("self-paced from login returns to login", "", {"login=NONE", "quiz:2:255:1=NONE", "exitquiz=NONE"},
        "1E 16 19 11 12 19 16", "login 102");
    row("voting while quizzing", "",
        {"quiz:2:1:1=NONE", "vote:0=STATE_CONFLICT", "quiz:2:1:1=STATE_CONFLICT"}, "19 11", "voting 106 1/1");
    row("no questions", "", {"quiz:2:1:0=INVALID_PARAM"}, "", "idle 102");
    row("100 questions", "", {"quiz:2:1:100=INVALID_PARAM"}, "", "idle 102");
    row("quiz id 256", "", {"quiz:2:256:5=INVALID_PARAM"}, "", "idle 102");
    row("kind 3", "", {"quiz:3:1:5=INVALID_PARAM"}, "", "idle 102");
    row("refused start keeps the state", "11", {"vote:0=CMD_NAK", "exitvote=STATE_CONFLICT", "vote:0=NONE"},
        "19 11 19 11", "voting 102");
    row("refused login keeps idle", "16", {"login=CMD_NAK", "exitlogin=NONE", "login=NONE"}, "1E 16 1E 16",
        "login 102");
    row("refused stop keeps voting", "12",
        {"vote:1=NONE", "exitvote=CMD_NAK", "vote:0=STATE_CONFLICT", "exitvote=NONE"}, "19 11 12 12 19",
        "idle 102");
    // The 1E of the login is answered normally and the one sent on leaving is refused. Leaving
    // still succeeds, but the device keeps the instructor remote.
    row("leaving login ignores the clearing's refusal", "1E@1", {"login:ID=NONE", "exitlogin=NONE"},
        "1E 16 12 1E", "idle 102 instructor 123456");
}

void TestStationState::changes()
{
    QFETCH(QString, refused);
    QFETCH(QStringList, steps);
    QFETCH(QString, commands);
    QFETCH(QString, station);

    StationFixture f;
    QVERIFY(f.openClean());
    if (!refused.isEmpty()) {
        // "1E@1" gives 0x1E here and 1 normal answer below. "16" has no second section, and the
        // empty text converts to 0, so the first such command is refused.
        const uint8_t command =
            static_cast<uint8_t>(refused.section(QLatin1Char('@'), 0, 0).toUInt(nullptr, 16));
        f.device->setAnswer(command, Answer::Refuse, 1, 0, refused.section(QLatin1Char('@'), 1).toInt());
    }

    for (const QString &step : steps) {
        const QString op = step.section(QLatin1Char('='), 0, 0);
        const QString want = "BALLOTIX_ERR_" + step.section(QLatin1Char('='), 1);
        const ballotix_status st = run(f.station, op);
        QVERIFY2(errName(st.err) == want, qPrintable(op + " gave " + errName(st.err) + ", not " + want));
        QCOMPARE(st.code, want == "BALLOTIX_ERR_NONE" ? 1u : 0u);
    }
    QCOMPARE(commandsOf(f.device), commands);

    const EmulatedStation::State s = f.device->state();
    // Voting is tested first, so a device that reports both voting and login is shown as voting.
    QString got = s.voting ? "voting" : s.login ? "login" : "idle";
    got += QString(" %1").arg(s.voteMode);
    if (s.voteMode >= 105)
        got += QString(" %1/%2").arg(s.questions).arg(s.quiz);
    if (s.instructorSet)
        got += " instructor " + hex({s.instructor[0], s.instructor[1], s.instructor[2]});
    QCOMPARE(got, station);
}

void TestStationState::notConnected_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op : {"login", "exitlogin", "vote:0", "exitvote", "quiz:2:1:1", "exitquiz"})
        QTest::newRow(op) << op;
}

void TestStationState::notConnected()
{
    QFETCH(QString, op);
    StationFixture f;
    QVERIFY(f.openClean());
    f.emulator.unplug(f.device);
    // The removal must have been noticed before the operation runs. The rows then show that the
    // missing connection is reported ahead of any state conflict: "exitvote" while idle gives
    // STATE_CONFLICT on a connected station.
    QVERIFY(f.events.waitForCount(1));
    QCOMPARE(errName(run(f.station, op).err), QString("BALLOTIX_ERR_IO"));
}

QTEST_GUILESS_MAIN(TestStationState)
#include "tst_stationstate.moc"
