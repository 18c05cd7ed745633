#include "engine/vote/totalanswers.h"
#include "sessions/meetingfixture.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// Votes arrive on the engine's threads, and the tally asks the stack whether
// each remote is registered, while the GUI thread reloads the course's
// registrations. Run under ThreadSanitizer by tools/tsan.sh.
class TestRegisteredSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void votesWhileTheRosterChanges()
    {
        MeetingFixture f;
        QStringList lines;
        for (int i = 0; i < 64; ++i)
            lines << QString("\"#%1\",\"Student %2\"").arg(i * 2, 8, 16, QLatin1Char('0')).arg(i);
        f.writeRemoteIdFile(lines);
        f.stack->loadRegisteredRemotes();
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        IVoteSession *session = f.stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);

        constexpr int threads = 4;
        constexpr int votesPerThread = 400;
        std::atomic<int> running{threads};
        std::vector<std::thread> voters;
        for (int t = 0; t < threads; ++t) {
            voters.emplace_back([session, t, &running] {
                const char *answers[] = {"A", "B", "C", "D", "E"};
                for (int i = 0; i < votesPerThread; ++i) {
                    const QString remote = QString::number(t * votesPerThread + i % 128, 16);
                    MeetingFixture::vote(session, remote, answers[i % 5]);
                }
                --running;
            });
        }
        // Bounded: a fixed number of swaps, whatever the voters do.
        for (int round = 0; round < 100; ++round) {
            f.stack->loadRegisteredRemotes();
            QVERIFY(f.stack->isRegistered("00000002"));
        }
        for (std::thread &voter : voters)
            voter.join();
        QCOMPARE(running.load(), 0);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        QCOMPARE(session->getTotalAnswers()->getTotalVotes(), threads * 128);
        QVERIFY(f.stack->isRegistered("2"));
        QVERIFY(!f.stack->isRegistered("3"));
    }
};

QTEST_MAIN(TestRegisteredSnapshot)
#include "tst_registeredsnapshot.moc"
