// What the registration tests share: a start window over an application
// folder of its own (its course folders give the record's lists), and a
// Controller whose cloud source goes through the real facade, protocol and
// transport to the cloud peer over TLS with the test CA. The access tokens
// are the installation's settings in "global_config.xml".
#pragma once

#include "cloud/ballotixnimbmanager.h"
#include "cloud/course.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/protocolnimbclicker.h"
#include "cloud/serverpath.h"
#include "cloudui/instructorregistration.h"
#include "cloudui/sendinstructorregistrationinfothread.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "shell/mainwindowfixture.h"
#include "support/cloudpeer.h"
#include "support/testvotesource.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

inline const QString registrationToken = QStringLiteral("Reg0Token1Abcdef");
inline const QString launchToken = QStringLiteral("Lau0Token1Abcdef");
inline const QString registrationPath = QStringLiteral("/v1/instructor/registration/");

// The cloud source as far as the registration reaches it: its four
// requests and the forms' institution search, through the facade.
class RegistrationSource : public TestVoteSource
{
public:
    explicit RegistrationSource(NimbClickerAPI *api) : TestVoteSource(2, nullptr), api(api) {}

    QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool worker) override
    {
        return QString::fromStdString(
            api->createInstructorRegistrationRecord(record, text, flag, err, worker));
    }
    QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool worker) override
    {
        return QString::fromStdString(
            api->updateInstructorRegistrationRecord(record, text, flag, err, worker));
    }
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text, bool flag,
                                                   ErrResp &err, bool worker) override
    {
        return QString::fromStdString(
            api->instructorRegistrationRecordUponLaunch(record, text, flag, err, worker));
    }
    QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err,
                                                bool worker) override
    {
        return QString::fromStdString(api->getInstructorRegistrationServerTime(result, flag, err, worker));
    }
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override
    {
        api->searchInstitutions(result, text, err);
        return true;
    }

    NimbClickerAPI *api;
};

// The peer and its CA, made once per test program.
class RegistrationPeer
{
public:
    void setUp()
    {
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        QSslConfiguration::setDefaultConfiguration(tls);
        QVERIFY(peer.start(ca));
    }
    TestCertificateAuthority ca;
    CloudPeer peer;
};

// One application folder with its start window and cloud client; make one
// per test.
class RegistrationRig
{
public:
    // withCloudSource false: the production build, no cloud source.
    explicit RegistrationRig(RegistrationPeer &peer, bool withCloudSource = true) : peer(peer.peer)
    {
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(
            peer.peer.globalConfig() + "<InstructorRegistration>\n<registrationAccessToken>" +
            registrationToken.toLatin1() + "</registrationAccessToken>\n<launchAccessToken>" +
            launchToken.toLatin1() + "</launchAccessToken>\n</InstructorRegistration>\n");
        paths = std::make_unique<ServerPath>(nullptr);
        manager = std::make_unique<BallotixNimbManager>(window.settings.get());
        manager->setController(window.controller.get());
        api = std::make_unique<NimbClickerAPI>(&events, manager.get(), &protocol, false);
        source = std::make_unique<RegistrationSource>(api.get());
        if (withCloudSource)
            window.controller->addBaseInterface(source.get());
        peer.peer.requests.clear();
        peer.peer.clearScripts();
    }
    ~RegistrationRig()
    {
        registration.reset();
        window.window.reset();
        window.controller.reset();
    }

    // Course folders, each with its LMS and instructor remote ("" for none).
    void makeCourse(const QString &name, const QString &cms = QString(), const QString &remote = QString())
    {
        window.makeCourses({name});
        QFile file(window.sessionData(name) + QStringLiteral("config.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!cms.isEmpty())
            file.write("\"CMS\",\"" + cms.toUtf8() + "\"\r\n");
        if (!remote.isEmpty())
            file.write("\"InstructorRemote\",\"" + remote.toUtf8() + "\"\r\n");
    }

    InstructorRegistration &make(bool dialogSwitch = true, bool lmsExtrasSwitch = true)
    {
        registration.reset();
        if (!window.window)
            window.makeWindow();
        registration = std::make_unique<InstructorRegistration>(
            manager.get(), window.controller.get(), window.settings.get(), window.variables.get(),
            window.window.get(), dialogSwitch, lmsExtrasSwitch);
        return *registration;
    }

    // The institution search is the service's to a signed-in client.
    void signIn()
    {
        const QString email = QStringLiteral("staff@example.edu");
        const QString password = QStringLiteral("Staff-pw-1");
        if (peer.accounts.isEmpty())
            peer.addAccount(email, password);
        ErrResp err;
        api->login(email.toStdString(), password.toStdString(), err);
        QVERIFY(!err.bErr);
        peer.requests.clear();
    }
    // The institution searches the service got, by their texts.
    QStringList searches() const
    {
        QStringList texts;
        for (const CloudPeerRequest &r : peer.requestsTo("POST", QStringLiteral("/sarvon/v1/search")))
            texts << r.json().value(QStringLiteral("value")).toString();
        return texts;
    }

    // The requests the registration service got, in order.
    QList<CloudPeerRequest> requests() const
    {
        QList<CloudPeerRequest> found;
        for (const CloudPeerRequest &r : peer.requests)
            if (r.path.startsWith(registrationPath))
                found << r;
        return found;
    }

    // The sends have ended and their threads are gone.
    static bool sendsEnded(const InstructorRegistration &registration)
    {
        return registration.findChildren<SendInstructorRegistrationInfoThread *>().isEmpty();
    }

    static void writeState(const QJsonObject &root)
    {
        QFile file(InstructorRegistration::stateFilePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }
    static QJsonObject readState()
    {
        QFile file(InstructorRegistration::stateFilePath);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    // A state file as a registered installation leaves it, for the record
    // this rig's courses and this machine give.
    static QJsonObject completeState(const QStringList &courses, const QStringList &lms,
                                     const QStringList &remotes)
    {
        const QJsonObject api{{"authentication", ""},
                              {"id", "7a1c9e52-0b3d-4f6e-8a2b-1c3d5e7f9a0b"},
                              {"applicationId", "0f4e8d2c-6b1a-4c3e-9d5f-7a8b9c0d1e2f"},
                              {"email", "ada@example.edu"},
                              {"firstName", "Ada"},
                              {"lastName", "Byron"},
                              {"institutionId", "3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d"},
                              {"institutionName", "Analytical College"},
                              {"instructorRemote", QJsonArray::fromStringList(remotes)},
                              {"product", "BALLOTIX"},
                              {"type", "INSTRUCTOR"},
                              {"version", "7.28.0.133"},
                              {"platform", "LINUX"},
                              {"platformVersion", QSysInfo::productVersion()},
                              {"lms", QJsonArray::fromStringList(lms)},
                              {"course", QJsonArray::fromStringList(courses)}};
        const QJsonObject local{{"sendSuccess", true},
                                {"serverTime", "2023-01-01T10:00:00"},
                                {"localTime", QDate::currentDate().toString(Qt::ISODate)}};
        return QJsonObject{{"api", api}, {"local", local}};
    }

    CloudPeer &peer;
    MainWindowRig window;
    std::unique_ptr<ServerPath> paths;
    std::unique_ptr<BallotixNimbManager> manager;
    BaseManagementEventsQt events;
    ProtocolNimbClicker protocol{false};
    std::unique_ptr<NimbClickerAPI> api;
    std::unique_ptr<RegistrationSource> source;
    std::unique_ptr<InstructorRegistration> registration;
};

// Waits until the registration's background sends have ended.
#define WAIT_FOR_SENDS(registration)                                                                         \
    QTRY_VERIFY_WITH_TIMEOUT(RegistrationRig::sendsEnded(registration), 15000)
