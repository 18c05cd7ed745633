// What the station sends on its own, as events: votes of every record type,
// instructor keys, sequence gaps, malformed reports, the frequency check.
#include "platform/station_tick.h"
#include "stationfixture.h"

using Reports = std::vector<std::vector<uint8_t>>;
// Feeds raw station messages to an open handle and compares the resulting events, written out as
// text by describe(). Most tests go through eventsFor(), which sends the messages followed by a
// marker, waits until the marker comes back as an event and returns what came before it. That
// makes it possible to prove that a message raises no event. The rows build vote reports with
// VoteReport, whose last argument for a record is the vote number; the other tests cover the two
// text encodings, the event time and the frequency check.
Q_DECLARE_METATYPE(Reports)

class TestStationReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reports_data();
    void reports();
    void numericField_data();
    void numericField();
    void textCodes_data();
    void textCodes();
    void eventsCarryTheTickCount();
    void frequencyCheck_data();
    void frequencyCheck();
    void refusedCheckReportsNothing();
    void checkOfOtherLetters();

private:
    std::unique_ptr<LockFolder> locks_;
};

namespace {

// In all three ids the check byte equals the exclusive or of the id's bytes: 12 xor 34 is 26, and
// 26 xor 56 is 70.
const RemoteId R1 = {0x12, 0x34, 0x56}; // check byte 70
const RemoteId R2 = {0xA0, 0x0B, 0xC1}; // check byte 6A
const RemoteId I = {0x0F, 0x00, 0x01};  // the instructor's, check byte 0E

// An unrecognised message that ends each case, so a test knows every event
// before it has arrived.
const std::vector<uint8_t> kMarker = {0x02, 0x7F};

bool isMarker(const BallotixEventData &e)
{
    return e.type == BALLOTIX_EVENT_BAD_INPUT && e.bad_input.data[0] == 0x02 && e.bad_input.data[1] == 0x7F;
}

// Sends the reports and the marker; the events before the marker.
QStringList eventsFor(StationFixture &f, const Reports &reports)
{
    for (const auto &r : reports)
        f.device->send(r);
    f.device->send(kMarker);
    // Events come in the order the messages were sent, so once the marker is last, the earlier
    // ones are complete. If it never comes, the returned text matches no expected list and shows
    // up in the failed comparison. The list is not cleared first, so events left by earlier steps
    // would be counted.
    if (!f.events.waitUntil(
            [](const std::vector<BallotixEventData> &ev) { return !ev.empty() && isMarker(ev.back()); }))
        return {"marker never arrived"};
    QStringList out;
    for (const BallotixEventData &e : f.events.events()) {
        if (!isMarker(e))
            out << describe(e);
    }
    f.events.clear();
    return out;
}

} // namespace

void TestStationReports::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

// Events read as kind, remote id/check byte and value. A loss reads new<-last, so "report loss
// 7<-5" means 7 came when 5 was the last one seen. A bad message shows its reason, first four
// bytes and length.
void TestStationReports::reports_data()
{
    QTest::addColumn<bool>("instructor");
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("every record type, several to a report")
        << false
        << Reports{VoteReport(1)
                       .choice(R1, 'B', 1)
                       .numeric(R2, "12.5", 2)
                       .text8(R1, "HELLO", 3)
                       .text16(R2, "ABC XYZ 0123+-=_", 4)
                       .bytes(),
                   VoteReport(2)
                       .quizNumeric(R1, "42", 3, 12, 5)
                       .quizText8(R2, "YES", 4, 12, 6)
                       .quizText16(R1, ".A.Z.5", 99, 255, 7)
                       .bytes()}
        << QStringList{"choice 123456/70 2",
                       "text A00BC1/6A '12.5'",
                       "text 123456/70 'HELLO'",
                       "text A00BC1/6A 'ABC XYZ 0123+-=_'",
                       "quiz 123456/70 q3 z12 '42'",
                       "quiz A00BC1/6A q4 z12 'YES'",
                       "quiz 123456/70 q99 z255 '.A.Z.5'"};
    // A to E give 1 to 5, but F gives 128 and not 6.
    QTest::newRow("choice keys A to F")
        << false
        << Reports{VoteReport(1)
                       .choice(R1, 'A', 1)
                       .choice(R1, 'B', 2)
                       .choice(R1, 'C', 3)
                       .choice(R1, 'D', 4)
                       .choice(R1, 'E', 5)
                       .choice(R1, 'F', 6)
                       .bytes()}
        << QStringList{"choice 123456/70 1", "choice 123456/70 2", "choice 123456/70 3",
                       "choice 123456/70 4", "choice 123456/70 5", "choice 123456/70 128"};

    // The loss is told before the votes of the report that revealed it.
    QTest::newRow("report numbers 5 then 7")
        << false
        << Reports{VoteReport(5).choice(R1, 'A', 1).bytes(), VoteReport(7).choice(R2, 'B', 2).bytes()}
        << QStringList{"choice 123456/70 1", "report loss 7<-5", "choice A00BC1/6A 2"};
    // Numbers are one byte, so 0 is the successor of 255 and nothing is missing.
    QTest::newRow("report numbers wrap from 255 to 0")
        << false
        << Reports{VoteReport(255).choice(R1, 'A', 1).bytes(), VoteReport(0).choice(R2, 'B', 2).bytes()}
        << QStringList{"choice 123456/70 1", "choice A00BC1/6A 2"};
    // The second report has other content but the same number 9, and that alone decides: its vote
    // is not passed on. The bytes shown are 02 30, the number 09 and the byte count 05, one choice
    // record.
    QTest::newRow("a repeated report is dropped")
        << false
        << Reports{VoteReport(9).choice(R1, 'A', 1).bytes(), VoteReport(9).choice(R2, 'B', 2).bytes()}
        << QStringList{"choice 123456/70 1", "bad 2 02300905 len=64"};
    QTest::newRow("the first report after opening is never a loss")
        << false << Reports{VoteReport(200).choice(R1, 'A', 77).bytes()} << QStringList{"choice 123456/70 1"};
    QTest::newRow("an empty report still counts")
        << false << Reports{VoteReport(1).bytes(), VoteReport(3).bytes()} << QStringList{"report loss 3<-1"};

    // Vote numbers form one sequence for all remotes: in the first row 1, 2 and 3 alternate
    // between R1 and R2 without a loss. Here 2 comes twice, which is accepted, and the step from 2
    // to 4 is reported just before vote 4.
    QTest::newRow("vote numbers: repeat allowed, gap reported")
        << false
        << Reports{VoteReport(1)
                       .choice(R1, 'A', 1)
                       .choice(R2, 'A', 2)
                       .choice(R1, 'B', 2)
                       .choice(R2, 'C', 4)
                       .bytes()}
        << QStringList{"choice 123456/70 1", "choice A00BC1/6A 1", "choice 123456/70 2", "vote loss 4<-2",
                       "choice A00BC1/6A 3"};
    QTest::newRow("vote numbers wrap") << false
                                       << Reports{VoteReport(1)
                                                      .choice(R1, 'A', 254)
                                                      .choice(R1, 'B', 255)
                                                      .choice(R1, 'C', 0)
                                                      .choice(R1, 'D', 1)
                                                      .bytes()}
                                       << QStringList{"choice 123456/70 1", "choice 123456/70 2",
                                                      "choice 123456/70 3", "choice 123456/70 4"};
    QTest::newRow("vote numbers run on across reports")
        << false
        << Reports{VoteReport(1).choice(R1, 'A', 10).bytes(), VoteReport(2).choice(R1, 'B', 12).bytes()}
        << QStringList{"choice 123456/70 1", "vote loss 12<-10", "choice 123456/70 2"};

    // The text decides the key, whatever record type carries it: "--118811" as a number gives 129,
    // "--338833" as a quiz text gives 133. Texts for 11, 22, 88, 00, 33 and 44 give 129 to 134 in
    // that order, and a text that is no key, such as HELLO, gives 0.
    QTest::newRow("instructor keys") << true
                                     << Reports{VoteReport(1)
                                                    .choice(I, 'C', 1)
                                                    .choice(I, 'F', 2)
                                                    .text8(I, "--  88  ", 3)
                                                    .numeric(I, "--118811", 4)
                                                    .text16(I, "--228822", 5)
                                                    .bytes(),
                                                VoteReport(2)
                                                    .text8(I, "--008800", 6)
                                                    .quizText8(I, "--338833", 1, 1, 7)
                                                    .text8(I, "--448844", 8)
                                                    .text8(I, "HELLO", 9)
                                                    .bytes()}
                                     << QStringList{
                                            "key 0F0001/0E 3",   "key 0F0001/0E 128", "key 0F0001/0E 131",
                                            "key 0F0001/0E 129", "key 0F0001/0E 130", "key 0F0001/0E 132",
                                            "key 0F0001/0E 133", "key 0F0001/0E 134", "key 0F0001/0E 0"};
    QTest::newRow("other remotes' key texts are answers")
        << true << Reports{VoteReport(1).text8(R1, "--  88  ", 1).choice(R2, 'A', 2).bytes()}
        << QStringList{"text 123456/70 '--  88  '", "choice A00BC1/6A 1"};
    QTest::newRow("without an instructor remote its keys are votes")
        << false << Reports{VoteReport(1).text8(I, "--  88  ", 1).choice(I, 'E', 2).bytes()}
        << QStringList{"text 0F0001/0E '--  88  '", "choice 0F0001/0E 5"};

    // A message has 64 bytes and its header takes 4, so at most 60 can follow. Counts of 61 and
    // 255 drop the whole report without an event, even the intact vote in front; the next row
    // shows that 60 is accepted.
    QTest::newRow("byte count past the report's end")
        << false
        << Reports{VoteReport(1).choice(R1, 'A', 1).declaredCount(61).bytes(),
                   VoteReport(2).choice(R1, 'A', 2).declaredCount(255).bytes()}
        << QStringList{};
    QTest::newRow("byte count up to the report's end")
        << false << Reports{VoteReport(1).choice(R1, 'A', 1).declaredCount(60).bytes()}
        << QStringList{"choice 123456/70 1"};
    // The count of 13 covers the 5-byte choice and only 8 bytes of the text record. The vote
    // already read is kept, and the cut-off record is reported as bad input with reason 3; 0D is
    // the 13.
    QTest::newRow("a record running past the byte count")
        << false << Reports{VoteReport(1).choice(R1, 'A', 1).text8(R2, "X", 2).declaredCount(5 + 8).bytes()}
        << QStringList{"choice 123456/70 1", "bad 3 0230010D len=64"};
    // An unknown type gives no length to skip by, so reading stops there: the B behind it is not
    // reported.
    QTest::newRow("a record type the station does not send")
        << false
        << Reports{VoteReport(1).choice(R1, 'A', 1).rawRecord({0x80, 1, 2, 3, 4}).choice(R1, 'B', 2).bytes()}
        << QStringList{"choice 123456/70 1"};
    // Three bytes are sent, yet the event has length 64 and a fourth byte of 00: the rest of the
    // message is zeros.
    QTest::newRow("a reply nobody waits for")
        << false << Reports{{0x01, 0x15, 0xAA}} << QStringList{"bad 1 0115AA00 len=64"};
    // Unlike the unknown messages in the next row, these two are recognised and dropped without an
    // event when no check is running.
    QTest::newRow("check messages without a check")
        << false << Reports{{0x02, 0x2B}, {0x02, 0x2C}} << QStringList{};
    QTest::newRow("unknown messages") << false << Reports{{0x02, 0x31, 0x05}, {0x07, 0x01}}
                                      << QStringList{"bad 1 02310500 len=64", "bad 1 07010000 len=64"};
}

void TestStationReports::reports()
{
    QFETCH(bool, instructor);
    QFETCH(Reports, reports);
    QFETCH(QStringList, events);

    StationFixture f;
    QVERIFY(f.openClean());
    // The instructor's id is given to the station by entering login; without this step the same
    // remote's records are ordinary votes.
    if (instructor) {
        const auto id = withCheck(I);
        QCOMPARE(ballotix_state_enter_login(f.station, id.data()).code, 1u);
    }
    QCOMPARE(eventsFor(f, reports), events);
}

// Four bytes hold the characters in nibbles: 2 to A stand for 0 to 8, 1 is a space, C is E, D is a
// minus and E is ^. A high nibble of 0 adds nothing, so 02 is a single 0. The fifth byte places
// the point: a high nibble of 4, 2 or 1 puts it after character 1, 2 or 3, and 07, 0B, 0D or 0E
// after character 4, 5, 6 or 7.
void TestStationReports::numericField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("digits one to a byte") << "020304050F"
                                          << "0123";
    QTest::newRow("point at 1") << "0203040540"
                                << "0.123";
    QTest::newRow("point at 1, low nibble ignored") << "020304054B"
                                                    << "0.123";
    QTest::newRow("point at 2") << "0203040520"
                                << "01.23";
    QTest::newRow("point at 3") << "0203040510"
                                << "012.3";
    QTest::newRow("point after the fourth digit") << "0203040507"
                                                  << "0123.";
    // 0B puts the point after the fifth character, but there are only four, so it is left out.
    QTest::newRow("point past the digits") << "020304050B"
                                           << "0123";
    QTest::newRow("high nibble 8: no point") << "0203040580"
                                             << "0123";
    QTest::newRow("unlisted point code") << "0203040533"
                                         << "0123";
    QTest::newRow("two digits a byte") << "3456789A0F"
                                       << "12345678";
    QTest::newRow("point at 7") << "3456789A0E"
                                << "1234567.8";
    QTest::newRow("point at 5") << "3456789A0B"
                                << "12345.678";
    QTest::newRow("point at 6") << "3456789A0D"
                                << "123456.78";
    QTest::newRow("signs") << "1C0D0E020F"
                           << " E-^0";
    QTest::newRow("nibble 0 ends the text") << "030004050F"
                                            << "1";
    // The text ends after the 1, yet the point still fits, because its place after character 1 has
    // been reached. The empty text below has the same point code and gets none.
    QTest::newRow("point right after the last digit") << "0300040540"
                                                      << "1.";
    QTest::newRow("nibble 15 ends the text") << "3F05060710"
                                             << "1";
    QTest::newRow("empty") << "0000000040"
                           << "";
}

void TestStationReports::numericField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);

    const QByteArray raw = QByteArray::fromHex(field.toLatin1());
    std::array<uint8_t, 5> bytes{};
    // Copies exactly five bytes, so each row's field must have ten hex digits.
    memcpy(bytes.data(), raw.constData(), 5);

    StationFixture f;
    QVERIFY(f.openClean());
    QCOMPARE(eventsFor(f, {VoteReport(1).numericField(R1, bytes, 1).bytes()}),
             QStringList{"text 123456/70 '" + text + "'"});
}

// One byte per character, with A at 03 and the digit 0 at 22. A byte from 80 up writes a point and
// then a character from a second table, in which the letters start at 0: 80 is ".A" and 83 is
// ".D", while 03 alone is "A".
void TestStationReports::textCodes_data()
{
    QTest::addColumn<QString>("codes"); // 8 codes
    QTest::addColumn<QString>("text");

    QTest::newRow("letters") << "030405061A1B1C00"
                             << "ABCDXYZ";
    QTest::newRow("spaces") << "0102031D03000000"
                            << "  A A";
    QTest::newRow("digits and signs") << "22232B1E1F2C2D2E"
                                      << "019+-=_^";
    QTest::newRow("E twice") << "2107000000000000"
                             << "EE";
    // Eight codes give sixteen characters here, so the text can be twice as long as its field.
    QTest::newRow("point codes") << "8083999BA2AB9FA1"
                                 << ".A.D.Z.+.0.9.^.E";
    QTest::newRow("end codes stop the text") << "0320030000000000"
                                             << "A";
    QTest::newRow("code 47 ends it") << "032F030000000000"
                                     << "A";
    // 9A is 80 plus 26. The point is written before the lookup finds no character, so it stays in
    // the text although the text ends there.
    QTest::newRow("point code 26 ends it after the point") << "039A030000000000"
                                                           << "A.";
    QTest::newRow("codes past the tables end it") << "0330037F00000000"
                                                  << "A";
    QTest::newRow("point codes past the table end it") << "03B0030000000000"
                                                       << "A.";
}

void TestStationReports::textCodes()
{
    QFETCH(QString, codes);
    QFETCH(QString, text);

    const QByteArray raw = QByteArray::fromHex(codes.toLatin1());
    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
    std::vector<uint8_t> sixteen = bytes;
    // The padding codes of 0 add no characters, so the long record must give the same text as the
    // short one.
    sixteen.resize(16, 0);

    StationFixture f;
    QVERIFY(f.openClean());
    QCOMPARE(eventsFor(f, {VoteReport(1).textCodes(R1, bytes, 1).textCodes(R2, sixteen, 2).bytes()}),
             (QStringList{"text 123456/70 '" + text + "'", "text A00BC1/6A '" + text + "'"}));
}

void TestStationReports::eventsCarryTheTickCount()
{
    StationFixture f;
    QVERIFY(f.openClean());
    const uint32_t before = bx_tick_count_ms();
    f.device->sendVotes(VoteReport(1).choice(R1, 'A', 1));
    QVERIFY(f.events.waitForCount(1));
    const uint32_t after = bx_tick_count_ms();
    const uint32_t t = f.events.events().front().time;
    // Unsigned differences stay right when the counter wraps between the readings: with before at
    // FFFFFFF0, t at 5 and after at 10 (hex), they are 21 and 32. Comparing the readings directly
    // would fail there.
    QVERIFY(uint32_t(t - before) <= uint32_t(after - before));
}

void TestStationReports::frequencyCheck_data()
{
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<QString>("event");
    QTest::newRow("nothing heard") << false << "check free";
    QTest::newRow("other stations heard") << true << "check occupied";
}

void TestStationReports::frequencyCheck()
{
    QFETCH(bool, occupied);
    QFETCH(QString, event);

    StationFixture f;
    // The station's 5 seconds pass in 25 ms.
    f.device->setTimeScale(0.005);
    f.device->setFrequencyOccupied(occupied);
    QVERIFY(f.openClean());
    // Success here means only that the check was started; its result comes later, as an event.
    const ballotix_status st = ballotix_station_check_frequency(f.station, uint16_t('C' | 'D' << 8));
    QCOMPARE(errName(st.err), QString("BALLOTIX_ERR_NONE"));
    QVERIFY(f.events.waitForCount(1));
    QCOMPARE(describe(f.events.events().front()), event);
    const EmulatedStation::State s = f.device->state();
    QCOMPARE(s.checksRun, 1);
    // The duration asked of the station is still 5 seconds; the time scale shortens just the
    // emulator's wait.
    QCOMPARE(int(s.checkSeconds), 5);

    // The check is over: a further end message is nobody's.
    f.events.clear();
    QCOMPARE(eventsFor(f, {{0x02, 0x2B}, {0x02, 0x2C}}), QStringList{});
}

void TestStationReports::refusedCheckReportsNothing()
{
    StationFixture f;
    f.device->setTimeScale(0.001);
    QVERIFY(f.openClean());
    f.device->setAnswer(0x2A, Answer::Refuse);
    QCOMPARE(errName(ballotix_station_check_frequency(f.station, uint16_t('A' | 'B' << 8)).err),
             QString("BALLOTIX_ERR_CMD_NAK"));
    // A refused check must not leave the handle waiting for a result, so a late end message raises
    // no event.
    QCOMPARE(eventsFor(f, {{0x02, 0x2C}}), QStringList{});
}

void TestStationReports::checkOfOtherLetters()
{
    StationFixture f;
    QVERIFY(f.openClean());
    // One wrong letter is enough, in either place, and small letters do not count. E is refused
    // here although it is a valid answer key on a remote.
    for (uint16_t pair :
         {uint16_t('A' | 'E' << 8), uint16_t('E' | 'A' << 8), uint16_t('a' | 'b' << 8), uint16_t(0)}) {
        QCOMPARE(errName(ballotix_station_check_frequency(f.station, pair).err),
                 QString("BALLOTIX_ERR_INVALID_PARAM"));
    }
    // The pairs were turned down before anything was sent to the station.
    QCOMPARE(commandsOf(f.device), QString());
}

QTEST_GUILESS_MAIN(TestStationReports)
#include "tst_stationreports.moc"
