// The parser, the raw-report queue and the base management on the parser's
// side: one station event in, one vote, command, base change or log line out.
#include "engine/device/settingsapi.h"
#include "engine/reports/basedataevents.h"
#include "engine/reports/basemanagement.h"
#include "engine/reports/ibasemanagementevents.h"
#include "engine/reports/inputreportsparser.h"
#include "engine/reports/irawdata.h"
#include "engine/reports/rawdataelement.h"
#include "engine/vote/capturebasecodemodel.h"
#include "engine/vote/capturebasecodesession.h"
#include "engine/vote/voterun.h"
#include "enginedevicefixture.h"
#include "votetestsupport.h"

#include <QtTest>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// When set, the base events, votes and wake-ups in the order they happened.
QStringList *orderJournal = nullptr;

// Appends to the journal of the test that has set orderJournal; with the pointer null, nothing is
// recorded. The journals are lists local to a test, so the pointer has to go back to null before
// that list is destroyed.
void noteInOrder(const QString &what)
{
    if (orderJournal)
        *orderJournal << what;
}

// Records every callback of the base management by name.
class RecordingBaseEvents : public IBaseManagementEvents
{
public:
    void baseOpening() override { names << "opening"; }
    void baseIsOpen() override { names << "open"; }
    void baseDisconnected() override { names << "disconnected"; }
    void basePingFailed() override { names << "pingFailed"; }
    // The free-frequency result also goes to the order journal, since the ordering tests use it as
    // their example of a base event between votes.
    void frequenciesAreFree() override
    {
        names << "free";
        noteInOrder("free");
    }
    void frequenciesAreOccupied() override { names << "occupied"; }
    // Keeps the raw "id:command" text in received, apart from names, so a test can tell that a key
    // arrived from what it was decoded to. In the order journal it is just "command", whatever the
    // key was.
    void instructorRemoteCommandReceived(std::string id, std::string command) override
    {
        received << QString::fromStdString(id + ":" + command);
        noteInOrder("command");
    }
    void instructorRemoteCommandStartStopSelect() override { names << "startStop"; }
    void instructorRemoteCommandShowResults() override { names << "showResults"; }
    void instructorRemoteCommandNext() override { names << "next"; }
    void instructorRemoteCommandPrev() override { names << "prev"; }
    void instructorRemoteCommandSelectAnswer() override { names << "select"; }
    void instructorRemoteCommandLeft() override { names << "left"; }
    void instructorRemoteCommandRight() override { names << "right"; }
    void instructorRemoteCommandUp() override { names << "up"; }
    void instructorRemoteCommandDown() override { names << "down"; }
    void instructorRemoteCommandPrevBis() override { names << "prevBis"; }
    void instructorRemoteCommandNextBis() override { names << "nextBis"; }
    void instructorRemoteCommandUnrecognized() override { names << "unrecognized"; }
    // Goes into names like the decoded commands, so a test comparing the whole list also shows
    // that this callback was not raised.
    void instructorRemoteCommandPressedTwice() override { names << "pressedTwice"; }
    QStringList names;
    QStringList received;
};

// The base management on a clock the test moves.
class ClockedBaseManagement : public BaseManagement
{
public:
    // The lambda reads now at each call, so a test moves time by assigning the member. It captures
    // this, so the object has to stay where it was built.
    explicit ClockedBaseManagement(IBaseManagementEvents *events) : BaseManagement(events)
    {
        setClock([this] { return now; });
    }
    // A fixed start, so that no result depends on the machine's time. It is initialized before the
    // constructor's body installs the clock.
    boost::posix_time::ptime now = boost::posix_time::time_from_string("2026-01-01 10:00:00.000");
};

// Keeps the votes the parser hands it; the vote session itself is tested on
// its own and end to end.
class KeepingSession : public IVoteSessionMutators
{
public:
    // Frees the votes handed over, so a test may look at them as long as the session lives but
    // must not delete them itself.
    ~KeepingSession() override { qDeleteAll(votes); }
    // Takes ownership of the vote. Sessions derived from this one call it first, so that a vote is
    // stored and later freed even if they then throw.
    void addVote(IVoteElement *vote) override { votes << vote; }
    QList<IVoteElement *> votes;
};

// A raw element as the device reader queues it.
RawDataElement *element(const BallotixEventData &event)
{
    // The report bytes are zero in every element made here, so whatever differs between two
    // results comes from the decoded event.
    unsigned char zeros[64] = {};
    return new RawDataElement(zeros, 64, event);
}

// Clears the whole structure before the type is set. Fields a test leaves alone read as zero, and
// the text helpers below rely on this for their terminator.
BallotixEventData makeEvent(uint32_t type)
{
    BallotixEventData e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

// Builds a key press for either kind of remote event. The instructor key type fills
// instructor_key; any other type is written as a choice answer, so callers should pass no third
// kind.
BallotixEventData keyEvent(uint32_t type, const uint8_t remote[4], uint32_t code)
{
    BallotixEventData e = makeEvent(type);
    if (type == BALLOTIX_EVENT_INSTRUCTOR_KEY) {
        std::memcpy(e.instructor_key.remote, remote, 4);
        e.instructor_key.key = code;
    } else {
        std::memcpy(e.choice_answer.remote, remote, 4);
        e.choice_answer.answer = code;
    }
    return e;
}

BallotixEventData textEvent(const uint8_t remote[4], const char *text)
{
    BallotixEventData e = makeEvent(BALLOTIX_EVENT_TEXT_ANSWER);
    std::memcpy(e.text_answer.remote, remote, 4);
    // Copies at most one byte less than the field holds. The last byte keeps the zero from
    // makeEvent, so a text that is too long is cut but still terminated.
    std::strncpy(e.text_answer.text, text, sizeof e.text_answer.text - 1);
    return e;
}

// Like textEvent, with the quiz and question numbers sent along; the text is cut and terminated
// the same way.
BallotixEventData quizEvent(const uint8_t remote[4], uint32_t quiz, uint32_t question, const char *text)
{
    BallotixEventData e = makeEvent(BALLOTIX_EVENT_QUIZ_ANSWER);
    std::memcpy(e.quiz_answer.remote, remote, 4);
    e.quiz_answer.quiz = quiz;
    e.quiz_answer.question = question;
    std::strncpy(e.quiz_answer.text, text, sizeof e.quiz_answer.text - 1);
    return e;
}

// As text this is "1A2B3C0D", two hex digits for each byte; the last byte shows that a leading
// zero is kept.
const uint8_t student[4] = {0x1A, 0x2B, 0x3C, 0x0D};
// As text this is "11223300", the ID ParserRig enters as the instructor's remote. The two have to
// stay equal, or the instructor's events in these tests would count as votes.
const uint8_t instructor[4] = {0x11, 0x22, 0x33, 0x00};

// One parser with its queue and base management, driven on the test thread.
struct ParserRig
{
    // Fills the settings before the parser is built, so the instructor's ID and the vote mode are
    // in place for anything it reads in its constructor. That is why the parser is a pointer made
    // in the body and not a plain member.
    explicit ParserRig(IVoteConstants::VoteMode mode = IVoteConstants::MC)
    {
        settings.setInstructorRemoteIdInit("11223300");
        settings.setVoteMode(mode);
        parser = std::make_unique<InputReportsParser>(nullptr, &queue, &dataEvents, &management, &settings);
    }
    // Queues one event and handles it at once on the calling thread, so each call is a batch of
    // its own. Tests about batches append to the queue themselves and call processRawData once.
    void feed(const BallotixEventData &e)
    {
        queue.append(element(e));
        parser->processRawData();
    }

    // The order of these members matters: management takes the address of events, and parser,
    // which is given the addresses of the others, comes last and so is destroyed first.
    RecordingBaseEvents events;
    ClockedBaseManagement management{&events};
    IRawData queue;
    BaseDataEvents dataEvents;
    SettingsAPI settings;
    std::unique_ptr<InputReportsParser> parser;
};

} // namespace

// Lets the enum travel through addColumn and QFETCH as a test column. The macro specializes a
// template of Qt's, so it has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(IVoteConstants::VoteMode)

class TestInputReportsParser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data to fill the table for the slot of the same name, then
    // runs that slot once per row.
    void keyTable_data();
    void keyTable();
    void remoteIdText();
    void studentEventsBecomeVotes_data();
    void studentEventsBecomeVotes();
    void instructorEventsBecomeCommands();
    void instructorKeysDuringCaptureAreDropped();
    void votesWithoutSessionAreDropped();
    void managementEvents_data();
    void managementEvents();
    void instructorWindow_data();
    void instructorWindow();
    void instructorTexts_data();
    void instructorTexts();
    void queueKeepsOrderAndOwnsItsElements();
    void handledElementsComeBackAsSpares();
    void sparesMadeAheadAreBounded();
    void heldVotesAreWokenBeforeBaseEvents();
    void aVoteThatThrowsLeavesTheRestQueued();
    void runTakingSessionGetsStretchesInOrder();
    void listenWaitHandlesWhatWasQueuedBeforeIt();
    void baseOpenWaitsAndWakes();
};

// The rows sit on the borders of the code ranges: 1 to 26 are the letters A to Z, and 0, 27 and
// 128 upwards are not letters. The special column is true for every row whose text is not a single
// letter.
void TestInputReportsParser::keyTable_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("special");
    // Held as uint because a value streamed into a row must have exactly the type its column was
    // declared with.
    const uint key = BALLOTIX_EVENT_INSTRUCTOR_KEY, choice = BALLOTIX_EVENT_CHOICE_ANSWER;
    QTest::newRow("key 1") << key << 1u << "A" << false;
    QTest::newRow("key 5") << key << 5u << "E" << false;
    QTest::newRow("key 26") << key << 26u << "Z" << false;
    QTest::newRow("key 0") << key << 0u << "UNKNOWN" << true;
    QTest::newRow("key 27") << key << 27u << "<uknown>" << true;
    QTest::newRow("key 128") << key << 128u << "LOGIN" << true;
    QTest::newRow("key 129") << key << 129u << "ARROW_LEFT" << true;
    QTest::newRow("key 130") << key << 130u << "ARROW_RIGHT" << true;
    QTest::newRow("key 131") << key << 131u << "ARROW_UP" << true;
    QTest::newRow("key 132") << key << 132u << "ARROW_DOWN" << true;
    QTest::newRow("key 133") << key << 133u << "PREV" << true;
    QTest::newRow("key 134") << key << 134u << "NEXT" << true;
    QTest::newRow("key 200") << key << 200u << "<uknown>" << true;
    QTest::newRow("choice 2") << choice << 2u << "B" << false;
    QTest::newRow("choice 0") << choice << 0u << "UNKNOWN" << true;
    QTest::newRow("choice 128") << choice << 128u << "LOGIN" << true;
    // Codes 129 and 134 name an arrow and NEXT for an instructor key, but for a choice answer they
    // stand for no key. The event type therefore decides how a code reads, not the code alone.
    QTest::newRow("choice 129") << choice << 129u << "<uknown>" << true;
    QTest::newRow("choice 134") << choice << 134u << "<uknown>" << true;
}

void TestInputReportsParser::keyTable()
{
    QFETCH(uint, type);
    QFETCH(uint, code);
    QFETCH(QString, text);
    QFETCH(bool, special);
    // Starts as the opposite of the expected value, so the check passes only if keyText really
    // writes the flag in both directions.
    bool isSpecial = !special;
    QCOMPARE(QString::fromStdString(InputReportsParser::keyText(type, code, &isSpecial)), text);
    QCOMPARE(isSpecial, special);
}

void TestInputReportsParser::remoteIdText()
{
    QCOMPARE(QString::fromStdString(InputReportsParser::remoteIdText(student)), QStringLiteral("1A2B3C0D"));
    // Zero bytes in front and a value below 16 at the end: each byte must give two upper-case
    // digits, so 0x00 reads "00" and 0x0A reads "0A".
    const uint8_t low[4] = {0x00, 0x01, 0xFF, 0x0A};
    QCOMPARE(QString::fromStdString(InputReportsParser::remoteIdText(low)), QStringLiteral("0001FF0A"));
}

// The answer column is both what is sent and what the vote must contain. mode is the mode the
// parser is set to, voteMode the one expected on the vote. A quizId of -1 with question 0 is what
// a vote carries when no quiz numbers apply.
void TestInputReportsParser::studentEventsBecomeVotes_data()
{
    QTest::addColumn<int>("kind"); // 0 choice, 1 text, 2 quiz
    QTest::addColumn<IVoteConstants::VoteMode>("mode");
    QTest::addColumn<bool>("sppOne");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("virtualKey");
    QTest::addColumn<bool>("specialKey");
    QTest::addColumn<IVoteConstants::VoteMode>("voteMode");
    QTest::addColumn<int>("quizId");
    QTest::addColumn<int>("question");

    using M = IVoteConstants;
    QTest::newRow("choice B") << 0 << M::MC << false << "B" << true << false << M::MC << -1 << 0;
    QTest::newRow("text in numeric") << 1 << M::NU << false << "3.14" << false << false << M::NU << -1 << 0;
    // In self-paced mode with the one-question setting on, a plain text answer is given quiz 0 and
    // question 1. The next row turns the setting off, and the same text keeps -1 and 0.
    QTest::newRow("text self-paced, one question on")
        << 1 << M::AN_QUIZ << true << "HELLO" << false << false << M::AN_QUIZ << 0 << 1;
    QTest::newRow("text self-paced, one question off")
        << 1 << M::AN_QUIZ << false << "HELLO" << false << false << M::AN_QUIZ << -1 << 0;
    // Numbers sent by the remote win over the mode and the setting: 7 and 3 arrive unchanged in
    // multiple choice here and in self-paced mode in the next row.
    QTest::newRow("quiz keeps its numbers")
        << 2 << M::MC << true << "42" << false << false << M::MC << 7 << 3;
    QTest::newRow("quiz in self-paced")
        << 2 << M::AN_QUIZ << true << "C" << false << false << M::AN_QUIZ << 7 << 3;
}

void TestInputReportsParser::studentEventsBecomeVotes()
{
    QFETCH(int, kind);
    QFETCH(IVoteConstants::VoteMode, mode);
    QFETCH(bool, sppOne);
    QFETCH(QString, answer);
    QFETCH(bool, virtualKey);
    QFETCH(bool, specialKey);
    QFETCH(IVoteConstants::VoteMode, voteMode);
    QFETCH(int, quizId);
    QFETCH(int, question);

    // Made ahead of the rig with the one-question setting for this row, and as the earlier local
    // it also outlives the rig.
    EngineFolder folder(EngineFolder::sppOneMcQuestion(sppOne));
    ParserRig rig(mode);
    KeepingSession session;
    rig.parser->setVoteSessionMutators(&session);
    const QByteArray text = answer.toLatin1();
    // For a choice the expected letter is turned back into the code the remote sends: 'B' - 'A' +
    // 1 gives 2.
    if (kind == 0)
        rig.feed(
            keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, uint32_t(answer.at(0).toLatin1() - 'A' + 1)));
    else if (kind == 1)
        rig.feed(textEvent(student, text.constData()));
    else
        rig.feed(quizEvent(student, 7, 3, text.constData()));

    QCOMPARE(session.votes.size(), 1);
    const IVoteElement *vote = session.votes.first();
    QCOMPARE(QString::fromStdString(vote->getClickerID()), QStringLiteral("1A2B3C0D"));
    QCOMPARE(QString::fromStdString(vote->getAnswer()), answer);
    QCOMPARE(vote->isVirtualKey(), virtualKey);
    QCOMPARE(vote->isSpecialKey(), specialKey);
    QCOMPARE(vote->getVoteMode(), voteMode);
    QCOMPARE(vote->getQuizId(), quizId);
    QCOMPARE(vote->getQuizQuestionNum(), question);
    // A student's event must not reach the base management as a command as well.
    QVERIFY(rig.events.received.isEmpty());
}

// Three kinds of event from the instructor's remote, a key, a text and a choice answer, all end as
// commands and none as a vote. Code 132 reads ARROW_DOWN and raises "down", the text "--118811"
// raises "left", and choice 1 reads A and raises "startStop".
void TestInputReportsParser::instructorEventsBecomeCommands()
{
    EngineFolder folder;
    ParserRig rig;
    KeepingSession session;
    rig.parser->setVoteSessionMutators(&session);
    rig.feed(keyEvent(BALLOTIX_EVENT_INSTRUCTOR_KEY, instructor, 132));
    // Moves the clock well past the 250 ms repeat window, so timing has no part in which of these
    // events are accepted.
    rig.management.now += boost::posix_time::seconds(1);
    rig.feed(textEvent(instructor, "--118811")); // a text answer of the instructor's remote
    rig.management.now += boost::posix_time::seconds(1);
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, instructor, 1));
    QCOMPARE(rig.events.received, QStringList({"11223300:ARROW_DOWN", "11223300:--118811", "11223300:A"}));
    QCOMPARE(rig.events.names, QStringList({"down", "left", "startStop"}));
    QVERIFY(session.votes.isEmpty());

    // A new instructor remote: the old one votes like any student.
    rig.parser->setInstructorRemoteId("1A2B3C0D");
    // Code 2 from remote 11223300 is now vote B, since the ID is compared at the time of the event
    // and not fixed when the parser was built.
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, instructor, 2));
    QCOMPARE(session.votes.size(), 1);
    rig.parser->setInstructorRemoteId(std::string());
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, instructor, 2));
    QCOMPARE(session.votes.size(), 2); // an empty ID matches no remote
}

// While a capture session is set, the instructor's text, key and log-in press lead neither to a
// command nor to a captured ID. Of the student's two presses, just the log-in is captured.
void TestInputReportsParser::instructorKeysDuringCaptureAreDropped()
{
    EngineFolder folder;
    EngineTestFolder settingsFolder;
    ParserRig rig;
    CountingVoteEvents voteEvents;
    TestVoteSessionStack stack;

    struct CaptureRecorder : CountingVoteEvents
    {
        // The callback gives the code first and the remote's ID second; the text stored here turns
        // them round to read "id:code".
        void captureRemoteID(QString code, QString clickerID) override { captured << clickerID + ":" + code; }
        QStringList captured;
    } capture;
    CaptureBaseCodeModel model(&capture);
    CaptureBaseCodeSession session(1, &capture, settingsFolder.settings.get(), &stack, &model);
    rig.parser->setVoteSessionMutators(&session);
    rig.feed(textEvent(instructor, "HELLO"));
    rig.feed(keyEvent(BALLOTIX_EVENT_INSTRUCTOR_KEY, instructor, 1));
    // Code 128 is the log-in press the capture waits for, yet from the instructor's remote it must
    // not be captured either.
    rig.feed(keyEvent(BALLOTIX_EVENT_INSTRUCTOR_KEY, instructor, 128));
    // A student's answer key is no log-in: only the log-in press is taken.
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 3));
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 128));
    // Empty lists here mean the instructor's events were not passed on as commands behind the
    // capture's back.
    QVERIFY(rig.events.received.isEmpty());
    QVERIFY(rig.events.names.isEmpty());
    QCOMPARE(capture.captured, QStringList({"1A2B3C0D:LOGIN"}));
}

void TestInputReportsParser::votesWithoutSessionAreDropped()
{
    EngineFolder folder;
    // Created before the event is fed, so the line logged while it is handled is caught.
    LogCapture log;
    ParserRig rig;
    KeepingSession session;
    rig.parser->setVoteSessionMutators(&session);
    // A session was set first, so the check on its votes shows that clearing it really cuts it
    // off, not just that a fresh parser has none.
    rig.parser->setVoteSessionMutators(nullptr); // what reInit does
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 1));
    QVERIFY(session.votes.isEmpty());
    QVERIFY(log.has(QStringLiteral("Trying to add a vote to a NULL voteSessionMutators")));
    // The event is taken off the queue even though its vote is dropped; it does not wait for a
    // later session.
    QVERIFY(rig.queue.size() == 0);
}

// The free column has a meaning for the frequency check alone and is 0 elsewhere. An empty list in
// raised says the event is logged without any callback, as with packet loss and vote loss.
void TestInputReportsParser::managementEvents_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("free");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("raised");
    QTest::newRow("disconnected") << uint(BALLOTIX_EVENT_DISCONNECTED) << 0 << "Base disconnected"
                                  << QStringList{"disconnected"};
    QTest::newRow("packet loss") << uint(BALLOTIX_EVENT_PACKET_LOSS) << 0 << "Packet loss detected"
                                 << QStringList{};
    QTest::newRow("vote loss") << uint(BALLOTIX_EVENT_VOTE_LOSS) << 0 << "Vote loss detected"
                               << QStringList{};
    QTest::newRow("check free") << uint(BALLOTIX_EVENT_FREQ_CHECK) << 1 << "Frequency check result"
                                << QStringList{"free"};
    QTest::newRow("check occupied") << uint(BALLOTIX_EVENT_FREQ_CHECK) << 0 << "Frequency check result"
                                    << QStringList{"occupied"};
    // A known type that has no handling of its own must end in the same log line as a number that
    // is not in the list at all.
    QTest::newRow("bad input") << uint(BALLOTIX_EVENT_BAD_INPUT) << 0 << "Unknown event type"
                               << QStringList{};
    QTest::newRow("unlisted type") << 77u << 0 << "Unknown event type" << QStringList{};
}

void TestInputReportsParser::managementEvents()
{
    QFETCH(uint, type);
    QFETCH(int, free);
    QFETCH(QString, line);
    QFETCH(QStringList, raised);
    EngineFolder folder;
    LogCapture log;
    ParserRig rig;
    BallotixEventData e = makeEvent(type);
    // Written for every row; where the column is 0 this changes nothing, because makeEvent has
    // cleared the event already.
    e.freq_check.free = uint8_t(free);
    rig.feed(e);
    // The whole list is compared, so an extra callback fails the row just as a missing one does.
    QCOMPARE(rig.events.names, raised);
    QVERIFY(log.has(line));
}

// The times in atMs count from the start of the row, not from the key before. A repeat of the same
// key within 250 ms of the last accepted one raises no command, while a different key is accepted
// at any distance.
void TestInputReportsParser::instructorWindow_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("atMs");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("same key 100 ms apart")
        << QStringList{"A", "A"} << QList<int>{0, 100} << QStringList{"startStop"};
    QTest::newRow("other key 100 ms apart")
        << QStringList{"A", "B"} << QList<int>{0, 100} << QStringList{"startStop", "showResults"};
    // The key at 200 ms is dropped, and the one at 300 ms is accepted because it is 300 ms after
    // the first. Were the window restarted by the dropped key, only 100 ms would have passed and
    // one command would be left.
    QTest::newRow("window from the last accepted key")
        << QStringList{"A", "A", "A"} << QList<int>{0, 200, 300} << QStringList{"startStop", "startStop"};
    // The limit itself is outside the window: at 250 ms the key counts again, at 249 ms in the
    // next row it does not.
    QTest::newRow("exactly 250 ms apart")
        << QStringList{"A", "A"} << QList<int>{0, 250} << QStringList{"startStop", "startStop"};
    QTest::newRow("249 ms apart") << QStringList{"C", "C"} << QList<int>{0, 249} << QStringList{"next"};
}

void TestInputReportsParser::instructorWindow()
{
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, atMs);
    QFETCH(QStringList, commands);
    RecordingBaseEvents events;
    ClockedBaseManagement management(&events);
    // Each time is computed from this saved start, since now is overwritten in the loop and
    // offsets added to it would pile up.
    const boost::posix_time::ptime start = management.now;
    for (int i = 0; i < keys.size(); ++i) {
        management.now = start + boost::posix_time::milliseconds(atMs.at(i));
        // Calls the base management directly, without parser or queue, so the row tests the time
        // window alone.
        management.instructorRemoteCommandReceived("11223300", keys.at(i).toStdString());
    }
    QCOMPARE(events.names, commands);
    QCOMPARE(events.received.size(), keys.size()); // every key, repeats included
}

// A command can be reached from several texts: the letters, the names keyText gives for key codes,
// and texts starting with two dashes. Each row sends one text and expects exactly one callback.
void TestInputReportsParser::instructorTexts_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("command");
    QTest::newRow("C") << "C"
                       << "next";
    QTest::newRow("D") << "D"
                       << "prev";
    QTest::newRow("E") << "E"
                       << "select";
    QTest::newRow("--118811") << "--118811"
                              << "left";
    QTest::newRow("ARROW_RIGHT") << "ARROW_RIGHT"
                                 << "right";
    QTest::newRow("--228822") << "--228822"
                              << "right";
    // The blanks belong to the text: two in front of the digits and two after them. It is matched
    // as it stands, without trimming.
    QTest::newRow("--  88  ") << "--  88  "
                              << "up";
    QTest::newRow("ARROW_UP") << "ARROW_UP"
                              << "up";
    QTest::newRow("--008800") << "--008800"
                              << "down";
    QTest::newRow("ARROW_DOWN") << "ARROW_DOWN"
                                << "down";
    QTest::newRow("--338833") << "--338833"
                              << "prevBis";
    // Not the same as the letter D: PREV raises prevBis while D raises prev, and NEXT differs from
    // C in the same way.
    QTest::newRow("PREV") << "PREV"
                          << "prevBis";
    QTest::newRow("--448844") << "--448844"
                              << "nextBis";
    QTest::newRow("NEXT") << "NEXT"
                          << "nextBis";
    // Letters are compared with their case, so "a" is not taken for A, which starts or stops the
    // vote.
    QTest::newRow("lower case a") << "a"
                                  << "unrecognized";
    QTest::newRow("F") << "F"
                       << "unrecognized";
    // LOGIN and UNKNOWN are texts keyText gives for codes 128 and 0. They can therefore arrive
    // from a real remote and have to end as unrecognized.
    QTest::newRow("LOGIN") << "LOGIN"
                           << "unrecognized";
    QTest::newRow("UNKNOWN") << "UNKNOWN"
                             << "unrecognized";
}

void TestInputReportsParser::instructorTexts()
{
    QFETCH(QString, answer);
    QFETCH(QString, command);
    RecordingBaseEvents events;
    BaseManagement management(&events); // the very first key is always accepted
    management.instructorRemoteCommandReceived("11223300", answer.toStdString());
    QCOMPARE(events.names, QStringList{command});
    QCOMPARE(events.received, QStringList{"11223300:" + answer});
}

void TestInputReportsParser::queueKeepsOrderAndOwnsItsElements()
{
    // Static because a member of a local struct cannot use the function's ordinary locals. It is
    // reset below before anything is counted.
    static int destroyed = 0;
    struct Counted : RawDataElement
    {
        using RawDataElement::RawDataElement;
        ~Counted() override { ++destroyed; }
    };
    unsigned char zeros[64] = {};
    destroyed = 0;
    {
        // The inner scope ends the queue's life before the last check, so its destructor has run
        // when the count is compared.
        IRawData queue;
        for (uint32_t i = 1; i <= 3; ++i)
            queue.append(new Counted(zeros, 64, makeEvent(i)));
        // takeFront gives the element to the caller, who has to delete it. The queue must not free
        // it again, which the final count of 3 would reveal.
        IRawDataElement *first = queue.takeFront();
        QCOMPARE(first->getEventData().type, 1u);
        delete first;
        QCOMPARE(queue.size(), size_t(2));
        // Looks at the queue's own container to see the next element without taking it.
        QCOMPARE(queue.rawDataQueue.front()->getEventData().type, 2u);
    }
    QCOMPARE(destroyed, 3); // the two left were destroyed with the queue
}

void TestInputReportsParser::handledElementsComeBackAsSpares()
{
    static int destroyed = 0;
    struct Counted : RawDataElement
    {
        using RawDataElement::RawDataElement;
        ~Counted() override { ++destroyed; }
    };
    unsigned char zeros[64] = {};
    destroyed = 0;
    {
        EngineFolder folder;
        ParserRig rig;
        KeepingSession session;
        rig.parser->setVoteSessionMutators(&session);
        // Keeps the addresses to recognize the elements later. The queue owns them once they are
        // appended, so nothing is deleted through this list.
        std::vector<IRawDataElement *> made;
        for (uint32_t key = 1; key <= 3; ++key) {
            made.push_back(new Counted(zeros, 64, keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, key)));
            rig.queue.append(made.back());
        }
        rig.parser->processRawData();
        QCOMPARE(session.votes.size(), 3);
        QCOMPARE(QString::fromStdString(session.votes.at(2)->getAnswer()), QStringLiteral("C"));
        QCOMPARE(rig.queue.size(), size_t(0));
        // processRawData hands the elements back to the queue instead of deleting them, so no
        // destructor has run yet.
        QCOMPARE(destroyed, 0); // kept for the reader to refill

        IRawDataElement *spare = rig.queue.takeSpare();
        // Which of the three comes back first is left open; the check is that it is one of them
        // and not a new element.
        QVERIFY(std::find(made.begin(), made.end(), spare) != made.end());
        // Refilled, it carries the new event only.
        spare->setData(zeros, 64, keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 4));
        rig.queue.append(spare);
        rig.parser->processRawData();
        QCOMPARE(session.votes.size(), 4);
        QCOMPARE(QString::fromStdString(session.votes.at(3)->getAnswer()), QStringLiteral("D"));

        // Never more spares than the limit: the rest are deleted.
        std::vector<IRawDataElement *> many;
        // The queue holds three spares at this point, the refilled one having come back after its
        // second use. With spareLimit more there is room for all but three, hence three deletions.
        for (size_t i = 0; i < IRawData::spareLimit; ++i)
            many.push_back(new Counted(zeros, 64, makeEvent(1)));
        rig.queue.recycle(many);
        // recycle takes over every element, kept or deleted, and empties the list, so the caller
        // is left with no pointer to something freed.
        QVERIFY(many.empty());
        QCOMPARE(destroyed, 3);
    }
    // spareLimit + 3 elements were made in all: three were deleted as surplus and the remaining
    // spareLimit go with the queue.
    QCOMPARE(destroyed, int(IRawData::spareLimit) + 3); // the spares go with the queue
}

// A bridge holding back its wake-up in the parser's run is woken before
// each instructor command and base event, and at the batch's end, so the
// GUI thread learns of votes and commands in the order they came.
void TestInputReportsParser::heldVotesAreWokenBeforeBaseEvents()
{
    struct Wake : IVoteWake
    {
        void wakeHeld() override { noteInOrder("wake"); }
    } wake;
    struct HoldingSession : KeepingSession
    {
        IVoteWake *bridge = nullptr;
        void addVote(IVoteElement *vote) override
        {
            KeepingSession::addVote(vote);
            noteInOrder("vote");
            // hold returns true while a run of the parser is open: the wake-up is then put off and
            // made by the run. If this check fails it leaves addVote alone, but the test is still
            // marked as failed.
            QVERIFY(VoteRun::hold(bridge));
        }
    };
    EngineFolder folder;
    QStringList journal;
    // Set just for this test. All the recorders write into the one list, which makes the order
    // across votes, wake-ups and commands comparable.
    orderJournal = &journal;
    ParserRig rig;
    HoldingSession session;
    session.bridge = &wake;
    rig.parser->setVoteSessionMutators(&session);
    BallotixEventData free = makeEvent(BALLOTIX_EVENT_FREQ_CHECK);
    free.freq_check.free = 1;
    const std::vector<BallotixEventData> events{keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 1),
                                                keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 2),
                                                keyEvent(BALLOTIX_EVENT_INSTRUCTOR_KEY, instructor, 1),
                                                keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 3),
                                                free,
                                                keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 4)};
    for (const BallotixEventData &e : events)
        rig.queue.append(element(e));
    // One call for all six events, so that they form a single batch; fed one at a time, each vote
    // would be followed by its own wake-up.
    rig.parser->processRawData();
    orderJournal = nullptr;
    // Votes 1 and 2 share one wake-up, made just before the command. Vote 3 is woken before the
    // free-frequency event, and vote 4, with nothing after it, by the end of the batch.
    QCOMPARE(journal,
             (QStringList{"vote", "vote", "wake", "command", "vote", "wake", "free", "vote", "wake"}));
    QVERIFY(!VoteRun::hold(&wake)); // the run ended with the batch
}

// The reader's spares made before any report arrives: as many as asked,
// counting those already kept, never beyond the limit.
void TestInputReportsParser::sparesMadeAheadAreBounded()
{
    // Takes spares until the queue returns null. They belong to the caller from then on, which is
    // why each list is given back with recycle.
    auto taken = [](IRawData &queue) {
        std::vector<IRawDataElement *> out;
        while (IRawDataElement *spare = queue.takeSpare())
            out.push_back(spare);
        return out;
    };
    IRawData queue;
    queue.prefillSpares(3);
    // Asks for a total, not for more: with three kept, a request for two adds nothing, and the
    // count below stays 3 rather than 5.
    queue.prefillSpares(2); // three kept already
    std::vector<IRawDataElement *> spares = taken(queue);
    QCOMPARE(spares.size(), size_t(3));
    // A spare made ahead already has the report's length of 64, the same as the elements the other
    // tests append.
    QCOMPARE(spares.front()->getDataLength(), 64u);
    queue.recycle(spares);
    // Starts with the three given back above and asks for ten beyond the limit; the queue stops at
    // spareLimit.
    queue.prefillSpares(IRawData::spareLimit + 10);
    spares = taken(queue);
    QCOMPARE(spares.size(), IRawData::spareLimit);
    queue.recycle(spares);
}

void TestInputReportsParser::aVoteThatThrowsLeavesTheRestQueued()
{
    struct ThrowingSession : KeepingSession
    {
        void addVote(IVoteElement *vote) override
        {
            // The vote is stored before the exception, so it stays owned and is not lost although
            // the call fails.
            KeepingSession::addVote(vote);
            // True just once, at the second vote. When the rest is handled later the count goes on
            // to 3 and 4, so the second pass does not throw.
            if (votes.size() == 2)
                throw std::runtime_error("refused");
        }
    };
    EngineFolder folder;
    ParserRig rig;
    ThrowingSession session;
    rig.parser->setVoteSessionMutators(&session);
    for (uint32_t key = 1; key <= 4; ++key)
        rig.queue.append(element(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, key)));
    QVERIFY_EXCEPTION_THROWN(rig.parser->processRawData(), std::runtime_error);
    QCOMPARE(session.votes.size(), 2);
    // The vote that threw counts as handled and has left the queue; C and D are still waiting.
    QCOMPARE(rig.queue.size(), size_t(2));
    rig.parser->processRawData();
    QStringList answers;
    for (IVoteElement *vote : qAsConst(session.votes))
        answers << QString::fromStdString(vote->getAnswer());
    // Each answer appears once and in order: the second pass neither repeats B nor skips C.
    QCOMPARE(answers, (QStringList{"A", "B", "C", "D"}));
}

// A session that takes runs gets the votes of a batch together, cut at
// each instructor command, base event and stretch, in the order they came;
// the wake-ups follow the runs as they follow single votes.
void TestInputReportsParser::runTakingSessionGetsStretchesInOrder()
{
    struct Wake : IVoteWake
    {
        void wakeHeld() override { noteInOrder("wake"); }
    } wake;
    struct RunSession : KeepingSession
    {
        IVoteWake *bridge = nullptr;
        // Opts in to runs: the parser then hands votes over through addVotes instead of calling
        // addVote for each.
        bool takesVoteRuns() const override { return true; }
        // Takes ownership of every vote in the run. The array itself is just read during the call.
        void addVotes(IVoteElement *const *run, size_t count) override
        {
            QString answers;
            for (size_t i = 0; i < count; ++i) {
                KeepingSession::addVote(run[i]);
                answers += QString::fromStdString(run[i]->getAnswer());
            }
            // Short runs are written with their letters to show what they contain, runs of more
            // than eight votes with their length, which keeps the journal readable.
            noteInOrder(answers.size() > 8 ? QStringLiteral("run of %1").arg(count) : "run " + answers);
            QVERIFY(VoteRun::hold(bridge));
        }
    };
    EngineFolder folder;
    QStringList journal;
    orderJournal = &journal;
    ParserRig rig;
    RunSession session;
    session.bridge = &wake;
    rig.parser->setVoteSessionMutators(&session);
    BallotixEventData free = makeEvent(BALLOTIX_EVENT_FREQ_CHECK);
    free.freq_check.free = 1;
    std::vector<BallotixEventData> events{keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 1),
                                          keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 2),
                                          keyEvent(BALLOTIX_EVENT_INSTRUCTOR_KEY, instructor, 1),
                                          keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 3),
                                          free,
                                          keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 4)};
    // Then more votes than a stretch: cut where the stretch ends.
    const size_t stretch = InputReportsParser::wakeStretch;
    // Fills the batch up to stretch + 10 events, with codes 1 to 5 in turn, so that it must be cut
    // once inside an unbroken series of votes.
    for (size_t i = events.size(); i < stretch + 10; ++i)
        events.push_back(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 1 + uint32_t(i % 5)));
    for (const BallotixEventData &e : events)
        rig.queue.append(element(e));
    rig.parser->processRawData();
    orderJournal = nullptr;
    // A stretch counts events, not votes. The votes after the free-frequency event start at index
    // 5, so stretch - 5 of them fit before the first cut, and the last ten events form a run of
    // their own.
    QCOMPARE(journal,
             (QStringList{"run AB", "wake", "command", "run C", "wake", "free",
                          QStringLiteral("run of %1").arg(stretch - 5), "wake", "run of 10", "wake"}));
    // Two of the stretch + 10 events, the instructor's key and the frequency check, are no votes.
    QCOMPARE(session.votes.size(), int(stretch + 10 - 2));
    QString order;
    for (IVoteElement *vote : qAsConst(session.votes))
        order += QString::fromStdString(vote->getAnswer());
    QString expected = "ABCD";
    // Starts at 6 because index 5 is the D already in the text. Index 6 was sent with code 1 + 6 %
    // 5 = 2, which is B, and 'A' + 6 % 5 gives the same letter.
    for (size_t i = 6; i < stretch + 10; ++i)
        expected += QChar('A' + int(i % 5));
    QCOMPARE(order, expected);
    QVERIFY(!VoteRun::hold(&wake));
    // The session's use lock is let go with the batch: a new session can be
    // set at once.
    KeepingSession next;
    rig.parser->setVoteSessionMutators(&next);
    rig.feed(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 2));
    QCOMPARE(next.votes.size(), 1);
    // next is destroyed before the rig, so the parser is made to let go of it first.
    rig.parser->setVoteSessionMutators(nullptr);
}

void TestInputReportsParser::listenWaitHandlesWhatWasQueuedBeforeIt()
{
    EngineFolder folder;
    ParserRig rig;
    KeepingSession session;
    rig.parser->setVoteSessionMutators(&session);
    // Queued and notified before anyone waits: the notification is lost, the
    // element is not.
    rig.queue.append(element(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 1)));
    rig.dataEvents.notifyNewData();
    // listenWait blocks its caller, so it runs on a thread of its own while the test goes on
    // queueing.
    boost::thread thread([&] { rig.parser->listenWait(); });
    QVERIFY(waitFor([&] { return rig.queue.size() == 0; }));
    // And one queued while it waits.
    rig.queue.append(element(keyEvent(BALLOTIX_EVENT_CHOICE_ANSWER, student, 2)));
    rig.dataEvents.notifyNewData();
    QVERIFY(waitFor([&] { return rig.queue.size() == 0; }));
    // The wait is ended by a thread interruption. The votes are read after the join, so the
    // listener cannot be adding one at the same time.
    thread.interrupt();
    thread.join();
    QCOMPARE(session.votes.size(), 2);
    QCOMPARE(QString::fromStdString(session.votes.at(1)->getAnswer()), QStringLiteral("B"));
}

void TestInputReportsParser::baseOpenWaitsAndWakes()
{
    RecordingBaseEvents events;
    BaseManagement management(&events);
    // Atomic because the waiting thread sets it while the test thread polls it.
    std::atomic<bool> returned{false};
    boost::thread reader([&] {
        management.blockUntilBaseConnected();
        returned = true;
    });
    management.resetBaseOpen(); // wakes nobody
    // This wait is expected to run out, so it is given a short limit instead of the default;
    // returning within it would mean the reset had let the thread through.
    QVERIFY(!waitFor([&] { return returned.load(); }, 100));
    management.baseIsOpen();
    QVERIFY(waitFor([&] { return returned.load(); }));
    reader.join();
    QVERIFY(management.isBaseOpen());
    // Would hang the test if the open state were used up by the first waiter instead of lasting
    // until the base is disconnected.
    management.blockUntilBaseConnected(); // open: returns at once

    management.baseDisconnected();
    management.baseDisconnected(); // raised on every call
    // The reset left no entry, the opening one, and the two disconnections one each, though the
    // base was already closed at the second.
    QCOMPARE(events.names, QStringList({"open", "disconnected", "disconnected"}));
    QVERIFY(!management.isBaseOpen());
}

QTEST_MAIN(TestInputReportsParser)
#include "tst_inputreportsparser.moc"
