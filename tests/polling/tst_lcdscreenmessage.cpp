// The base LCD texts: what one tick sends for each kind of question, through
// the Controller and the base-station vote source to the voting API.
#include "engine/qt/ballotixhid.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/reports/iballotixapi.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "engine/votetestsupport.h"
#include "polling/controller/controller.h"
#include "polling/lcd/lcdscreenmessage.h"
#include "polling/votetimer/votetimer.h"

#include <QtTest>

#include <memory>

namespace {

// The voting API as far as the LCD lines go: records the lines it is given.
class LineRecordingAPI : public IBallotixAPI
{
public:
    // The calls that the LCD lines do not need do nothing, and those with a result report success,
    // or 0 for the firmware version.
    void reInit() override {}
    void run() override {}
    void stop() override {}
    bool startVotes(IVoteSessionMutators *, const int &) override { return true; }
    bool sendScreenshot(IVoteSessionMutators *, const int &) override { return true; }
    bool stopVotes(IVoteSessionMutators *, const int &) override { return true; }
    bool startCaptureBaseCode(IVoteSessionMutators *, const int &) override { return true; }
    bool stopCaptureBaseCode() override { return true; }
    bool printToScreenDevice(const std::string &text, const int &line) override
    {
        // Each entry is the line number, a colon and the text, such as "1:01:05 NUM      4", so
        // tests skip two characters to reach the text itself. The text is put in last, so a
        // percent sign in it is not taken for a placeholder.
        lines << QStringLiteral("%1:%2").arg(line).arg(QString::fromStdString(text));
        return true;
    }
    bool setInstructorRemoteId(std::string) override { return true; }
    bool setWelcomeMessage(std::string) override { return true; }
    bool changeFrequencies(unsigned char, unsigned char, std::string) override { return true; }
    void soundFrequencies(unsigned int, unsigned char, unsigned char) override {}
    void startLogin(std::string) override {}
    void stopRFActivity() override {}
    unsigned int getBaseFirmwareVersion() override { return 0; }

    // The lines of the ticks so far, and forgets them.
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

// Lets a test say which session is current. The pointer is not owned here, and null means that
// there is no session.
class CurrentSessionStack : public TestVoteSessionStack
{
public:
    bool hasCurrentSession() override { return current != nullptr; }
    IVoteSession *getCurrentVoteSession() override { return current; }
    IVoteSession *current = nullptr;
};

// Joins everything from a tick to the recorded line: the LCD object goes through the controller
// and the source to the API. The members' order matters. The folder comes first because the later
// ones take its settings, and the session comes last so that it is destroyed before the events,
// settings and stack it was given.
struct LcdRig
{
    LcdRig()
        : controller(folder.settings.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          lcd(folder.settings.get(), &controller, &stack, &timer)
    {
        controller.addBaseInterface(&source);
    }

    VoteSession *startSession(IVoteConstants::VoteMode mode)
    {
        // Assigning a new session frees the one before it, to which the stack may still point, so
        // the stack's pointer has to be set again before the next tick.
        session =
            std::make_unique<VoteSession>(1, mode, false, false, 1, &events, folder.settings.get(), &stack);
        session->setVoteStatus(IVoteSessionMutators::Running);
        stack.current = session.get();
        return session.get();
    }
    // Each vote from a remote of its own.
    void vote(const QString &answer, int times = 1)
    {
        // The counter is padded to eight digits, so the first vote comes from "00000001". It runs
        // on across calls, so no two votes of a rig share a remote.
        for (int i = 0; i < times; ++i)
            session->addVote(makeVote(QStringLiteral("%1").arg(++remotes, 8, 10, QLatin1Char('0')), answer,
                                      session->getVoteMode(), session->getVoteMode() == IVoteConstants::MC));
    }
    int remotes = 0;
    // Does one tick by hand and returns just the lines that it sent, an empty list if there were
    // none.
    QStringList tick()
    {
        lcd.callback();
        return api.take();
    }

    EngineTestFolder folder;
    CountingVoteEvents events;
    CurrentSessionStack stack;
    LineRecordingAPI api;
    BaseManagementEventsQt bridge;
    BallotixHID source{&api, &bridge, &bridge, nullptr};
    // 65 seconds are what the expected texts show as 01:05. The rig does not start this timer, so
    // the time stays the same on every tick.
    VoteTimer timer{65, 20};
    Controller controller;
    LCDScreenMessage lcd;
    std::unique_ptr<VoteSession> session;
};

} // namespace

class TestLCDScreenMessage : public QObject
{
    Q_OBJECT

private slots:
    void multipleChoiceCells_data();
    void multipleChoiceCells();
    void multipleChoiceTurnsBetweenNumbersAndPercents();
    void theTickAfterStoppingAndTheOneAfterThat();
    void numericRotatesThroughTheTopAnswers();
    void answerLines_data();
    void answerLines();
    void nothingWithoutACurrentSession();
    void startTicksEverySecond();
};

void TestLCDScreenMessage::multipleChoiceCells_data()
{
    QTest::addColumn<unsigned>("mcMode");
    QTest::addColumn<QList<int>>("votes"); // per answer A to E
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("numbers") << 0u << QList<int>{3, 0, 1, 0, 0} << "01:05 NUM      4"
                             << "  3  0  1  0  0";
    QTest::newRow("numbers past 99") << 0u << QList<int>{150, 2, 0, 0, 0} << "01:05 NUM    152"
                                     << "+99  2  0  0  0";
    // One vote of three is 33.3 percent and shows as 33. The cells are rounded one by one, so they
    // may add up to 99.
    QTest::newRow("percents") << 1u << QList<int>{1, 1, 1, 0, 0} << "01:05 PCT      3"
                              << " 33 33 33  0  0";
    // 1 of 8 is 12.5 and 7 of 8 is 87.5; both halves go up, to 13 and 88, so the sum here is 101.
    QTest::newRow("percents, half away from zero") << 1u << QList<int>{1, 7, 0, 0, 0} << "01:05 PCT      8"
                                                   << " 13 88  0  0  0";
    // 100 makes its cell four wide, which brings the line to 16 characters. Only one answer can
    // have 100 percent, so the line gets no longer than that.
    QTest::newRow("percents, all on one") << 1u << QList<int>{0, 0, 5, 0, 0} << "01:05 PCT      5"
                                          << "  0  0 100  0  0";
    // Without votes there is no total to divide by, and each cell has to be 0.
    QTest::newRow("percents, no votes") << 1u << QList<int>{0, 0, 0, 0, 0} << "01:05 PCT      0"
                                        << "  0  0  0  0  0";
}

void TestLCDScreenMessage::multipleChoiceCells()
{
    QFETCH(unsigned, mcMode);
    QFETCH(QList<int>, votes);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    LcdRig rig;
    rig.folder.settings->setBaseMcMode(mcMode);
    rig.startSession(IVoteConstants::MC);
    // The position in the list gives the letter, 0 for A and 4 for E; a count of 0 casts no vote.
    for (int i = 0; i < votes.size(); ++i)
        rig.vote(QString(QLatin1Char('A' + i)), votes.at(i));
    QCOMPARE(rig.tick(), QStringList({"1:" + line1, "2:" + line2}));
    // Guards the table itself: an expected first line must fill the width of 16 exactly.
    QCOMPARE(line1.size(), 16);
}

void TestLCDScreenMessage::multipleChoiceTurnsBetweenNumbersAndPercents()
{
    LcdRig rig;
    rig.folder.settings->setBaseMcMode(2);
    rig.folder.settings->setBaseMultiplePeriod(5);
    rig.startSession(IVoteConstants::MC);
    rig.vote(QStringLiteral("A"));
    QString kinds;
    // Skips the two characters of the line number and the six of "01:05 " to read the kind. With a
    // period of 5, ticks 1 to 5 show numbers, 6 to 10 percents, and tick 11 starts over.
    for (int t = 1; t <= 11; ++t)
        kinds += rig.tick().first().mid(2 + 6, 3) == QLatin1String("NUM") ? 'N' : 'P';
    QCOMPARE(kinds, QStringLiteral("NNNNNPPPPPN"));
}

void TestLCDScreenMessage::theTickAfterStoppingAndTheOneAfterThat()
{
    LcdRig rig;
    rig.folder.settings->setBaseMcMode(0);
    VoteSession *session = rig.startSession(IVoteConstants::MC);
    rig.vote(QStringLiteral("B"), 2);
    QCOMPARE(rig.tick().size(), 2);
    session->setVoteStatus(IVoteSessionMutators::Finished);
    // The first tick after the stop sends the final counts once more, with dashes for the time.
    // From then on the ticks send nothing, so the result stays on the display.
    QCOMPARE(rig.tick(), QStringList({"1:--:-- NUM      2", "2:  0  2  0  0  0"}));
    QCOMPARE(rig.tick(), QStringList());
    QCOMPARE(rig.tick(), QStringList());
}

void TestLCDScreenMessage::numericRotatesThroughTheTopAnswers()
{
    LcdRig rig;
    rig.folder.settings->setBaseDisplayTop(BallotixSettings::BaseNum1, 3);
    rig.folder.settings->setBaseDisplayPeriod(BallotixSettings::BaseNum2, 2);
    rig.folder.settings->setBaseNumMode(0);
    rig.folder.settings->setResultsNum(true); // each answer its own line, no bins
    rig.startSession(IVoteConstants::NU);
    // Five distinct answers: 7 five times, 8 four times ... 11 once.
    for (int i = 0; i < 5; ++i)
        rig.vote(QString::number(7 + i), 5 - i);

    QStringList line2s;
    for (int t = 0; t < 8; ++t) {
        const QStringList lines = rig.tick();
        QVERIFY(lines.first().startsWith(QLatin1String("1:01:05")));
        QCOMPARE(lines.size(), t % 2 == 0 ? 2 : 1); // line 2 every second tick
        if (lines.size() == 2)
            line2s << lines.at(1).mid(2);
    }
    // Eight ticks give four second lines. The fourth is back at 7, since 10 and 11 lie outside the
    // top 3.
    QCOMPARE(line2s,
             QStringList({"7              5", "8              4", "9              3", "7              5"}));
}

// An answer starts at the left edge and its count or percentage ends at the right, 16 characters
// in all. The 20 letters are cut to 14 to leave a blank and the count, and two votes of three are
// 66.7 percent, shown as 67. A self-paced session with no results window to ask gets the label
// without a value.
void TestLCDScreenMessage::answerLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<QStringList>("answers"); // one vote each
    QTest::addColumn<QString>("line2");
    QTest::newRow("numeric, no votes") << int(IVoteConstants::NU) << false << QStringList{} << "No votes";
    QTest::newRow("numeric percent") << int(IVoteConstants::NU) << true << QStringList{"3.14", "2"}
                                     << "3.14         50%";
    QTest::newRow("short answer cut to its field")
        << int(IVoteConstants::AN) << false << QStringList{"ABCDEFGHIJKLMNOPQRST"} << "ABCDEFGHIJKLMN 1";
    QTest::newRow("short answer percent")
        << int(IVoteConstants::AN) << true << QStringList{"YES", "YES", "NO"} << "YES          67%";
    QTest::newRow("self-paced without results window")
        << int(IVoteConstants::AN_QUIZ) << false << QStringList{"A"} << "Avg Compl: ";
}

void TestLCDScreenMessage::answerLines()
{
    QFETCH(int, mode);
    QFETCH(bool, percent);
    QFETCH(QStringList, answers);
    QFETCH(QString, line2);
    LcdRig rig;
    // Both modes are set from the one column, so a row need not say whether its numeric or its
    // short-answer setting counts.
    rig.folder.settings->setBaseNumMode(percent ? 1 : 0);
    rig.folder.settings->setBaseAlphaMode(percent ? 1 : 0);
    rig.folder.settings->setResultsNum(true);
    rig.startSession(IVoteConstants::VoteMode(mode));
    for (int i = 0; i < answers.size(); ++i)
        rig.vote(answers.at(i));
    const QStringList lines = rig.tick();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1), "2:" + line2);
    // Two characters for the line number in front, then the full width of the display.
    QCOMPARE(lines.at(0).size(), 2 + 16);
    if (mode != IVoteConstants::AN_QUIZ) // self-paced votes count per question
        QVERIFY(lines.at(0).endsWith(QString::number(answers.size())));
}

// Without a session the tick sends nothing at all, not even blank lines.
void TestLCDScreenMessage::nothingWithoutACurrentSession()
{
    LcdRig rig;
    QCOMPARE(rig.tick(), QStringList());
}

void TestLCDScreenMessage::startTicksEverySecond()
{
    LcdRig rig;
    rig.startSession(IVoteConstants::MC);
    rig.lcd.start();
    QVERIFY(rig.lcd.isActive());
    // One tick of a multiple-choice session sends two lines, so the first tick of the real timer
    // is enough. The limit of 3 seconds leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(rig.api.lines.size() >= 2, 3000);
    rig.lcd.stop();
    QVERIFY(!rig.lcd.isActive());
}

QTEST_MAIN(TestLCDScreenMessage)
#include "tst_lcdscreenmessage.moc"
