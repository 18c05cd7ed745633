#include "demographics/spp/sppprogress.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/ivoteevents.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "votetestsupport.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Under ThreadSanitizer every memory access is checked and a run takes
// about twenty times as long: a quarter of the remotes, each changing its
// mind five times, still has every reader, vote mode and run length meet
// the writer, and the readers' copies of the tally shrink with it, so they
// take more rounds between the votes, not fewer. (clang 14 names the
// sanitizer only to __has_feature.)
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TALLY_UNDER_TSAN
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(TALLY_UNDER_TSAN)
const int remotes = 250;
const int votesPerRun = 1250;
#else
const int remotes = 1000;
const int votesPerRun = 20000;
#endif

QString remoteId(int i)
{
    return QStringLiteral("%1").arg(i % remotes, 8, 16, QLatin1Char('0')).toUpper();
}

// Every remote changes its mind many times; the last vote decides.
VoteElement *voteNumber(int i, IVoteConstants::VoteMode mode)
{
    const int round = i / remotes;
    switch (mode) {
    case IVoteConstants::MC: {
        static const char *letters[] = {"A", "b", "C", "d", "E"};
        return makeVote(remoteId(i), QLatin1String(letters[(i * 7 + round) % 5]), mode);
    }
    case IVoteConstants::NU:
        return makeVote(remoteId(i), QStringLiteral("%1.%2").arg((i + round) % 37).arg(i % 1000), mode);
    case IVoteConstants::AN_QUIZ:
        return makeVote(remoteId(i), QStringLiteral("ABCDE").mid((i + round) % 5, 1), mode, false, false, 7,
                        1 + (i / remotes) % 4);
    default:
        return makeVote(remoteId(i), QStringLiteral("word %1").arg((i * 13 + round) % 50), mode);
    }
}

struct Snapshot
{
    QMap<QString, int> counts;
    int total = 0;
    int shown = 0;
    QMap<QString, QString> answers;
    QMap<int, QMap<QString, int>> questionCounts;
    QMap<int, int> questionVotes;
    QString json;

    bool operator==(const Snapshot &o) const
    {
        return counts == o.counts && total == o.total && shown == o.shown && answers == o.answers &&
               questionCounts == o.questionCounts && questionVotes == o.questionVotes && json == o.json;
    }
};

Snapshot snapshotOf(TotalAnswers *tally, bool histogram)
{
    Snapshot s;
    // First: the object text writes the bins back into the records, so the
    // shown answers read below are the same however often it ran before.
    if (histogram)
        s.json = tally->getHistogramDataJSON(unsigned(tally->getTotalVotes()));
    s.counts = tally->getVisualizedDataSource(nullptr);
    s.total = tally->getTotalVotes();
    s.shown = tally->getTotalVotesShown();
    for (int i = 0; i < remotes; ++i)
        s.answers.insert(remoteId(i), tally->getAnswerOfRemote(remoteId(i)) + QLatin1Char('|') +
                                          tally->getSppAnswerOfRemote(remoteId(i), 1));
    for (int q = 1; q <= 4; ++q) {
        s.questionCounts.insert(q, tally->getSppVisualizedDataSource(q));
        s.questionVotes.insert(q, tally->getVoteCountOfQuestion(q));
    }
    return s;
}

} // namespace

class TestTallyConcurrency : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<EngineTestFolder> folder;
    TestVoteSessionStack stack;
    SppProgress progress;

private slots:
    void initTestCase()
    {
        folder = std::make_unique<EngineTestFolder>();
        folder->settings->setNumSig(3);
        folder->settings->setAlphaSig(6);
        folder->settings->setNumBins(5);
        // Every tenth remote is registered.
        for (int i = 0; i < remotes; i += 10)
            stack.registerRemote(remoteId(i));
        progress.setAnswerKey(
            {{1, {QStringLiteral("A")}}, {2, {QStringLiteral("B")}}, {3, {QStringLiteral("C")}}});
    }

    void writerAndReaders_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("listed");
        // Votes handed to the session at a time, as the engine's parser hands
        // a stretch over.
        QTest::addColumn<int>("run");
        QTest::newRow("multiple choice") << 102 << true << 1;
        QTest::newRow("numeric") << 103 << true << 1;
        QTest::newRow("numeric histogram") << 103 << false << 1;
        QTest::newRow("short answer") << 104 << true << 1;
        QTest::newRow("self-paced") << 106 << true << 1;
        QTest::newRow("multiple choice in runs") << 102 << true << 37;
        QTest::newRow("numeric histogram in runs") << 103 << false << 37;
        QTest::newRow("self-paced in runs") << 106 << true << 37;
    }

    // One thread adds the votes while another calls every reader (and
    // re-counts at the same precision); the end state equals the state of
    // the same votes added on one thread.
    void writerAndReaders()
    {
        QFETCH(int, mode);
        QFETCH(bool, listed);
        QFETCH(int, run);
        const auto voteMode = IVoteConstants::VoteMode(mode);
        folder->settings->setResultsNum(listed);
        const int numOfQuestions = mode == 106 ? 4 : 0;
        auto newSession = [&](IVoteEvents *events) {
            auto session =
                std::make_unique<VoteSession>(1, voteMode, false, false, 1, events, folder->settings.get(),
                                              &stack, numOfQuestions, 7, mode == 106 ? &progress : nullptr);
            session->setVoteStatus(IVoteSessionMutators::Running);
            return session;
        };

        CountingVoteEvents singleEvents;
        auto single = newSession(&singleEvents);
        for (int i = 0; i < votesPerRun; ++i)
            single->addVote(voteNumber(i, voteMode));
        const Snapshot expected = snapshotOf(single->getTotalAnswers(), !listed);
        QCOMPARE(singleEvents.received.load(), votesPerRun);

        CountingVoteEvents events;
        auto session = newSession(&events);
        TotalAnswers *tally = session->getTotalAnswers();
        std::atomic<bool> writing{true};
        std::thread writer([&] {
            std::vector<IVoteElement *> votes;
            for (int i = 0; i < votesPerRun; ++i) {
                votes.push_back(voteNumber(i, voteMode));
                if (int(votes.size()) == run || i + 1 == votesPerRun) {
                    session->addVotes(votes.data(), votes.size());
                    votes.clear();
                }
            }
            writing = false;
        });
        int rounds = 0;
        std::thread reader([&] {
            QMap<QString, RichQClickerAnswer> records;
            SppRecord record;
            while (writing.load() || rounds < 3) {
                const QString id = remoteId(rounds * 37);
                tally->getVisualizedDataSource(&records);
                tally->getSppVisualizedDataSource(1 + rounds % 4);
                tally->getTotalVotes();
                tally->getTotalVotesShown();
                tally->getVoteCountOfQuestion(1 + rounds % 4);
                tally->getAnswerOfRemote(id);
                tally->getShowableAnswerOfRemote(id);
                tally->getSppAnswerOfRemote(id, 1 + rounds % 4);
                tally->getSppQuestionRecord(id, record);
                tally->getSppAverageCompletion();
                tally->getHistogramDataJSON(100);
                tally->getRemoteAnswers();
                tally->getSppRemoteAnswers();
                tally->getSppScores();
                tally->getPrecision();
                session->getVotes();
                session->getAcceptedVotes();
                session->getVoteHistory();
                if (rounds % 16 == 0 && mode != 106)
                    session->changePrecision(session->getPrecision(), 0);
                ++rounds;
            }
        });
        writer.join();
        reader.join();
        folder->settings->setResultsNum(true);

        QVERIFY(rounds >= 3);
        QCOMPARE(events.received.load(), votesPerRun);
        const Snapshot actual = snapshotOf(tally, !listed);
        QCOMPARE(actual.counts, expected.counts);
        QCOMPARE(actual.total, expected.total);
        QCOMPARE(actual.shown, expected.shown);
        QCOMPARE(actual.questionCounts, expected.questionCounts);
        QCOMPARE(actual.questionVotes, expected.questionVotes);
        QCOMPARE(actual.json, expected.json);
        QVERIFY(actual == expected);
        QCOMPARE(session->getVotes().size(), votesPerRun);
    }

    // The histogram writes its bins into the answer records while votes
    // arrive and other readers copy those records: the write-back holds the
    // tally's lock for writing (a data race under ThreadSanitizer otherwise).
    void histogramWriteBack()
    {
        folder->settings->setResultsNum(false);
        CountingVoteEvents events;
        auto session = std::make_unique<VoteSession>(1, IVoteConstants::NU, false, false, 1, &events,
                                                     folder->settings.get(), &stack, 0, 7, nullptr);
        session->setVoteStatus(IVoteSessionMutators::Running);
        TotalAnswers *tally = session->getTotalAnswers();
        std::atomic<bool> writing{true};
        std::thread writer([&] {
            for (int i = 0; i < votesPerRun; ++i)
                session->addVote(voteNumber(i, IVoteConstants::NU));
            writing = false;
        });
        std::thread binner([&] {
            for (int round = 0; writing.load() || round < 3; ++round)
                tally->getHistogramDataJSON(100);
        });
        int copies = 0;
        std::thread copier([&] {
            while (writing.load() || copies < 3) {
                tally->getRemoteAnswers();
                tally->getAnswerOfRemote(remoteId(copies % remotes));
                ++copies;
            }
        });
        writer.join();
        binner.join();
        copier.join();
        folder->settings->setResultsNum(true);

        // Every shown answer is now a bin key of the last rendering.
        const QString json = tally->getHistogramDataJSON(unsigned(tally->getTotalVotes()));
        const QMap<QString, RichQClickerAnswer> records = tally->getRemoteAnswers();
        QVERIFY(!records.isEmpty());
        for (const RichQClickerAnswer &record : records) {
            if (record.isShown())
                QVERIFY2(json.contains(QStringLiteral("{key:\"%1\"").arg(record.getShowableAnswer())),
                         qPrintable(record.getShowableAnswer()));
        }
    }
};

QTEST_GUILESS_MAIN(TestTallyConcurrency)
#include "tst_tallyconcurrency.moc"
