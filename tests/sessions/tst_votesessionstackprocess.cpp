/*
 * Exercises the storing side of a voting meeting: polls run through a session stack, and the
 * process's tables of questions, remote records, answer counts and distributions are compared with
 * what the votes imply. Most tests call poll, which opens a session, casts votes, finishes it and
 * calls storeData; they then read the tables under the returned session id. A recording exporter
 * stands in for file output, so writes can be counted. Two cases go other ways: a self-paced quiz
 * fills the tables by its own question numbers, and updateStack turns hand-made tables back into
 * sessions.
 */
#include "engine/vote/totalanswers.h"
#include "sessions/meetingfixture.h"

#include <QtTest>

using Votes = QList<QPair<QString, QString>>; // (remote, answer), oldest first
// Lets the Votes columns of recordsCountAsTheTally_data travel through QTest's test table, which
// holds its values by meta-type.
Q_DECLARE_METATYPE(Votes)

namespace {

// Joins the fixture's stack to a real process and a recording exporter. The base class is
// constructed first, so stack exists by the time its raw pointer is handed to process.
struct Meeting : MeetingFixture
{
    Meeting() : process(stack.get()) { process.setExporter(&exporter); }

    // Polls one question through the stack as the Controller does and
    // stores it as the stopped state does.
    unsigned poll(IVoteConstants::VoteMode mode, const Votes &votes, bool anonymous = false,
                  unsigned demographic = 0, bool store = true)
    {
        // A single argument carries both facts about demographics: 0 means an ordinary question,
        // and a nonzero value sets the flag and is passed on as the number.
        const unsigned id = stack->newVoteSession(mode, anonymous, demographic != 0, demographic);
        IVoteSession *session = stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);
        for (const auto &v : votes)
            vote(session, v.first, v.second, mode);
        session->setVoteStatus(IVoteSessionMutators::Stopping);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        // With store false the session stays in the stack but gets no stored question, which is
        // how marksFollowTheSession makes session ids and stored questions diverge.
        if (store)
            process.storeData(QString());
        // For ordinary polls this id is also the key of the question in the process's tables.
        return id;
    }

    // Must stay declared before process, which keeps its address: members are destroyed in reverse
    // order, so the exporter outlives the process that points to it.
    RecordingExporter exporter;
    VoteSessionStackProcess process;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own Meeting, so no stack or table carries over from one test or
// row to the next.
class TestVoteSessionStackProcess : public QObject
{
    Q_OBJECT
private slots:
    // A stack without any session must give an empty result and no export, rather than an empty
    // question.
    void nothingToStore()
    {
        Meeting m;
        QCOMPARE(m.process.storeData(QString()), QString());
        QVERIFY(m.exporter.calls.isEmpty());
        QCOMPARE(m.process.questionCount, 0u);
    }

    // A meeting of multiple choice, numeric, anonymous and demographic
    // questions; every stored question rewrites the file once.
    void meeting()
    {
        Meeting m;
        // Has to be set before the short-answer poll, since the limit decides how that question's
        // answers are counted. The multiple choice questions ignore it: question 1 is still stored
        // with precision 16.
        m.settings->setAlphaSig(3);
        m.poll(IVoteConstants::MC,
               {{"11111111", "B"}, {"22222222", "D"}, {"11111111", "C"}, {"11111111", "A"}});
        m.poll(IVoteConstants::AN, {{"22222222", "HELLO"}, {"33333333", "HEY"}});
        // Anonymous votes still count towards each remote's participation: 11111111 votes in
        // questions 1 and 3 and so ends at 2 in remoteAnswerCounts, its three votes in question 1
        // counting once.
        m.poll(IVoteConstants::MC, {{"11111111", "E"}, {"33333333", "E"}}, true);
        m.poll(IVoteConstants::MC, {{"22222222", "B"}}, false, 2);
        m.settings->setNumSig(3);
        m.poll(IVoteConstants::NU, {{"33333333", "2"}, {"33333333", "3.14159"}});

        QCOMPARE(m.exporter.calls.size(), 5);
        QCOMPARE(m.exporter.calls.first().ext, xml);
        QVERIFY(!m.exporter.calls.first().toolbarExit);
        QVERIFY(m.exporter.calls.first().fileName.isEmpty());
        QCOMPARE(m.process.questionCount, 5u);
        QCOMPARE(m.process.questionOrder, (QList<unsigned>{1, 2, 3, 4, 5}));
        QCOMPARE(m.process.currentQuestion, 5u);

        // Multiple choice: B, then C, then A.
        const RemoteAnswerRecord r = m.process.remoteAnswers.value(1).value("11111111");
        QCOMPARE(r.finalAnswer, QString("A"));
        QCOMPARE(r.firstResponse, QString("B"));
        QCOMPARE(r.countedAnswer, QString("A"));
        QCOMPARE(r.attempts, 3u);
        // The times come from a running clock, so just their sign and order can be checked, not
        // exact values.
        QVERIFY(r.firstResponseTime >= 0 && r.finalAnswerTime >= r.firstResponseTime);
        // Replaced answers leave no trace here: B and C from 11111111 are gone, and its final A
        // stands beside the D of 22222222.
        QCOMPARE(m.process.answerCounts.value(1), (QMap<QString, unsigned>{{"A", 1}, {"D", 1}}));
        QCOMPARE(m.process.answerDistributions.value(1), (QMap<QString, unsigned>{{"A", 1}, {"D", 1}}));
        const QuestionRecord q1 = m.process.questions.value(1);
        QCOMPARE(q1.type, QString("MC"));
        QCOMPARE(q1.questionNumber, 1u);
        QCOMPARE(q1.precision, 16u);
        QVERIFY(!q1.anonymous && !q1.demographics);
        QCOMPARE(q1.startTime, m.stack->voteSessions.value(1)->getStartTimeString());
        QCOMPARE(q1.stopTime, m.stack->voteSessions.value(1)->getStopTimeString());
        QVERIFY(!q1.startTime.isEmpty());

        // Short answer cut to three characters: the final answer "HELLO"
        // counts beside the counted "HEL"; the distribution has "HEL" only.
        const RemoteAnswerRecord cut = m.process.remoteAnswers.value(2).value("22222222");
        QCOMPARE(cut.finalAnswer, QString("HELLO"));
        QCOMPARE(cut.countedAnswer, QString("HEL"));
        // HEY already fits in three characters, so its final and counted texts are the same and it
        // adds one entry, while HELLO adds two.
        QCOMPARE(m.process.answerCounts.value(2),
                 (QMap<QString, unsigned>{{"HEL", 1}, {"HELLO", 1}, {"HEY", 1}}));
        QCOMPARE(m.process.answerDistributions.value(2), (QMap<QString, unsigned>{{"HEL", 1}, {"HEY", 1}}));
        QCOMPARE(m.process.questions.value(2).type, QString("AN"));
        QCOMPARE(m.process.questions.value(2).precision, 3u);
        // A remote of earlier questions that did not vote here has no record.
        QVERIFY(!m.process.remoteAnswers.value(2).contains("11111111"));

        QVERIFY(m.process.questions.value(3).anonymous);
        QCOMPARE(m.process.answerCounts.value(3), (QMap<QString, unsigned>{{"E", 2}}));
        const QuestionRecord demographic = m.process.questions.value(4);
        QVERIFY(demographic.demographics);
        // This is the demographic number given to poll, not a place in the meeting's numbering;
        // question 2 can carry the same number.
        QCOMPARE(demographic.questionNumber, 2u);

        // Numeric: the counted answer is the tally's, at three figures.
        const RemoteAnswerRecord numeric = m.process.remoteAnswers.value(5).value("33333333");
        QCOMPARE(numeric.finalAnswer, QString("3.14159"));
        QCOMPARE(numeric.firstResponse, QString("2"));
        QCOMPARE(numeric.attempts, 2u);
        // Taken from the session's tally instead of being spelled out, so the test demands
        // agreement with the tally without fixing how the rounded number is written.
        const QString counted =
            m.stack->voteSessions.value(5)->getTotalAnswers()->getAnswerOfRemote("33333333");
        QCOMPARE(numeric.countedAnswer, counted);
        // Guards the next check: if both texts were equal, the two keys of its expected map would
        // collapse into one and the case of differing texts would go untested.
        QVERIFY(counted != numeric.finalAnswer);
        QCOMPARE(m.process.answerCounts.value(5), (QMap<QString, unsigned>{{counted, 1}, {"3.14159", 1}}));
        QCOMPARE(m.process.answerDistributions.value(5), (QMap<QString, unsigned>{{counted, 1}}));
        QCOMPARE(m.process.questions.value(5).type, QString("NU"));
        QCOMPARE(m.process.questions.value(5).precision, 3u);
        // Fifth in the tables but number 4: the ordinary questions run 1, 2, 3, 4, and the
        // demographic question between them does not advance the numbering.
        QCOMPARE(m.process.questions.value(5).questionNumber, 4u);

        // The meeting's tallies in the stack: remotes per question voted.
        QCOMPARE(m.stack->remoteAnswerCounts,
                 (QMap<QString, unsigned>{{"11111111", 2}, {"22222222", 3}, {"33333333", 3}}));
        QCOMPARE(m.stack->answerTotals.value("E"), 2u);
        QCOMPARE(m.stack->responseTotals.value("E"), 0u); // anonymous, reset by the next question
        // Keyed by the text as sent, not by the counted HEL.
        QCOMPARE(m.stack->responseTotals.value("HELLO"), 1u);
    }

    // The stored precision of a numeric question depends on how results are shown when it is
    // polled: 16 with numeric results switched off, the configured number of figures with them on.
    // Both settings are therefore made before their poll.
    void numericShownAsHistogramStoresPrecision16()
    {
        Meeting m;
        m.settings->setResultsNum(false);
        m.poll(IVoteConstants::NU, {{"11111111", "4.5"}});
        QCOMPARE(m.process.questions.value(1).type, QString("NU"));
        QCOMPARE(m.process.questions.value(1).precision, 16u);
        m.settings->setResultsNum(true);
        m.settings->setNumSig(4);
        m.poll(IVoteConstants::NU, {{"11111111", "4.5"}});
        QCOMPARE(m.process.questions.value(2).precision, 4u);
    }

    // Answers are kept as one string parted by "|". An empty add or remove column means that step
    // is skipped for the row.
    void correctAnswers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("expected");
        QTest::newRow("into empty") << ""
                                    << "B"
                                    << ""
                                    << "B";
        // A new answer goes to the end and is not sorted in, hence A|C|B.
        QTest::newRow("appended") << "A|C"
                                  << "B"
                                  << ""
                                  << "A|C|B";
        QTest::newRow("already there") << "A|B"
                                       << "B"
                                       << ""
                                       << "A|B";
        QTest::newRow("case matters") << "a"
                                      << "A"
                                      << ""
                                      << "a|A";
        QTest::newRow("removed") << "A|B|C"
                                 << ""
                                 << "B"
                                 << "A|C";
        QTest::newRow("remove absent") << "A"
                                       << ""
                                       << "D"
                                       << "A";
        // Splitting gives empty, A, empty, B, empty; removing A rewrites the list from the parts
        // that are not empty, which leaves B.
        QTest::newRow("empty parts dropped") << "|A||B|"
                                             << ""
                                             << "A"
                                             << "B";
    }
    void correctAnswers()
    {
        QFETCH(QString, stored);
        QFETCH(QString, add);
        QFETCH(QString, remove);
        QFETCH(QString, expected);
        Meeting m;
        // No votes are needed; the poll is there to create the record of question 1, whose answers
        // are then overwritten directly.
        m.poll(IVoteConstants::MC, {});
        m.process.questions[1].correctAnswers = stored;
        if (!add.isEmpty())
            m.process.addCorrectAnswer(1, add);
        if (!remove.isEmpty())
            m.process.removeCorrectAnswer(1, remove);
        QCOMPARE(m.process.questions.value(1).correctAnswers, expected);
        m.process.addCorrectAnswer(9, "A"); // no such question: nothing
        // Uses contains because operator[] on a non-const QMap would itself insert the missing
        // key.
        QVERIFY(!m.process.questions.contains(9));
    }

    // Marks made on a session reach its own stored question, also when an
    // earlier session of the meeting was never stored.
    void marksFollowTheSession_data()
    {
        QTest::addColumn<bool>("firstStored");
        QTest::newRow("every session stored") << true;
        QTest::newRow("a session never stored") << false;
    }
    void marksFollowTheSession()
    {
        QFETCH(bool, firstStored);
        Meeting m;
        // When this session is not stored, session 2 is the first stored question, so finding a
        // question by its position instead of its session id would mark the wrong one.
        m.poll(IVoteConstants::MC, {{"11111111", "A"}}, false, 0, firstStored);
        m.poll(IVoteConstants::MC, {{"11111111", "B"}});
        m.poll(IVoteConstants::AN, {{"11111111", "WORD"}});
        // The mark is made on the session alone; the process has to pick it up without another
        // storeData.
        m.stack->voteSessions.value(2)->setCorrectAnswer("B");
        QCOMPARE(m.process.questions.value(2).correctAnswers, QString("B"));
        QCOMPARE(m.process.questions.value(3).correctAnswers, QString());
        QCOMPARE(m.process.questions.contains(1), firstStored);
        m.stack->voteSessions.value(2)->unsetCorrectAnswer("B");
        QCOMPARE(m.process.questions.value(2).correctAnswers, QString());

        // Precision first, then session id: session 3 goes to two characters. Its stored answers
        // are counted anew, so WORD now counts as WO while the final answer stays WORD, and
        // question 2 keeps 16.
        m.stack->changePrecision(2, 3);
        QCOMPARE(m.process.questions.value(3).precision, 2u);
        QCOMPARE(m.process.questions.value(2).precision, 16u);
        QCOMPARE(m.process.remoteAnswers.value(3).value("11111111").countedAnswer, QString("WO"));
        QCOMPARE(m.process.answerDistributions.value(3), (QMap<QString, unsigned>{{"WO", 1}}));
        QCOMPARE(m.process.answerCounts.value(3), (QMap<QString, unsigned>{{"WO", 1}, {"WORD", 1}}));
    }

    void storingTwiceCountsOnce()
    {
        Meeting m;
        m.poll(IVoteConstants::MC, {{"11111111", "A"}});
        // Storing the same session again writes the file again, but must replace the question's
        // figures rather than add to them, in the process and in the stack's running totals.
        m.process.storeData(QString());
        QCOMPARE(m.exporter.calls.size(), 2);
        QCOMPARE(m.process.questionCount, 1u);
        QCOMPARE(m.stack->remoteAnswerCounts.value("11111111"), 1u);
        QCOMPARE(m.stack->answerTotals.value("A"), 1u);
    }

    // Every record's counted answer is the tally's, and the counts follow,
    // however the voters of a question stand to the meeting's remotes: all
    // new, a few new between known ones, known ones silent, other forms of
    // ID, counted texts unlike the final ones.
    void recordsCountAsTheTally_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Votes>("earlier");
        QTest::addColumn<Votes>("votes");
        // Thirty remotes with even offsets 0 to 58. For example r = 10 gives ID 1A00000A and, as
        // 10 % 5 is 0, answer A.
        Votes many;
        for (int r = 0; r < 60; r += 2)
            many.append({QString::number(0x1A000000 + r, 16).toUpper(), QString(QChar('A' + r % 5))});
        // Offsets in steps of three: the even ones, such as 6, also occur in many, while the odd
        // ones, such as 3, are new and sort between known IDs. The other twenty remotes of many
        // stay silent.
        Votes fewNew;
        for (int r = 0; r < 60; r += 3)
            fewNew.append({QString::number(0x1A000000 + r, 16).toUpper(), QString(QChar('A' + r % 4))});
        fewNew << qMakePair(QStringLiteral("1A000007"), QStringLiteral("E"));
        fewNew << qMakePair(QStringLiteral("1A000001"), QStringLiteral("B"));
        fewNew << qMakePair(QStringLiteral("1A000031"), QStringLiteral("C"));
        fewNew << qMakePair(QStringLiteral("1a00000b"), QStringLiteral("D")); // not in the engine's form
        fewNew << qMakePair(QStringLiteral("1A000000"), QStringLiteral("D")); // votes again
        // The values are 3.14159, 4.14159 and 5.14159, six figures each, so counting at three
        // figures makes the counted text differ from the final one.
        Votes numbers;
        for (int r = 0; r < 60; r += 2)
            numbers.append({QString::number(0x1A000000 + r, 16).toUpper(), QString::number(3.14159 + r % 3)});
        numbers << qMakePair(QStringLiteral("1A000009"), QStringLiteral("2.71828"));
        const Votes none;
        QTest::newRow("all new") << int(IVoteConstants::MC) << none << many;
        QTest::newRow("a few new between known ones") << int(IVoteConstants::MC) << many << fewNew;
        QTest::newRow("numbers counted at three figures") << int(IVoteConstants::NU) << many << numbers;
        QTest::newRow("short answers cut")
            << int(IVoteConstants::AN) << fewNew
            << Votes{
                   {"1A000000", "HELLO"}, {"1A000003", "HELP"}, {"1A00003C", "HELLO"}, {"1a00000b", "WORLD"}};
    }
    void recordsCountAsTheTally()
    {
        QFETCH(int, mode);
        QFETCH(Votes, earlier);
        QFETCH(Votes, votes);
        Meeting m;
        m.settings->setAlphaSig(3);
        m.settings->setNumSig(3);
        // Polled as multiple choice whatever the row's mode, since its purpose is to make these
        // remotes known to the meeting before the question under test.
        if (!earlier.isEmpty())
            m.poll(IVoteConstants::MC, earlier);
        const unsigned id = m.poll(IVoteConstants::VoteMode(mode), votes);
        TotalAnswers *tally = m.stack->voteSessions.value(id)->getTotalAnswers();
        const QMap<QString, RemoteAnswerRecord> records = m.process.remoteAnswers.value(id);
        // A later vote overwrites an earlier one, so 1A000000 in fewNew ends with D, not A. QMap
        // also sorts the IDs, which lets the key lists be compared whatever the voting order.
        QMap<QString, QString> finals;
        for (const auto &v : votes)
            finals[v.first] = v.second;
        QCOMPARE(records.keys(), finals.keys());
        QMap<QString, unsigned> counts;
        bool someDiffer = false;
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            QCOMPARE(it->finalAnswer, finals.value(it.key()));
            QCOMPARE(it->countedAnswer, tally->getAnswerOfRemote(it.key()));
            // Rebuilds the expected counts: one for the counted text, and one more for the final
            // text where it differs. In the short answer row this gives HEL 3, HELLO 2, HELP 1,
            // WOR 1 and WORLD 1.
            ++counts[it->countedAnswer];
            if (it->countedAnswer != it->finalAnswer) {
                ++counts[it->finalAnswer];
                someDiffer = true;
            }
        }
        QCOMPARE(m.process.answerCounts.value(id), counts);
        // Makes sure the rows test what they are meant to: the numeric and short-answer rows must
        // contain a differing text, the multiple choice rows none.
        QCOMPARE(someDiffer, mode != int(IVoteConstants::MC));
    }
    void selfPacedQuizReplacesTheTables()
    {
        Meeting m;
        m.poll(IVoteConstants::MC, {{"11111111", "A"}});
        m.poll(IVoteConstants::MC, {{"11111111", "B"}});
        // A quiz of five questions held in one session, the third of the stack. The last argument
        // of each vote below is the quiz question it answers.
        m.stack->newSppVoteSession(IVoteConstants::AN_QUIZ, false, 5, 3, nullptr);
        IVoteSession *quiz = m.stack->currentSession;
        quiz->setVoteStatus(IVoteSessionMutators::Running);
        MeetingFixture::vote(quiz, "11111111", "A", IVoteConstants::AN_QUIZ, 3, 1);
        MeetingFixture::vote(quiz, "11111111", "C", IVoteConstants::AN_QUIZ, 3, 2);
        MeetingFixture::vote(quiz, "11111111", "D", IVoteConstants::AN_QUIZ, 3, 2);
        MeetingFixture::vote(quiz, "22222222", "B", IVoteConstants::AN_QUIZ, 3, 5);
        quiz->setVoteStatus(IVoteSessionMutators::Finished);
        m.process.storeData("key.db");

        QVERIFY(m.process.selfPaced);
        QCOMPARE(m.process.answerKeyFileName, QString("key.db"));
        // The quiz's question numbers take over as keys, so the two earlier polls stored under 1
        // and 2 are replaced. Questions 3 and 4 are listed although nobody answered them.
        QCOMPARE(m.process.questions.keys(), (QList<unsigned>{1, 2, 3, 4, 5}));
        QCOMPARE(m.process.questionCount, 5u);
        for (const QuestionRecord &q : qAsConst(m.process.questions))
            QCOMPARE(q.type, QString("AN_QUIZ"));
        const RemoteAnswerRecord second = m.process.remoteAnswers.value(2).value("11111111");
        QCOMPARE(second.finalAnswer, QString("D"));
        QCOMPARE(second.firstResponse, QString("C"));
        QCOMPARE(second.attempts, 2u);
        QCOMPARE(second.countedAnswer, QString("D"));
        QCOMPARE(m.process.answerDistributions.value(5), (QMap<QString, unsigned>{{"B", 1}}));
        QVERIFY(m.process.remoteAnswers.value(3).isEmpty());
        // Two polls and the quiz: five questions stored from one session still make one export.
        QCOMPARE(m.exporter.calls.size(), 3);

        // An ordinary question after the quiz starts the tables afresh, keyed
        // by its session again.
        m.poll(IVoteConstants::MC, {{"11111111", "C"}});
        QVERIFY(!m.process.selfPaced);
        // The polls were sessions 1 and 2 and the quiz 3, so this one is 4; nothing of the quiz
        // remains in the tables.
        QCOMPARE(m.process.questions.keys(), QList<unsigned>{4});
        QCOMPARE(m.process.questionOrder, QList<unsigned>{4});
    }

    // Three stored questions rebuilt as sessions after a resume.
    void updateStack()
    {
        Meeting m;
        QuestionRecord mc;
        mc.type = "MC";
        mc.correctAnswers = "B|C";
        mc.precision = 16;
        mc.questionNumber = 1;
        QuestionRecord numeric = mc;
        numeric.type = "NU";
        numeric.correctAnswers.clear();
        numeric.precision = 3;
        numeric.questionNumber = 2;
        QuestionRecord anonymous = mc;
        anonymous.type = "LA";
        anonymous.anonymous = true;
        anonymous.correctAnswers = "A";
        anonymous.questionNumber = 3;
        m.process.questions = {{1, mc}, {2, numeric}, {3, anonymous}};
        // This remote moved from A at 0.5 to B at 1.5 in two attempts. The counted answer is left
        // empty in these records, because updateStack has to fill it from the rebuilt tally.
        RemoteAnswerRecord a{"11111111", "B", "", 1.5f, 2, "A", 0.5f};
        RemoteAnswerRecord b{"22222222", "C", "", 2.0f, 1, "C", 2.0f};
        // A remote that is listed but never answered: it must not become a vote, so session 1
        // totals 2 from three records.
        RemoteAnswerRecord none{"33333333", "", "", 0, 0, "", 0};
        m.process.remoteAnswers[1] = {{a.remoteId, a}, {b.remoteId, b}, {none.remoteId, none}};
        RemoteAnswerRecord n{"11111111", "2.5", "", 1.0f, 1, "2.5", 1.0f};
        m.process.remoteAnswers[2] = {{n.remoteId, n}};
        // An anonymous question has no records per remote here, so its session is rebuilt from the
        // counts alone: 4 + 2 gives 6 votes with an empty history.
        m.process.answerCounts[3] = {{"A", 4}, {"D", 2}};

        m.process.updateStack();
        QVERIFY(m.stack->isResumed());
        QCOMPARE(m.stack->voteSessions.keys(), (QList<unsigned>{1, 2, 3}));
        IVoteSession *first = m.stack->voteSessions.value(1);
        QCOMPARE(first->getVoteMode(), IVoteConstants::MC);
        QCOMPARE(first->getTotalAnswers()->getAnswerOfRemote("11111111"), QString("B"));
        QCOMPARE(first->getTotalAnswers()->getTotalVotes(), 2);
        QCOMPARE(first->getVoteHistory().size(), 2); // only final answers, one each
        QCOMPARE(m.process.remoteAnswers.value(1).value("22222222").countedAnswer, QString("C"));
        QCOMPARE(m.process.remoteAnswers.value(1).value("33333333").countedAnswer, QString());
        QVERIFY(first->isCorrectAnswer("B") && first->isCorrectAnswer("C"));
        // Marks set on a session flow back to its stored question, so marking the rebuilt session
        // must not add B and C a second time.
        QCOMPARE(m.process.questions.value(1).correctAnswers, QString("B|C")); // unchanged
        QCOMPARE(m.stack->voteSessions.value(2)->getVoteMode(), IVoteConstants::NU);
        QCOMPARE(m.stack->voteSessions.value(2)->getPrecision(), 3);
        IVoteSession *third = m.stack->voteSessions.value(3);
        QCOMPARE(third->getVoteMode(), IVoteConstants::LA);
        QVERIFY(third->getVoteHistory().isEmpty());
        QCOMPARE(third->getTotalAnswers()->getTotalVotes(), 6);
        QCOMPARE(m.process.currentQuestion, 3u);
        QCOMPARE(m.stack->getVoteSessionByQuestion(2), m.stack->voteSessions.value(2));
    }

    void reset()
    {
        Meeting m;
        m.poll(IVoteConstants::MC, {{"11111111", "A"}});
        m.process.stackUuid = QUuid::createUuid();
        m.process.answerKeyFileName = "k";
        // Clears what belongs to the questions but keeps the stack's UUID, the answer key name and
        // the exporter, so a later store still has somewhere to write.
        m.process.reset();
        QVERIFY(m.process.questions.isEmpty() && m.process.remoteAnswers.isEmpty());
        QVERIFY(m.process.answerCounts.isEmpty() && m.process.answerDistributions.isEmpty());
        QCOMPARE(m.process.questionCount, 0u);
        QVERIFY(!m.process.stackUuid.isNull());
        QCOMPARE(m.process.answerKeyFileName, QString("k"));
        QCOMPARE(m.process.exporter, &m.exporter);
    }
};

// Supplies main and runs the slots. The moc output is included after it because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestVoteSessionStackProcess)
#include "tst_votesessionstackprocess.moc"
