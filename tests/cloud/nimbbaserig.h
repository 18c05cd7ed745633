// The cloud vote source as start-up builds it: the real protocol, facade and
// service manager, the session stack and a Controller holding the source,
// against the cloud peer on a thread of its own (a question's start waits on
// the GUI thread for the previous collection to end). The course is the
// peer's fixture course, enabled by a log-in with the stored account through
// the source itself.
#pragma once

#include "cloud/ballotixnimbbase.h"
#include "cloud/ballotixnimbmanager.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/nimbconfigmanager.h"
#include "cloud/serverpath.h"
#include "cloudrig.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/device/isleeper.h"
#include "engine/device/sleeperboost.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteeventsqt.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/votesessionstack.h"
#include "support/cloudpeer.h"
#include "support/memorycredentialstore.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QtTest>

#include <boost/chrono.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <memory>

namespace nimbbase {

const QString fixtureCourse = QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c");
const QString answersPath = QStringLiteral("/sarvon/v1/question/answer");
const QString sessionPath = QStringLiteral("/sarvon/v2/session/course/create/");
const QString questionPath = QStringLiteral("/sarvon/v7/question/");
const QString email = QStringLiteral("ada@example.edu");
const QString password = QStringLiteral("pw-ada");

class NoSleep : public ISleeper
{
public:
    void sleepShortest() override {}
    void sleepShort() override {}
    void sleepMedium() override {}
    void sleepOneSecond() override {}
    void sleepTwoSeconds() override {}
    void sleep(unsigned int, char) override {}
};

// A polling cycle of a few milliseconds; interruptible like the engine's.
class ShortCycle : public SleeperBoost
{
public:
    void sleepPollingCycle() override { boost::this_thread::sleep_for(boost::chrono::milliseconds(20)); }
};

// The collecting thread's sleeps, let go one at a time by the test (or all
// at once after runFree), so the number of fetches never depends on time.
class SteppedSleeper : public SleeperBoost
{
public:
    void sleepPollingCycle() override
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        ++entered;
        changed.notify_all();
        // An interruption point: the source's destructor ends the wait.
        changed.wait(lock, [this] { return freeRun || permits > 0; });
        if (!freeRun)
            --permits;
    }
    // True once the thread has gone to sleep `count` times in all.
    bool waitEntered(int count, int ms = 15000)
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        return changed.wait_for(lock, boost::chrono::milliseconds(ms), [&] { return entered >= count; });
    }
    void release()
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        ++permits;
        changed.notify_all();
    }
    void runFree()
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        freeRun = true;
        changed.notify_all();
    }

private:
    boost::mutex mutex;
    boost::condition_variable changed;
    int entered = 0;
    int permits = 0;
    bool freeRun = false;
};

// What every test of a program shares: the test CA, the peer on its own
// thread and the application folder whose NIMB settings point at it.
class NimbPeer
{
public:
    // Call from initTestCase (QVERIFY inside).
    void setUp()
    {
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        QSslConfiguration::setDefaultConfiguration(tls);
        QVERIFY(thread.start(ca, [](CloudPeer &peer) { peer.addAccount(email, password, "Ada", "Byron"); }));
        peer = thread.peer;
    }

    // The global file for this folder: the peer's NIMB elements beside body.
    void writeGlobalConfig(const QByteArray &body = QByteArray())
    {
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(body + peer->globalConfig());
        paths = std::make_unique<ServerPath>(nullptr);
    }

    // The account store as a past log-in left it.
    static void storeAccount()
    {
        NimbConfigManager account;
        const QJsonObject reply{{"userid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {"seckey", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {"email", email},
                                {"firstName", "Ada"},
                                {"middleName", "K"},
                                {"lastName", "Byron"}};
        account.storeUserInfo(account.getConvertInfoToMAP(
            QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), password));
    }

    TestCertificateAuthority ca;
    CloudPeerThread thread;
    CloudPeer *peer = nullptr;
    std::unique_ptr<ServerPath> paths;
    MemoryCredentialStore store;
};

// One program start's worth of cloud objects over a course folder of the
// working folder. The source gets the sleeper given (owned), else a
// SteppedSleeper (see `stepped`).
struct NimbRig
{
    explicit NimbRig(ProtocolNimbClicker *protocolOf = nullptr, SleeperBoost *sleeper = nullptr,
                     bool registered = true)
        : protocol(protocolOf ? protocolOf : new TagProtocol), settings(&variables),
          stack(&events, &settings), manager(&settings),
          api(nullptr, &manager, protocol.get(), false, &noSleep), actions(&variables),
          parameters(new SessionsParameters),
          controller(&settings, &stack, parameters, nullptr, &manager, &actions)
    {
        const QString course = QDir::currentPath() + QStringLiteral("/Classes/Course");
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        settings.setCurrentCoursePath(course);
        if (!sleeper)
            sleeper = stepped = new SteppedSleeper;
        source = std::make_unique<BallotixNimbBase>(&nimbEvents, &api, &manager, &variables, nullptr, nullptr,
                                                    sleeper);
        source->registerWith(&controller, registered);
    }
    ~NimbRig()
    {
        // Before the stack whose sessions a collection uses.
        if (stepped)
            stepped->runFree();
        source.reset();
    }

    // The fixture course as the current course, enabled through the source.
    bool enableCourse()
    {
        NimbPeer::storeAccount();
        settings.setCourseId(fixtureCourse);
        return manager.isNimbCourseEnabled();
    }

    std::unique_ptr<ProtocolNimbClicker> protocol;
    BallotixVariables variables;
    BallotixSettings settings;
    VoteEventsQt events;
    VoteSessionStack stack;
    BallotixNimbManager manager;
    NoSleep noSleep;
    NimbClickerAPI api;
    BaseManagementEventsQt nimbEvents;
    ActionList actions;
    SessionsParameters *parameters; // owned by the Controller
    Controller controller;
    SteppedSleeper *stepped = nullptr; // owned by the source
    std::unique_ptr<BallotixNimbBase> source;
};

} // namespace nimbbase
