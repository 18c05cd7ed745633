#pragma once

// What the D2L client's tests share: a working folder with the LMS set-up
// files, the in-memory credential store, the test CA and the D2L peer, and
// clients that trust that CA.

#include "core/adminwizardconfig.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "lms/d2lintegrator.h"
#include "support/d2lpeer.h"
#include "support/memorycredentialstore.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QSslConfiguration>
#include <QtTest>

#include <memory>

namespace d2ltest {

inline void writeWizard(bool autoLogin, const QByteArray &cmsAttributes = QByteArray())
{
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/LMS_Wizard.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard><CmsInfo AutoLogin=\"" +
                                    QByteArray(autoLogin ? "True" : "False") +
                                    "\"/><CMS Type=\"D2L\" URL=\"https://lms.example/\" " + cmsAttributes +
                                    "/></Wizard>\n"));
}

inline void writeConfig(const QByteArray &attributes)
{
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/Config.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigSettings " +
                                    attributes + "/>\r\n"));
}

// The folder, the store and the peer of one test function.
class Setup
{
public:
    explicit Setup(const TestCertificateAuthority &ca) : ca(ca)
    {
        clsGlobalSettingsXml::resetFirstRead();
        started = peer.start(ca);
    }

    QSslConfiguration trustingTestCa() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        return tls;
    }

    // The administrator's keys of the set-up are the peer's.
    AdminWizardConfig setup() const
    {
        AdminWizardConfig config;
        config.Type = QStringLiteral("D2L");
        config.D2LUseCustomKeys = true;
        config.D2LApplicationID = peer.appId;
        config.D2LApplicationKey = peer.appKey;
        return config;
    }

    std::unique_ptr<D2LIntegrator> makeClient(const AdminWizardConfig &config, const QString &url = QString(),
                                              CourseGradebook *gradebook = nullptr)
    {
        auto client = std::make_unique<D2LIntegrator>(gradebook, config, 0);
        client->setSslConfiguration(trustingTestCa());
        client->setLmsUrl(url.isEmpty() ? peer.lmsUrl() : url);
        client->setD2LUserId(peer.userId);
        client->setD2LUserKey(peer.userKey);
        return client;
    }
    std::unique_ptr<D2LIntegrator> makeClient() { return makeClient(setup()); }

    const TestCertificateAuthority &ca;
    WorkingFolder folder;
    MemoryCredentialStore store;
    D2LPeer peer;
    bool started = false;
};

// What a test program keeps: the CA of the run, and the set-up of the test
// function under way.
class Suite
{
public:
    void createAuthority()
    {
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
    }
    void start()
    {
        env = std::make_unique<Setup>(ca);
        peer = &env->peer;
        QVERIFY(env->started);
    }

    TestCertificateAuthority ca;
    std::unique_ptr<Setup> env;
    D2LPeer *peer = nullptr;
};

} // namespace d2ltest
