#pragma once

// What the Canvas client's tests share: a working folder with the LMS set-up
// files, the test CA and the Canvas peer, and clients that trust that CA and
// hold the peer's token.

#include "core/adminwizardconfig.h"
#include "core/clsglobalsettingsxml.h"
#include "lms/canvasintegrator.h"
#include "support/canvaspeer.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

namespace canvastest {

// "Resources/LMS_Wizard.xml" with one Canvas set-up of these attributes.
inline void writeWizard(const QByteArray &cmsAttributes)
{
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/LMS_Wizard.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard><CmsInfo "
                                "AutoLogin=\"False\"/><CMS Type=\"CANVAS\" URL=\"https://lms.example/\" " +
                                    cmsAttributes + "/></Wizard>\n"));
}

// "Resources/Config.xml", the display options of the LMS dialogs.
inline void writeConfig(const QByteArray &attributes)
{
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/Config.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigSettings " +
                                    attributes + "/>\r\n"));
}

// A reply of tests/lms/data/ as the peer serves it.
inline QJsonArray fixture(const char *name)
{
    QFile file(QStringLiteral(BALLOTIX_SOURCE_DIR "/tests/lms/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QJsonDocument::fromJson(file.readAll()).array();
}

inline QJsonObject enrollment(const QString &role, const QJsonObject &user = QJsonObject(),
                              const QString &state = QStringLiteral("active"))
{
    QJsonObject e{{"role", role},
                  {"type", role.left(role.indexOf("Enrollment")).toLower()},
                  {"enrollment_state", state}};
    if (!user.isEmpty())
        e.insert("user", user);
    return e;
}

// A user as an enrollment carries it; empty texts are left out.
inline QJsonObject user(qint64 id, const QString &sortableName, const QString &login = QString(),
                        const QString &sisUserId = QString(), const QString &sisLoginId = QString())
{
    QJsonObject u{{"id", id}, {"sortable_name", sortableName}, {"name", sortableName}};
    if (!login.isEmpty())
        u.insert("login_id", login);
    if (!sisUserId.isEmpty())
        u.insert("sis_user_id", sisUserId);
    if (!sisLoginId.isEmpty())
        u.insert("sis_login_id", sisLoginId);
    return u;
}

inline QJsonObject student(qint64 id, const QString &sortableName,
                           const QString &state = QStringLiteral("active"))
{
    return enrollment(QStringLiteral("StudentEnrollment"), user(id, sortableName), state);
}

// The folder and the peer of one test function.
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

    static AdminWizardConfig setup()
    {
        AdminWizardConfig config;
        config.Type = QStringLiteral("CANVAS");
        return config;
    }

    std::unique_ptr<CanvasIntegrator> makeClient(const AdminWizardConfig &config = setup(),
                                                 CourseGradebook *gradebook = nullptr)
    {
        auto client = std::make_unique<CanvasIntegrator>(gradebook, config, 0);
        client->setSslConfiguration(trustingTestCa());
        client->setLmsUrl(peer.lmsUrl());
        client->setToken(peer.accessToken);
        return client;
    }

    const TestCertificateAuthority &ca;
    WorkingFolder folder;
    CanvasPeer peer;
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
    CanvasPeer *peer = nullptr;
};

} // namespace canvastest
