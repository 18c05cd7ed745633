// The cloud presence connector and the cloud base state: the presence
// verdicts over scripted network interfaces, the connector's reports, the
// diagnostic file, and a quit that ends the loop at once.
#include "cloud/connectnimbbase.h"
#include "cloud/networkinterfaces.h"
#include "cloud/nimbbasemanagement.h"
#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "engine/device/isleeper.h"
#include "engine/reports/ibasemanagementevents.h"
#include "polling/states/pollingflags.h"
#include "support/workingfolder.h"

#include <QFile>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// One scan's machine, by letter:
// U eth0 carries traffic; B eth0 and wlan0 do; W only wlan0 does;
// D no interface at all; L only loopback and point-to-point interfaces are
// up; O eth0 is up with nothing but 127.0.0.1.
class ScriptedInterfaces : public INetworkInterfaces
{
public:
    // Set by the test before each scan. It starts as D, so a test that never sets it sees a
    // machine without interfaces.
    char state = 'D';
    // Counts calls of interfaces(), which lets a test prove that no scan took place.
    int scans = 0;

    QList<NetworkInterfaceInfo> interfaces() override
    {
        ++scans;
        // An interface needs both flags to carry traffic. In W eth0 has only IsUp, so it counts as
        // down although it is still listed.
        const auto up = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
        switch (state) {
        // U and O list the same interfaces and differ only in addresses(), so O fails on its
        // addresses alone.
        case 'U':
        case 'O':
            return {{QStringLiteral("lo"), up | QNetworkInterface::IsLoopBack, true},
                    {QStringLiteral("eth0"), up, true}};
        case 'B':
            return {{QStringLiteral("eth0"), up, true}, {QStringLiteral("wlan0"), up, true}};
        case 'W':
            return {{QStringLiteral("eth0"), QNetworkInterface::IsUp, true},
                    {QStringLiteral("wlan0"), up, true}};
        // Three ways to be up and still not count: a loopback, a point-to-point link, and eth1,
        // whose flags are good but whose last field is false.
        case 'L':
            return {{QStringLiteral("lo"), up | QNetworkInterface::IsLoopBack, true},
                    {QStringLiteral("ppp0"), up | QNetworkInterface::IsPointToPoint, true},
                    {QStringLiteral("eth1"), up, false}};
        // Also reached for S and F, which the presence test stores as the state too. A present
        // verdict for S therefore cannot come from the scan.
        default:
            return {};
        }
    }
    // Each state but O has an address beyond the loopback, even D, so in those states the
    // interfaces decide.
    QList<QHostAddress> addresses() override
    {
        if (state == 'O')
            return {QHostAddress(QHostAddress::LocalHost)};
        return {QHostAddress(QHostAddress::LocalHost), QHostAddress(QStringLiteral("10.1.2.3"))};
    }
};

// Each sleep returns at once; only the two-second one is counted, for the check at the end of the
// quit test.
class NoSleep : public ISleeper
{
public:
    void sleepShortest() override {}
    void sleepShort() override {}
    void sleepMedium() override {}
    void sleepOneSecond() override {}
    void sleepTwoSeconds() override { ++twoSeconds; }
    void sleep(unsigned int, char) override {}
    // Atomic because connectLoop() raises it on its own thread in the quit test.
    std::atomic<int> twoSeconds{0};
};

// Counts the base events; written on the connect thread in the quit test.
class CountingEvents : public IBaseManagementEvents
{
public:
    // Atomic because the quit test polls open from the main thread while the loop thread is still
    // reporting.
    std::atomic<int> opening{0}, open{0}, disconnected{0}, pingFailed{0}, free{0};

    void baseOpening() override { ++opening; }
    void baseIsOpen() override { ++open; }
    void baseDisconnected() override { ++disconnected; }
    void basePingFailed() override { ++pingFailed; }
    void frequenciesAreFree() override { ++free; }
    void frequenciesAreOccupied() override {}
    void instructorRemoteCommandReceived(std::string, std::string) override {}
    void instructorRemoteCommandStartStopSelect() override {}
    void instructorRemoteCommandShowResults() override {}
    void instructorRemoteCommandNext() override {}
    void instructorRemoteCommandPrev() override {}
    void instructorRemoteCommandSelectAnswer() override {}
    void instructorRemoteCommandLeft() override {}
    void instructorRemoteCommandRight() override {}
    void instructorRemoteCommandUp() override {}
    void instructorRemoteCommandDown() override {}
    void instructorRemoteCommandPrevBis() override {}
    void instructorRemoteCommandNextBis() override {}
    void instructorRemoteCommandUnrecognized() override {}
    void instructorRemoteCommandPressedTwice() override {}
};

// A file of this build, so that its first read keeps it as written.
void writeHeartbeat(const QByteArray &element)
{
    // Must come before the write: the next read then counts as the first one again, and the
    // matching build number makes that read keep the file.
    clsGlobalSettingsXml::resetFirstRead();
    const QByteArray build = "<Build>" + BallotixVariables().buildNumber.toUtf8() + "</Build>\n";
    // Null and empty differ here. A null element writes a NIMB section without a heartbeat, while
    // the "empty" row passes an element that is there but has no text.
    WorkingFolder::writeGlobalConfig(
        build + (element.isNull() ? QByteArray("<NIMB/>\n") : "<NIMB>\n" + element + "\n</NIMB>\n"));
}

} // namespace

// Drives the connector without real waits or a real network where the outcome depends on them. The
// polling flags, the settings file and applicationRunning are global to the process, so each test
// must leave them as the next one expects.
class TestConnectNimbBase : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    NoSleep sleeper;

private slots:
    void initTestCase() { folder = std::make_unique<WorkingFolder>(); }

    // The heartbeat is switched on because presence tests are off without it, and polling is
    // switched off so that the scans decide. A leftover netstat.txt would turn on the diagnostic
    // output.
    void init()
    {
        writeHeartbeat("<heartbeat>TRUE</heartbeat>");
        PollingFlags::pollingInProgress = false;
        PollingFlags::lastVoteFetchSucceeded = true;
        QFile::remove(QStringLiteral("netstat.txt"));
    }

    // The flags are static and several tests end with them changed, so they are put back even when
    // a test fails halfway.
    void cleanup()
    {
        PollingFlags::pollingInProgress = false;
        PollingFlags::lastVoteFetchSucceeded = true;
    }

    // One presence test per letter; S and F are tests while polling after a
    // successful or a failed answer fetch. P present, A absent.
    void presenceScans_data()
    {
        QTest::addColumn<QString>("scans");
        QTest::addColumn<QString>("verdicts");
        // A fresh connector counts as present and tolerates seven failed scans in a row; the
        // eighth turns it absent, hence seven P and one A in the D, L and O rows.
        QTest::newRow("first success at once") << "U"
                                               << "P";
        QTest::newRow("eighth failure from the start") << "DDDDDDDD"
                                                       << "PPPPPPPA";
        QTest::newRow("loopback and point-to-point only") << "LLLLLLLL"
                                                          << "PPPPPPPA";
        QTest::newRow("loopback address only") << "OOOOOOOO"
                                               << "PPPPPPPA";
        // After a success the limit is shorter: U gives P, three D are tolerated and the fourth
        // gives A. Then six U still give A, and only the seventh U in a row brings P back.
        QTest::newRow("fourth failure after a recovery, seventh success") << "UDDDDUUUUUUU"
                                                                          << "PPPPAAAAAAAP";
        // The first scan sees eth0 and wlan0 up and makes both the baseline. Each W lacks eth0 and
        // is a failure although wlan0 still works, so the fourth W gives A and no later W
        // recovers.
        QTest::newRow("a baseline interface down fails for good") << "BWWWWWWWW"
                                                                  << "PPPPAAAAA";
        // While polling, the last fetch decides at once, in both directions and without counting:
        // each S gives P, each F gives A.
        QTest::newRow("polling follows the fetch") << "SFSSF"
                                                   << "PAPPA";
        // One failed fetch puts the connector in the absent state, and the single good scan after
        // it is too few to leave that state.
        QTest::newRow("a failed fetch holds into the scans") << "UFU"
                                                             << "PAA";
        // The reverse case: a good fetch keeps the present state, so one failed scan after it is
        // still tolerated.
        QTest::newRow("a good fetch holds into the scans") << "USD"
                                                           << "PPP";
    }
    // One connector runs through the whole row, since its counters and its baseline have to carry
    // over from step to step.
    void presenceScans()
    {
        QFETCH(QString, scans);
        QFETCH(QString, verdicts);
        ScriptedInterfaces interfaces;
        NimbBaseManagement management(nullptr);
        ConnectNimbBase connector(nullptr, &sleeper, &management, &interfaces);
        QString got;
        for (const QChar step : scans) {
            const char c = step.toLatin1();
            // Both flags are set anew at each step, so a step with U after F is judged by its scan
            // again and not by the old fetch.
            PollingFlags::pollingInProgress = c == 'S' || c == 'F';
            PollingFlags::lastVoteFetchSucceeded = c != 'F';
            interfaces.state = c;
            got += connector.testNetworkPresence() ? QLatin1Char('P') : QLatin1Char('A');
        }
        QCOMPARE(got, verdicts);
    }

    // Only the text "true" turns the tests on, with blanks and letter case ignored. A missing or
    // an empty element leaves them off.
    void heartbeatSetting_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("testsOn");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("<heartbeat></heartbeat>") << false;
        QTest::newRow("FALSE") << QByteArray("<heartbeat>FALSE</heartbeat>") << false;
        QTest::newRow("blanks and lower case") << QByteArray("<heartbeat> true </heartbeat>") << true;
    }
    void heartbeatSetting()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, testsOn);
        writeHeartbeat(element);
        ScriptedInterfaces interfaces;
        NimbBaseManagement management(nullptr);
        ConnectNimbBase connector(nullptr, &sleeper, &management, &interfaces);
        bool lastVerdict = true;
        // Eight scans without any interface are just enough for an absent verdict when the tests
        // are on. When they are off, the verdict stays present and no scan is made at all.
        for (int i = 0; i < 8; ++i)
            lastVerdict = connector.testNetworkPresence();
        QCOMPARE(lastVerdict, !testsOn);
        QCOMPARE(interfaces.scans > 0, testsOn);
    }

    // The output depends on the file being there: the connector adds to an existing netstat.txt
    // but never creates one.
    void diagnosticFile()
    {
        ScriptedInterfaces interfaces;
        NimbBaseManagement management(nullptr);
        ConnectNimbBase connector(nullptr, &sleeper, &management, &interfaces);
        // State B has two active interfaces, which shows the list format: each name is followed by
        // a comma and a blank, the last one too.
        interfaces.state = 'B';
        connector.testNetworkPresence();
        QVERIFY(!QFile::exists(QStringLiteral("netstat.txt")));

        // An empty file is enough to turn the output on. It is closed again before the connector
        // writes to it.
        QFile create(QStringLiteral("netstat.txt"));
        QVERIFY(create.open(QIODevice::WriteOnly));
        create.close();
        connector.testNetworkPresence();
        interfaces.state = 'D';
        connector.testNetworkPresence();
        QFile file(QStringLiteral("netstat.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Two tests with three lines each, so the second appends and does not replace the first.
        // The seventh part is the empty rest after the final newline.
        QCOMPARE(lines.size(), 7); // six lines and the end after the last
        QCOMPARE(lines.at(0), QByteArray("Network interface is up"));
        QCOMPARE(lines.at(1), QByteArray("Current active network link: "));
        QCOMPARE(lines.at(2), QByteArray("Current active network interface: eth0, wlan0, "));
        // Written at the first failed scan, when the presence verdict would still tolerate it: the
        // file records single scans, not verdicts.
        QCOMPARE(lines.at(3), QByteArray("Network interface is down"));
        QCOMPARE(lines.at(4), QByteArray("Current active network link: "));
        QCOMPARE(lines.at(5), QByteArray("Current active network interface: "));
    }

    // R resetBaseOpen, F basePingFailed, P basePluggedIn, D baseDisconnected.
    void baseReports_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("disconnected");
        QTest::addColumn<int>("pingFailed");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("open");
        // Each kind of report has its own limit of three: five calls give three events.
        QTest::newRow("five resets") << "RRRRR" << 3 << 0 << 0 << false;
        QTest::newRow("five ping failures") << "FFFFF" << 0 << 3 << 0 << false;
        // Four R and four F give three events each, the plug-in clears both counters, and the
        // second run gives three more of each: 6 and 6. The base ends closed because losses follow
        // the plug-in.
        QTest::newRow("a plug-in resets both") << "RRRRFFFFPRRRRFFFF" << 6 << 6 << 1 << false;
        QTest::newRow("plugged in") << "RP" << 1 << 0 << 1 << true;
        // A direct baseDisconnected() is not counted against the limit, so all five calls are
        // reported.
        QTest::newRow("disconnected has no limit") << "PDDDDD" << 5 << 0 << 1 << false;
    }
    void baseReports()
    {
        QFETCH(QString, calls);
        CountingEvents events;
        NimbBaseManagement management(&events);
        NimbBaseManagement silent(nullptr);
        // The same calls also go to an object without an event receiver: it must cope with the
        // null pointer and still track the open state in the same way.
        for (NimbBaseManagement *m : {&management, &silent}) {
            for (const QChar call : calls) {
                switch (call.toLatin1()) {
                case 'R':
                    m->resetBaseOpen();
                    break;
                case 'F':
                    m->basePingFailed();
                    break;
                case 'P':
                    m->basePluggedIn();
                    break;
                case 'D':
                    m->baseDisconnected();
                    break;
                }
            }
        }
        QTEST(int(events.disconnected), "disconnected");
        QTEST(int(events.pingFailed), "pingFailed");
        // One column serves both events, since a plug-in reports opening and open once each.
        QTEST(int(events.opening), "opened");
        QTEST(int(events.open), "opened");
        QTEST(management.isBaseOpen(), "open");
        QTEST(silent.isBaseOpen(), "open");
        silent.frequenciesAreFree();
        management.frequenciesAreFree();
        QCOMPARE(int(events.free), 1);
    }

    // While polling with failed fetches the connector reports the loss at
    // each attempt (three at most) and ping failures from the third; a good
    // fetch plugs the base in, and a later loss is one ping failure.
    void connectorReports()
    {
        CountingEvents events;
        NimbBaseManagement management(&events);
        ConnectNimbBase connector(nullptr, &sleeper, &management);
        // While polling, the result of the last fetch replaces the scans, so the test controls
        // presence by this flag alone.
        PollingFlags::pollingInProgress = true;
        PollingFlags::lastVoteFetchSucceeded = false;
        int waits = 0;
        // Takes the place of the real wait and counts the attempts. After the fifth wait the fetch
        // turns good, so the sixth attempt finds the base and connectOnce() returns.
        connector.setWaiter([&](int ms) {
            QCOMPARE(ms, 2000);
            ++waits;
            if (waits == 5)
                PollingFlags::lastVoteFetchSucceeded = true;
        });
        connector.connectOnce();
        QCOMPARE(waits, 5);
        QCOMPARE(int(events.disconnected), 3);
        // Attempts three, four and five each report one ping failure.
        QCOMPARE(int(events.pingFailed), 3);
        QCOMPARE(int(events.open), 1);
        QVERIFY(connector.testBaseIsPresent());

        // The base is present at first. The count goes on from 5, so the sixth wait changes
        // nothing and the seventh makes the fetch fail, which ends baseIsPresent().
        connector.setWaiter([&](int) {
            if (++waits == 7)
                PollingFlags::lastVoteFetchSucceeded = false;
        });
        connector.baseIsPresent();
        QCOMPARE(waits, 7);
        // One more than the 3 before; the loss of an open base adds no disconnect event.
        QCOMPARE(int(events.pingFailed), 4);
        QCOMPARE(int(events.disconnected), 3);
    }

    // The loop waits its full interval unless a quit wakes it.
    void quitWakesTheLoop()
    {
        // Without a heartbeat the presence tests are off, so the base counts as present whatever
        // network the host has.
        writeHeartbeat(QByteArray());
        CountingEvents events;
        NimbBaseManagement management(&events);
        ConnectNimbBase connector(nullptr, &sleeper, &management);
        // Ten minutes, far beyond the timeouts below, so only the quit can end the loop in time.
        connector.setWaitMs(600000);
        std::atomic<bool> ended{false};
        std::thread loop([&] {
            connector.connectLoop();
            ended = true;
        });
        // Quitting earlier could hit the loop before it has connected, and the event counts below
        // would not hold.
        QTRY_COMPARE_WITH_TIMEOUT(int(events.open), 1, 10000);
        QVERIFY(!ended);
        stopApplicationRunning();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        loop.join();
        // The quit cleared this global flag; it is set again so that code running later in this
        // process does not see a quit in progress.
        applicationRunning = true;
        // The sleeper is shared by all tests and its counter is never reset, so 1 also requires
        // that no earlier test took this sleep.
        QCOMPARE(int(sleeper.twoSeconds), 1);
        QCOMPARE(int(events.open), 1);
        // The quit is reported as one ping failure and not as a disconnect.
        QCOMPARE(int(events.pingFailed), 1);
        QCOMPARE(int(events.disconnected), 0);
    }
};

QTEST_GUILESS_MAIN(TestConnectNimbBase)
#include "tst_connectnimbbase.moc"
