// What the beacon tests share: the cloud peer over TLS with the test CA, a
// Controller holding the cloud manager, and a cloud source that sends the
// beacon through the real facade, protocol and transport. The analytics
// switch and the cloud source are the rig's parameters, as the start-up
// assembly hands them down.
#pragma once

#include "cloudui/sendeventbeaconthread.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "registrationrig.h"

#include <QJsonDocument>

#include <atomic>
#include <memory>

class BeaconSource : public TestVoteSource
{
public:
    explicit BeaconSource(NimbClickerAPI *api) : TestVoteSource(2, nullptr), api(api) {}
    QString sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &err,
                            bool secure) override
    {
        return QString::fromStdString(api->sendEventBeacon(beacon, text, flag, err, secure));
    }
    NimbClickerAPI *api;
};

class BeaconRig
{
public:
    BeaconRig(RegistrationPeer &peer, bool analyticsSwitch = true, bool cloudSourceSwitch = true)
        : peer(peer.peer), protocol(analyticsSwitch)
    {
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(peer.peer.globalConfig());
        paths = std::make_unique<ServerPath>(nullptr);
        manager = std::make_unique<BallotixNimbManager>(window.settings.get());
        window.controller =
            std::make_unique<Controller>(window.settings.get(), window.stack.get(), new SessionsParameters,
                                         nullptr, manager.get(), window.actions.get());
        manager->setController(window.controller.get());
        api = std::make_unique<NimbClickerAPI>(&events, manager.get(), &protocol, false);
        source = std::make_unique<BeaconSource>(api.get());
        if (cloudSourceSwitch)
            window.controller->addBaseInterface(source.get());
        peer.peer.requests.clear();
        peer.peer.clearScripts();
    }
    ~BeaconRig()
    {
        registration.reset();
        window.window.reset();
        window.controller.reset();
    }

    Controller *controller() const { return window.controller.get(); }

    // Opens a course folder of that name with the LMS type given.
    void openCourse(const QString &name, unsigned lms)
    {
        window.makeCourses({name});
        QVERIFY(window.settings->setCurrentCoursePath(window.folder.filePath("Classes/" + name)));
        window.settings->setCms(lms);
    }

    // The registration record of a registered installation.
    void attachRecord()
    {
        RegistrationRig::writeState(RegistrationRig::completeState({}, {}, {}));
        window.makeWindow();
        registration = std::make_unique<InstructorRegistration>(manager.get(), controller(),
                                                                window.settings.get(), window.variables.get(),
                                                                window.window.get(), false, false);
        // The id the service gave at the first insert.
        registration->setId(QStringLiteral("7a1c9e52-0b3d-4f6e-8a2b-1c3d5e7f9a0b"));
    }

    // Builds and sends one beacon, on its own thread, and waits for it.
    void send(SendEventBeaconThread *beacon)
    {
        const int before = ended.load();
        watch(beacon);
        beacon->start(QThread::InheritPriority);
        QTRY_VERIFY_WITH_TIMEOUT(ended.load(std::memory_order_acquire) == before + 1 && beacon->isFinished(),
                                 15000);
        delete beacon;
    }

    // Counts the beacon's end from its own thread: an atomic the sanitizer
    // sees orders the rig's later reads and deletions after the beacon's run.
    void watch(SendEventBeaconThread *beacon)
    {
        QObject::connect(
            beacon, &QThread::finished, beacon, [this] { ended.fetch_add(1, std::memory_order_release); },
            Qt::DirectConnection);
    }
    std::atomic<int> ended{0};

    QList<CloudPeerRequest> beacons() const { return peer.requestsTo("POST", QStringLiteral("/log-event/")); }
    // The inner object of the only beacon the peer got.
    QJsonObject onlyLog() const
    {
        const QList<CloudPeerRequest> sent = beacons();
        if (sent.size() != 1)
            return QJsonObject();
        return sent.first().json().value("log_event").toObject().value("ANALYTIC_LOG").toObject();
    }

    CloudPeer &peer;
    MainWindowRig window;
    std::unique_ptr<ServerPath> paths;
    std::unique_ptr<BallotixNimbManager> manager;
    BaseManagementEventsQt events;
    ProtocolNimbClicker protocol;
    std::unique_ptr<NimbClickerAPI> api;
    std::unique_ptr<BeaconSource> source;
    std::unique_ptr<InstructorRegistration> registration;
};
