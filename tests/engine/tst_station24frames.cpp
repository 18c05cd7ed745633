// What the 2.4 GHz station sends on its own, as events: which HID reports
// hold a frame, how the serial byte stream is cut into frames (split,
// joined, garbage, over-long, unterminated, unfinished), votes, instructor
// keys, vote-sequence gaps and the frequency check.
#include "g24fixture.h"
#include "platform/station_tick.h"

using Chunks = std::vector<std::pair<int, QString>>; // delay in ms, bytes in hex
// Lets the list be a test data column. Each delay counts from the chunk before it, not from the
// start of the test.
Q_DECLARE_METATYPE(Chunks)

class TestStation24Frames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hidReports_data();
    void hidReports();
    void serialStream_data();
    void serialStream();
    void unfinishedFrameGivenUpAtTheDeadline();

    void votes_data();
    void votes();
    // The rows only supply the link, as the test needs no other data; refusedCheckReportsNothing
    // does the same.
    void firstVoteAfterReopening_data() { addLinkRows(); }
    void firstVoteAfterReopening();
    void frequencyCheck_data();
    void frequencyCheck();
    void refusedCheckReportsNothing_data() { addLinkRows(); }
    void refusedCheckReportsNothing();

private:
    std::unique_ptr<LockFolder> locks_;
};

namespace {

// The check byte is the XOR of the three ID bytes: 12 ^ 34 is 26, and 26 ^ 56 is 70. Events are
// expected as ID/check, for example 123456/70.
const RemoteId R1 = {0x12, 0x34, 0x56}; // check byte 70
const RemoteId R2 = {0xA0, 0x0B, 0xC1}; // check byte 6A
const RemoteId I = {0x0F, 0x00, 0x01};  // the instructor's, check byte 0E

// An unrecognised frame that ends each case, so a test knows every event
// before it has arrived.
const QString kMarker = "027F000A";

// Recognises the marker by its content, 7F and a zero length byte, which arrive without start and
// end byte. No case may send such a frame itself, or its event would be left out of the result.
bool isMarker(const BallotixEventData &e)
{
    return e.type == BALLOTIX_EVENT_BAD_INPUT && e.bad_input.reason == BALLOTIX_BAD_UNRECOGNISED &&
           e.bad_input.length == 2 && e.bad_input.data[0] == 0x7F;
}

// Gives bad input as its numeric reason and the bytes in hex, so that rows can state which bytes
// were reported; other events use the shared description.
QString describe24(const BallotixEventData &e)
{
    if (e.type == BALLOTIX_EVENT_BAD_INPUT)
        return QString("bad %1 %2").arg(e.bad_input.reason).arg(badBytes(e));
    return describe(e);
}

// The events up to the marker, which is sent last (`delayMs` from now).
QStringList eventsUntilMarker(G24Fixture &f, int delayMs = 0)
{
    // Sending the marker last bounds the wait: once it is the newest event, whatever came before
    // it is known, so missing and surplus events both show up. If it never arrives, the returned
    // text matches no expected list. The events are cleared at the end, so the next call starts
    // with an empty list.
    f.device->sendBytes(fromHex(kMarker), delayMs);
    if (!f.events.waitUntil(
            [](const std::vector<BallotixEventData> &ev) { return !ev.empty() && isMarker(ev.back()); }))
        return {"marker never arrived"};
    QStringList out;
    for (const BallotixEventData &e : f.events.events()) {
        if (!isMarker(e))
            out << describe24(e);
    }
    f.events.clear();
    return out;
}

QString frame(const QString &content)
{
    return "02" + content + "0A";
}

// Fills up to 128 hex digits, the 64 bytes of a whole HID report. A malformed report is returned
// in full, including these zeros, so the expected text needs them too.
QString report(const QString &bytes)
{
    return bytes + QString(128 - bytes.size(), QLatin1Char('0'));
}

// Builds a frame of command 20, length 05, the letter, three ID bytes and the sequence number. For
// R1, 'A' and 1 that is 02 20 05 41 12 34 56 01 0A.
QString vote(const RemoteId &r, char letter, uint8_t seq)
{
    return frame(QString::asprintf("2005%02X%02X%02X%02X%02X", letter, r[0], r[1], r[2], seq));
}

} // namespace

void TestStation24Frames::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

void TestStation24Frames::hidReports_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("a vote") << vote(R1, 'A', 1) << QStringList{"choice 123456/70 1"};
    QTest::newRow("an unknown frame") << frame("7E0199") << QStringList{"bad 1 7E0199"};
    // Start byte, command, length byte, 60 data bytes and end byte make exactly 64 bytes, so 60
    // (3C) is the largest length one report can hold.
    QTest::newRow("longest frame: length byte 60, end byte last")
        << frame("7E3C" + QString(120, QLatin1Char('5')))
        << QStringList{"bad 1 7E3C" + QString(120, QLatin1Char('5'))};
    // With length 61 the end byte would belong at the 65th place, outside the report. The 0A in
    // the last place must not be taken for it, and the whole report is returned as bad.
    QTest::newRow("length byte 61, though the last byte is an end byte")
        << "027E3D" + QString(120, QLatin1Char('5')) + "0A"
        << QStringList{"bad 6 027E3D" + QString(120, QLatin1Char('5')) + "0A"};
    QTest::newRow("no end byte where the length says")
        << "0220054112345601" + QString("0B") << QStringList{"bad 6 " + report("02200541123456010B")};
    QTest::newRow("no start byte") << "0320054112345601" + QString("0A")
                                   << QStringList{"bad 6 " + report("03200541123456010A")};
    // The framing is correct, so the reason is 1 and only the content is reported; command 20
    // counts as a vote only with five data bytes.
    QTest::newRow("a frame, but not a vote's length")
        << frame("200441123456") << QStringList{"bad 1 200441123456"};
    QTest::newRow("zeros") << QString() << QStringList{"bad 6 " + report("")};
}

void TestStation24Frames::hidReports()
{
    QFETCH(QString, bytes);
    QFETCH(QStringList, events);

    G24Fixture f(G24Link::Hid);
    QVERIFY(f.openClean());
    f.device->sendBytes(fromHex(bytes));
    QCOMPARE(eventsUntilMarker(f), events);
}

void TestStation24Frames::serialStream_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<int>("readLimit");
    QTest::addColumn<QStringList>("events");

    // The sequence numbers 7 and 8 follow each other, so v1 then v2 causes no loss event. Sending
    // v1 again after v2 does, reported as "7<-8".
    const QString v1 = vote({1, 2, 3}, 'A', 7);
    const QString v2 = vote(R2, 'B', 8);
    const QStringList twoVotes = {"choice 010203/00 1", "choice A00BC1/6A 2"};
    const QString eight = "4142434445464748";
    const QString long62 = QString(124, QLatin1Char('1'));

    QTest::newRow("a byte before the start byte is dropped")
        << Chunks{{0, "55" + v1}} << 0 << QStringList{"choice 010203/00 1"};
    QTest::newRow("one byte per read") << Chunks{{0, v1 + v2}} << 1 << twoVotes;
    QTest::newRow("a frame split over time")
        << Chunks{{0, "022005"}, {30, "41010203"}, {30, "070A" + v2}} << 0 << twoVotes;
    QTest::newRow("several frames in one read")
        << Chunks{{0, v1 + v2 + v1}} << 0
        << QStringList{"choice 010203/00 1", "choice A00BC1/6A 2", "vote loss 7<-8", "choice 010203/00 1"};
    QTest::newRow("garbage between frames") << Chunks{{0, v1 + "FF00131337" + v2}} << 0 << twoVotes;
    // The byte in the end position is 0B, so the content is reported as bad without that byte, and
    // v2 is still read whole.
    QTest::newRow("no end byte") << Chunks{{0, "023108" + eight + "0B" + v2}} << 0
                                 << QStringList{"bad 6 3108" + eight, "choice A00BC1/6A 2"};
    // The 02 found in the end position belongs to v2. If it were dropped with the bad frame, the
    // vote after it would be lost.
    QTest::newRow("a start byte instead of the end byte opens the next frame")
        << Chunks{{0, "023108" + eight + v2}} << 0 << QStringList{"bad 6 3108" + eight, "choice A00BC1/6A 2"};
    // Length byte 3E is 62, which with command and length byte makes 64 content bytes. The read
    // limit of 7 spreads the frame over many reads.
    QTest::newRow("longest frame: 64 content bytes")
        << Chunks{{0, frame("7E3E" + long62)}} << 7 << QStringList{"bad 1 7E3E" + long62};
    // Length byte 40 would need 66 content bytes. The frame is given up after 64, which is what
    // gets reported, and the remaining 11 11 is skipped until the next start byte.
    QTest::newRow("over-long frame") << Chunks{{0, "027E40" + long62 + "1111" + v2}} << 0
                                     << QStringList{"bad 5 7E40" + long62, "choice A00BC1/6A 2"};
    QTest::newRow("over-long frame, then a start byte")
        << Chunks{{0, "027E40" + long62 + v2}} << 0
        << QStringList{"bad 5 7E40" + long62, "choice A00BC1/6A 2"};
    QTest::newRow("an unknown frame") << Chunks{{0, frame("66021234")}} << 0 << QStringList{"bad 1 66021234"};
}

void TestStation24Frames::serialStream()
{
    QFETCH(Chunks, chunks);
    QFETCH(int, readLimit);
    QFETCH(QStringList, events);

    G24Fixture f(G24Link::Serial);
    QVERIFY(f.openClean());
    f.device->setReadLimit(size_t(readLimit));
    int at = 0;
    for (const auto &c : chunks) {
        // Adds the delays up: 0, 30 and 30 put the chunks at 0, 30 and 60 ms. The last sum also
        // serves as the marker's delay, so that it follows the final chunk.
        at += c.first;
        f.device->sendBytes(fromHex(c.second), at);
    }
    QCOMPARE(eventsUntilMarker(f, at), events);
}

void TestStation24Frames::unfinishedFrameGivenUpAtTheDeadline()
{
    ballotix_timing t = fastTiming();
    // Set here and not left to the fast timing, because the check on the event's time below relies
    // on this exact value.
    t.serial_frame_timeout_ms = 200;
    G24Fixture f(G24Link::Serial, t);
    QVERIFY(f.openClean());
    // Taken before sending, so the measured span covers the whole wait. The unsigned subtraction
    // further down stays correct when the tick counter wraps.
    const uint32_t sent = bx_tick_count_ms();
    f.device->sendBytes(fromHex("02200541"));
    QVERIFY(f.events.waitForCount(1));
    const BallotixEventData e = f.events.events().front();
    QCOMPARE(describe24(e), QString("bad 4 200541"));
    // Not before the deadline had passed.
    QVERIFY(uint32_t(e.time - sent) > 200u);
    f.events.clear();
    // The assembler starts afresh.
    f.device->sendBytes(fromHex(vote(R1, 'C', 1)));
    QCOMPARE(eventsUntilMarker(f), QStringList{"choice 123456/70 3"});
}

using Votes = std::vector<std::tuple<RemoteId, char, uint8_t>>;
Q_DECLARE_METATYPE(Votes)

void TestStation24Frames::votes_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<bool>("instructor");
    QTest::addColumn<Votes>("votes");
    QTest::addColumn<QStringList>("events");

    for (G24Link link : {G24Link::Hid, G24Link::Serial}) {
        const char *name = link == G24Link::Hid ? "hid" : "serial";
        // A to E become 1 to 5 and F becomes 128. Other letters, including lower case, give 0, yet
        // the vote is still reported.
        QTest::addRow("%s: answer letters", name)
            << link << false << Votes{{R1, 'A', 1}, {R1, 'B', 2}, {R1, 'C', 3}, {R1, 'D', 4},
                                      {R1, 'E', 5}, {R1, 'F', 6}, {R1, 'G', 7}, {R1, 'a', 8}}
            << QStringList{"choice 123456/70 1", "choice 123456/70 2", "choice 123456/70 3",
                           "choice 123456/70 4", "choice 123456/70 5", "choice 123456/70 128",
                           "choice 123456/70 0", "choice 123456/70 0"};
        // Sequence numbers are followed across all remotes together: 200 from R1, 200 from R2 and
        // 201 from R1 form one unbroken run.
        QTest::addRow("%s: the first vote is never a loss; a repeat is none either", name)
            << link << false << Votes{{R1, 'A', 200}, {R2, 'B', 200}, {R1, 'C', 201}}
            << QStringList{"choice 123456/70 1", "choice A00BC1/6A 2", "choice 123456/70 3"};
        // After 2 comes 5, so "5<-2" names the number received and the one before it. The vote
        // that revealed the gap is still delivered, right after the loss event.
        QTest::addRow("%s: a gap is reported before the vote", name)
            << link << false << Votes{{R1, 'A', 1}, {R2, 'B', 2}, {R1, 'C', 5}, {R2, 'D', 6}}
            << QStringList{"choice 123456/70 1", "choice A00BC1/6A 2", "vote loss 5<-2", "choice 123456/70 3",
                           "choice A00BC1/6A 4"};
        QTest::addRow("%s: the numbers wrap", name)
            << link << false << Votes{{R1, 'A', 254}, {R1, 'B', 255}, {R1, 'C', 0}, {R1, 'D', 1}}
            << QStringList{"choice 123456/70 1", "choice 123456/70 2", "choice 123456/70 3",
                           "choice 123456/70 4"};
        // Only the remote given at login produces key events. Its numbers share the run with the
        // votes: 1 to 4 alternate between two remotes without a loss.
        QTest::addRow("%s: the instructor's keys", name)
            << link << true << Votes{{I, 'C', 1}, {R1, 'C', 2}, {I, 'F', 3}, {I, 'Z', 4}}
            << QStringList{"key 0F0001/0E 3", "choice 123456/70 3", "key 0F0001/0E 128", "key 0F0001/0E 0"};
        QTest::addRow("%s: no instructor set, the same remote votes", name)
            << link << false << Votes{{I, 'C', 1}} << QStringList{"choice 0F0001/0E 3"};
    }
}

void TestStation24Frames::votes()
{
    QFETCH(G24Link, link);
    QFETCH(bool, instructor);
    QFETCH(Votes, votes);
    QFETCH(QStringList, events);

    G24Fixture f(link);
    QVERIFY(f.openClean());
    // The instructor's ID can only be given on entering login, so this must come before voting
    // starts.
    if (instructor) {
        const auto id = withCheck(I);
        QCOMPARE(errName(ballotix_state_enter_login(f.station, id.data()).err), QString("BALLOTIX_ERR_NONE"));
    }
    QCOMPARE(errName(ballotix_state_enter_voting(f.station, BALLOTIX_VOTE_MULTIPLE_CHOICE).err),
             QString("BALLOTIX_ERR_NONE"));
    for (const auto &v : votes)
        f.device->sendVote(std::get<0>(v), std::get<1>(v), std::get<2>(v));
    QCOMPARE(eventsUntilMarker(f), events);

    if (instructor) {
        // Once login is left, the instructor's remote votes like any other.
        QCOMPARE(ballotix_state_exit_voting(f.station, nullptr, 0, nullptr, 0).code, 1u);
        QCOMPARE(ballotix_state_exit_login(f.station).code, 1u);
        // Leaving login must also clear the instructor on the station, not just in the handle.
        QVERIFY(!f.device->g24State().instructorSet);
        f.device->sendVote(I, 'B', 5);
        QCOMPARE(eventsUntilMarker(f), QStringList{"choice 0F0001/0E 2"});
    }
}

void TestStation24Frames::firstVoteAfterReopening()
{
    QFETCH(G24Link, link);
    G24Fixture f(link);
    QVERIFY(f.openClean());
    f.device->sendVote(R1, 'A', 10);
    QCOMPARE(eventsUntilMarker(f), QStringList{"choice 123456/70 1"});
    // Closing and opening again must forget the last sequence number. If 10 were remembered, the
    // vote numbered 90 would be preceded by a loss event.
    f.close();
    QVERIFY(f.openClean());
    f.device->sendVote(R1, 'B', 90);
    QCOMPARE(eventsUntilMarker(f), QStringList{"choice 123456/70 2"});
}

void TestStation24Frames::frequencyCheck_data()
{
    QTest::addColumn<G24Link>("link");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<QString>("event");
    QTest::newRow("hid: nothing heard") << G24Link::Hid << false << "check free";
    QTest::newRow("hid: other stations heard") << G24Link::Hid << true << "check occupied";
    QTest::newRow("serial: nothing heard") << G24Link::Serial << false << "check free";
    QTest::newRow("serial: other stations heard") << G24Link::Serial << true << "check occupied";
}

void TestStation24Frames::frequencyCheck()
{
    QFETCH(G24Link, link);
    QFETCH(bool, occupied);
    QFETCH(QString, event);

    G24Fixture f(link);
    f.device->setFrequencyOccupied(occupied);
    QVERIFY(f.openClean());
    // Activity and an end heard while no check runs mean nothing.
    f.device->sendFrame({0x51, 0x03, 0, 0, 0});
    f.device->sendFrame({0x52, 0x01, 0});
    QCOMPARE(eventsUntilMarker(f), QStringList{});

    // 'B' sits in the low byte and 'D' in the high byte, and the station must receive them in the
    // order BD.
    QCOMPARE(errName(ballotix_station_check_frequency(f.station, uint16_t('B' | 'D' << 8)).err),
             QString("BALLOTIX_ERR_NONE"));
    QVERIFY(f.events.waitForCount(1));
    QCOMPARE(describe(f.events.events().front()), event);
    const EmulatedG24Station::State s = f.device->g24State();
    QCOMPARE(s.checksRun, 1);
    QCOMPARE(QString::fromLatin1(s.checkPair, 2), QString("BD"));

    // The check is over: a further end frame is nobody's.
    f.events.clear();
    // A second end frame would give another "check" event if the handle still considered the check
    // to be running.
    f.device->sendFrame({0x52, 0x01, 0});
    QCOMPARE(eventsUntilMarker(f), QStringList{});
}

void TestStation24Frames::refusedCheckReportsNothing()
{
    QFETCH(G24Link, link);
    G24Fixture f(link);
    QVERIFY(f.openClean());
    // Command 50 starts the check. Once it is refused, no check may be marked as running, so the
    // end frame sent below must produce no event.
    f.device->setAnswer(0x50, Answer::Refuse);
    QCOMPARE(errName(ballotix_station_check_frequency(f.station, uint16_t('A' | 'B' << 8)).err),
             QString("BALLOTIX_ERR_CMD_NAK"));
    f.device->sendFrame({0x52, 0x01, 0});
    QCOMPARE(eventsUntilMarker(f), QStringList{});
}

QTEST_GUILESS_MAIN(TestStation24Frames)
#include "tst_station24frames.moc"
