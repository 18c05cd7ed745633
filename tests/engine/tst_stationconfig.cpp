// Reading and writing the station's configuration items.
#include "stationfixture.h"

using std::chrono::milliseconds;

// Checks how configuration items given by name become station commands, and how they are read
// back. Tables describe the station beforehand, the items, and the expected error, item index,
// command sequence and final configuration. The set and get tests put the emulated station into
// that state with preset, open it and make the call; set then renders what the station holds
// through configurationOf. Separate tests cover a read that fails halfway, the pauses between
// writes and a station that has been unplugged.
class TestStationConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void set_data();
    void set();
    void get_data();
    void get();
    void getFailureKeepsEarlierValues();
    void lcdLinesArePaced();
    void notConnected();

private:
    // Kept as a member so that it outlasts the individual tests, each of which builds its own
    // fixture.
    std::unique_ptr<LockFolder> locks_;
};

namespace {

// "room=XY", "fixed=XY", "busy": the station's state before the test.
void preset(EmulatedStation &device, const QString &setup)
{
    for (const QString &part : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith("room="))
            device.setRoom(part[5].toLatin1(), part[6].toLatin1());
        else if (part.startsWith("fixed="))
            device.setFixedRoom(part[6].toLatin1(), part[7].toLatin1());
        else if (part == "busy")
            device.setBusy(true);
    }
}

// What the station holds, texts only once written.
QString configurationOf(const EmulatedStation::State &s)
{
    QString out = "room=" + QString::fromLatin1(s.room, 2);
    // A zero first letter means that no fixed room is set.
    if (s.fixedRoom[0])
        out += " fixed=" + QString::fromLatin1(s.fixedRoom, 2);
    if (!s.welcome.empty())
        out += " welcome='" + QString::fromStdString(s.welcome) + "'";
    for (int i = 0; i < 2; ++i) {
        if (!s.lcd[i].empty())
            out += QString(" line%1='").arg(i + 1) + QString::fromStdString(s.lcd[i]) + "'";
    }
    return out;
}

} // namespace

void TestStationConfig::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

// The commands column shows order as well as content: 15 reads the room code and finds a busy
// station, 22 reads the fixed room, 21 and 10 write the fixed room and the room code, 29 the
// welcome text, 13 and 14 the two LCD lines.
void TestStationConfig::set_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<int>("refused"); // a command the station refuses, or -1
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qulonglong>("extra");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("after"); // the station's configuration afterwards

    const QString ok = "NONE";
    const QString param = "INVALID_PARAM";
    // Adds the common error prefix, so the rows can use short names.
    auto row = [](const char *name, const QString &station, int refused, const QStringList &items,
                  const QString &error, qulonglong extra, const QString &commands, const QString &after) {
        QTest::newRow(name) << station << refused << items << "BALLOTIX_ERR_" + error << extra << commands
                            << after;
    };

    row("room code", "room=AA", -1, {"roomcode=BC"}, ok, 0, "15 22 10", "room=BC");
    // Extra 1 is the index of the room code. The welcome text comes first in the list but is not
    // written, because the room items are dealt with before the texts.
    row("room code while a fixed room is set", "room=AB fixed=AB", -1, {"welcome=X", "roomcode=CD"},
        "DATA_CONFLICT", 1, "15 22", "room=AB fixed=AB");
    // Clearing the fixed room in the same call removes the conflict, so 21 goes out before 10 and
    // the read with 22 is not needed.
    row("room code with an empty fixed room clears it first", "room=AB fixed=AB", -1,
        {"roomcode=CD", "fixroom="}, ok, 0, "15 21 10", "room=CD");
    // A fixed room sets the room code itself, so giving both is an error unless the fixed room is
    // empty. It is found after the read with 15 but before any write.
    row("both with a fixed room given", "room=AA", -1, {"roomcode=CD", "fixroom=AB"}, param, 1, "15",
        "room=AA");
    row("fixed room also sets the room code", "room=CC", -1, {"fixroom=AB"}, ok, 0, "15 21 10",
        "room=AB fixed=AB");
    row("empty fixed room leaves the room code", "room=CD fixed=CD", -1, {"fixroom="}, ok, 0, "15 21",
        "room=CD");
    row("room code A E", "room=AA", -1, {"roomcode=AE"}, param, 0, "", "room=AA");
    // The list is checked before anything is sent, so the valid line1 ahead of the bad item is not
    // written either.
    row("room code of one letter", "room=AA", -1, {"line1=x", "roomcode=B"}, param, 1, "", "room=AA");
    row("room code lower case", "room=AA", -1, {"roomcode=ab"}, param, 0, "", "room=AA");
    row("room code not marked set", "room=AA", -1, {"!roomcode=BB"}, param, 0, "", "room=AA");
    row("fixed room of three letters", "room=AA", -1, {"fixroom=ABC"}, param, 0, "", "room=AA");
    // The busy station is found by the first read. Extra points at the fixed room, item 1, and the
    // welcome text stays unwritten.
    row("station busy", "room=AA busy", -1, {"welcome=A", "fixroom=BB"}, "STATE_CONFLICT", 1, "15",
        "room=AA");
    // The lower-case i becomes a space and the text is padded to eight characters: "Hi2" is stored
    // as "H 2" and five spaces.
    row("welcome outside the display set becomes spaces", "", -1, {"welcome=Hi2"}, ok, 0, "29",
        "room=AA welcome='H 2     '");
    row("welcome of 8", "", -1, {"welcome=ABC-+=?_"}, ok, 0, "29", "room=AA welcome='ABC-+=?_'");
    row("welcome of 9", "", -1, {"welcome=ABCDEFGHI"}, param, 0, "", "room=AA");
    // 32 letters fill the value field to its end and leave no room for the closing zero.
    row("value without terminator", "", -1, {"welcome=" + QString("A").repeated(32)}, param, 0, "",
        "room=AA");
    row("lcd lines padded to 16", "", -1, {"line2=Votes: 12", "line1=Question 1"}, ok, 0, "13 14",
        "room=AA line1='Question 1      ' line2='Votes: 12       '");
    row("empty lcd line", "", -1, {"line1="}, ok, 0, "13", "room=AA line1='                '");
    row("lcd line of 16", "", -1, {"line1=0123456789ABCDEF"}, ok, 0, "13",
        "room=AA line1='0123456789ABCDEF'");
    row("lcd line of 17", "", -1, {"line1=0123456789ABCDEFG"}, param, 0, "", "room=AA");
    row("other names are ignored", "", -1, {"volume=11", "welcome=OK"}, ok, 0, "29",
        "room=AA welcome='OK      '");
    // Extra is 2, the position of the second "welcome", and the room code between the two is not
    // sent.
    row("duplicate names", "", -1, {"welcome=A", "roomcode=AB", "welcome=B"}, param, 2, "", "room=AA");
    row("everything, in the station's order", "room=AA", -1,
        {"line2=B", "welcome=OK", "roomcode=CA", "line1=A"}, ok, 0, "15 22 10 29 13 14",
        "room=CA welcome='OK      ' line1='A               ' line2='B               '");
    // Writes are not rolled back. The room code is already DD when 29 is refused, and line1, which
    // would have followed, is not sent.
    row("a refused write keeps the writes before it", "room=AA", 0x29,
        {"line1=L", "welcome=W", "roomcode=DD"}, "CMD_NAK", 1, "15 22 10 29", "room=DD");
}

void TestStationConfig::set()
{
    QFETCH(QString, station);
    QFETCH(int, refused);
    QFETCH(QStringList, items);
    QFETCH(QString, error);
    QFETCH(qulonglong, extra);
    QFETCH(QString, commands);
    QFETCH(QString, after);

    StationFixture f;
    // The state is set before opening, so the handle meets it as an existing condition.
    preset(*f.device, station);
    QVERIFY(f.openClean());
    // A negative number means that no command is refused; otherwise the column holds the command
    // byte.
    if (refused >= 0)
        f.device->setAnswer(static_cast<uint8_t>(refused), Answer::Refuse);

    const std::vector<ballotix_config_item> list = configItems(items);
    const ballotix_status st =
        ballotix_config_set(f.station, list.data(), static_cast<uint32_t>(list.size()));
    QCOMPARE(errName(st.err), error);
    QCOMPARE(st.code, error == "BALLOTIX_ERR_NONE" ? 1u : 0u);
    // Extra is compared only for a failed call, where it names the item at fault.
    if (st.code == 0)
        QCOMPARE(qulonglong(st.extra), extra);
    QCOMPARE(commandsOf(f.device), commands);
    QCOMPARE(configurationOf(f.device->state()), after);
}

void TestStationConfig::get_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QStringList>("written"); // set through the handle first
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qulonglong>("extra");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QStringList>("values"); // "=" + value for a set item, "-" for state 0

    const QString ok = "BALLOTIX_ERR_NONE";
    QTest::newRow("room code and fixed room from the station")
        << "room=BD fixed=CA" << QStringList{} << QStringList{"fixroom", "roomcode"} << ok << 0ull << "15 22"
        << QStringList{"=CA", "=BD"};
    // No fixed room is still an answer: the item is marked set and its value is empty, unlike a
    // text that was never written.
    QTest::newRow("no fixed room reads empty")
        << "room=DC" << QStringList{} << QStringList{"fixroom"} << ok << 0ull << "22" << QStringList{"="};
    QTest::newRow("texts never written have no value")
        << "" << QStringList{} << QStringList{"welcome", "line1", "line2", "other"} << ok << 0ull << ""
        << QStringList{"-", "-", "-", "-"};
    // The texts are answered without any command, from what the handle wrote. "ab12" comes back as
    // two spaces and 12, so the replaced letters show but the padding to eight does not.
    QTest::newRow("texts come from what this handle wrote")
        << "" << QStringList{"welcome=ab12", "line2=Second"} << QStringList{"line1", "line2", "welcome"} << ok
        << 0ull << "" << QStringList{"-", "=Second", "=  12"};
    QTest::newRow("duplicate names read nothing")
        << "room=BB" << QStringList{} << QStringList{"welcome", "roomcode", "welcome"}
        << "BALLOTIX_ERR_INVALID_PARAM" << 2ull << "" << QStringList{"-", "-", "-"};
}

void TestStationConfig::get()
{
    QFETCH(QString, station);
    QFETCH(QStringList, written);
    QFETCH(QStringList, items);
    QFETCH(QString, error);
    QFETCH(qulonglong, extra);
    QFETCH(QString, commands);
    QFETCH(QStringList, values);

    StationFixture f;
    preset(*f.device, station);
    QVERIFY(f.openClean());
    // The texts have to be written through the same handle. The log is then cleared, so the
    // commands column covers only the read.
    if (!written.isEmpty()) {
        const auto w = configItems(written);
        QCOMPARE(ballotix_config_set(f.station, w.data(), uint32_t(w.size())).code, 1u);
        f.device->clearWireLog();
    }

    std::vector<ballotix_config_item> list = configItems(items);
    // Marking the items as set beforehand makes the "-" rows meaningful: the call itself must have
    // cleared them, even when it fails on duplicates.
    for (auto &it : list)
        it.state = BALLOTIX_ITEM_SET; // cleared by the call
    const ballotix_status st = ballotix_config_get(f.station, list.data(), int32_t(list.size()));
    QCOMPARE(errName(st.err), error);
    if (st.code == 0)
        QCOMPARE(qulonglong(st.extra), extra);
    QCOMPARE(commandsOf(f.device), commands);
    QStringList got;
    for (const auto &it : list)
        got << (it.state == BALLOTIX_ITEM_SET ? "=" + QString::fromLatin1(it.value) : QString("-"));
    QCOMPARE(got, values);

    // With a count of zero or less there is nothing to read, so the call succeeds even with a null
    // list.
    QCOMPARE(ballotix_config_get(f.station, nullptr, 0).code, 1u);
    QCOMPARE(ballotix_config_get(f.station, nullptr, -5).code, 1u);
}

// The room code is read first although it is second in the list, so it has its value by the time
// the fixed room read goes unanswered.
void TestStationConfig::getFailureKeepsEarlierValues()
{
    StationFixture f;
    f.device->setRoom('C', 'B');
    QVERIFY(f.openClean());
    f.device->setAnswer(0x22, Answer::Silent);

    std::vector<ballotix_config_item> list = configItems({"fixroom", "roomcode"});
    setReplyTimeout(100);
    const ballotix_status st = ballotix_config_get(f.station, list.data(), 2);
    setOrdinaryReplyTimeout();
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_TIMEOUT"));
    // Extra 0 is the fixed room's place in the caller's list, not its place in the order of
    // reading.
    QCOMPARE(st.extra, 0ull);
    QCOMPARE(list[1].state, uint32_t(BALLOTIX_ITEM_SET));
    QCOMPARE(QString::fromLatin1(list[1].value), QString("CB"));
    QCOMPARE(list[0].state, 0u);
}

// The welcome text is written first, although it is last in the list, so the log holds 29, 13 and
// 14 in that order.
void TestStationConfig::lcdLinesArePaced()
{
    // Real timing: each request is followed by 40 ms, an LCD line by 50 more.
    ballotix_timing t = fastTiming();
    t.request_pause_ms = 40;
    t.lcd_pause_ms = 50;
    StationFixture f(t);
    QVERIFY(f.openClean());
    const auto items = configItems({"line1=A", "line2=B", "welcome=C"});
    QCOMPARE(ballotix_config_set(f.station, items.data(), 3).code, 1u);
    const std::vector<WireRecord> log = f.device->wireLog();
    QCOMPARE(commandsOf(f.device), QString("29 13 14"));
    // From 29 to 13 only the general pause applies, 40 ms. From 13 to 14 the LCD pause is added to
    // it, 40 + 50 = 90 ms.
    QVERIFY(log[1].at - log[0].at >= milliseconds(40));
    QVERIFY(log[2].at - log[1].at >= milliseconds(90));
}

void TestStationConfig::notConnected()
{
    StationFixture f;
    QVERIFY(f.openClean());
    f.emulator.unplug(f.device);
    // Waits for the event that reports the loss, so the calls below meet a handle that already
    // knows the station has gone.
    QVERIFY(f.events.waitForCount(1));
    auto items = configItems({"roomcode=AB"});
    QCOMPARE(errName(ballotix_config_set(f.station, items.data(), 1).err), QString("BALLOTIX_ERR_IO"));
    // Marked as set so the last check can show that a failing read clears the state too, leaving
    // no stale value that looks valid.
    items[0].state = BALLOTIX_ITEM_SET;
    QCOMPARE(errName(ballotix_config_get(f.station, items.data(), 1).err), QString("BALLOTIX_ERR_IO"));
    QCOMPARE(items[0].state, 0u);
}

QTEST_GUILESS_MAIN(TestStationConfig)
#include "tst_stationconfig.moc"
