// What the cloud dialogs' tests share: the cloud peer over TLS with the test
// CA (tests/cloud's rig), the in-memory credential store, and a Controller
// whose cloud vote source sends each request through the real facade and
// protocol to the peer. The source reads of each reply only what the dialogs
// are given; it stands in for the cloud vote source of the cloud client.
#pragma once

#include "cloud/ballotixnimbmanager.h"
#include "cloud/cloudrig.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/nimbconfigmanager.h"
#include "cloud/protocolnimbclicker.h"
#include "cloud/serverpath.h"
#include "cloudui/canadianprivacypolicy.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/device/isleeper.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "support/memorycredentialstore.h"
#include "support/testvotesource.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace cloudtest {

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

class PeerCloudSource : public TestVoteSource
{
public:
    explicit PeerCloudSource(NimbClickerAPI *api) : TestVoteSource(2, nullptr), api(api) {}

    QString login(const QString &email, const QString &password, ErrResp &err) override
    {
        return QString::fromStdString(api->login(email.toStdString(), password.toStdString(), err));
    }
    QList<WebServerCourse> askCourseList(const QString &, QStringList &names, bool) override
    {
        const QJsonObject reply =
            QJsonDocument::fromJson(QByteArray::fromStdString(api->fetchCourseList())).object();
        QList<WebServerCourse> courses;
        for (const QJsonValue &value : reply.value(QStringLiteral("courses")).toArray()) {
            const QJsonObject object = value.toObject();
            WebServerCourse course;
            course.m_id = QUuid(object.value(QStringLiteral("id")).toString());
            course.m_name = object.value(QStringLiteral("name")).toString();
            const QJsonValue archived = object.value(QStringLiteral("dateArchived"));
            course.m_archived = !archived.isNull() && !archived.isUndefined();
            courses << course;
            names << course.m_name;
        }
        return courses;
    }
    bool askRequestArchiveNimbCourse(const QString &courseId, QStringList &, bool, ErrResp &err) override
    {
        api->requestArchiveNimbCourse(courseId.toStdString(), err);
        return !err.bErr;
    }
    bool askRequestDeleteNimbCourse(const QString &courseId, QStringList &, bool, ErrResp &err) override
    {
        api->requestDeleteNimbCourse(courseId.toStdString(), err);
        return !err.bErr;
    }
    QString passwordReset(QJsonObject &request, ErrResp &err) override
    {
        return QString::fromStdString(api->passwordReset(request, err));
    }
    // The service's error reply gives the record its code and description.
    QString askOneInstitutionPrivacyInfo(const QString &id, QStringList &, bool, ErrResp &err) override
    {
        privacyAsked << id;
        const std::string reply = api->fetchOneInstitutionPrivacyInfo(id.toStdString(), false, err);
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
        const QJsonObject error = object.value(QStringLiteral("error")).toObject();
        if (err.bErr && !error.isEmpty()) {
            err.appErrCode = error.value(QStringLiteral("code")).toInt();
            err.appErrDesc = error.value(QStringLiteral("desc")).toString();
        }
        return object.value(QStringLiteral("privacyPolicyText")).toString();
    }
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override
    {
        api->searchInstitutions(result, text, err);
        return true;
    }
    QJsonArray getCourseDisciplines(ErrResp &err) override { return api->getCourseDisciplines(err); }
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) override
    {
        return api->getPrimaryRoles(roleIds, err);
    }
    QString instructorAccountCreation(const QString &firstName, const QString &lastName, const QString &email,
                                      const QString &password, const QString &institution,
                                      const QString &discipline, const QString &role, ErrResp &err) override
    {
        return QString::fromStdString(api->instructorAccountCreation(
            institution.toStdString(), discipline.toStdString(), role.toStdString(), firstName.toStdString(),
            lastName.toStdString(), email.toStdString(), password.toStdString(), err));
    }

    QString getInstructorProfile(QJsonObject &request, ErrResp &err) override
    {
        return QString::fromStdString(api->getInstructorProfile(request, err));
    }
    QString setInstructorProfile(QJsonObject &profile, ErrResp &err) override
    {
        return QString::fromStdString(api->setInstructorProfile(profile, err));
    }
    QString updatePassword(QJsonObject &request, ErrResp &err) override
    {
        return QString::fromStdString(api->updatePassword(request, err));
    }

    NimbClickerAPI *api;
    // The institution ids the privacy text was asked for.
    QStringList privacyAsked;
};

// One Controller with the peer's cloud source registered, made once per
// test program (initTestCase), and reset before each test function.
class CloudUiRig
{
public:
    void setUp()
    {
        cloud.setUp();
        store = std::make_unique<MemoryCredentialStore>();
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        actions = std::make_unique<ActionList>(variables.get());
        manager = std::make_unique<BallotixNimbManager>(settings.get());
        api = std::make_unique<NimbClickerAPI>(nullptr, manager.get(), &protocol, false, &sleeper);
        source = std::make_unique<PeerCloudSource>(api.get());
        controller = std::make_unique<Controller>(settings.get(), nullptr, new SessionsParameters, nullptr,
                                                  manager.get(), actions.get());
        controller->addBaseInterface(source.get());
        QCOMPARE(manager->getController(), controller.get());
    }

    void reset()
    {
        QFile::remove(NimbConfigManager::filePath());
        store->entries.clear();
        peer().requests.clear();
        peer().clearScripts();
        source->privacyAsked.clear();
        serveFrom(peer().host());
    }

    CloudPeer &peer() { return cloud.peer; }

    // Sends the cloud service to another "127.0.0.1:port" (reset() brings
    // the peer back).
    void serveFrom(const QString &host)
    {
        QByteArray config = peer().globalConfig();
        config.replace(peer().host().toLatin1(), host.toLatin1());
        clsGlobalSettingsXml::resetFirstRead();
        WorkingFolder::writeGlobalConfig(config);
        paths = std::make_unique<ServerPath>(nullptr);
    }

    // A port of this machine where nobody listens.
    static QString closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("127.0.0.1:%1").arg(port);
    }

    // The account as a good sign-in leaves it, through the manager's store.
    void signIn(const QString &email, const QString &password)
    {
        ErrResp err;
        const QString reply = controller->login(email, password, err);
        QVERIFY(!err.bErr);
        NimbConfigManager *account = manager->accountStore();
        account->storeUserInfo(account->getConvertInfoToMAP(reply.trimmed(), password));
        QVERIFY(account->settFileExists());
    }

    CloudRig cloud;
    std::unique_ptr<MemoryCredentialStore> store;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<ActionList> actions;
    ProtocolNimbClicker protocol{false};
    NoSleep sleeper;
    std::unique_ptr<BallotixNimbManager> manager;
    std::unique_ptr<NimbClickerAPI> api;
    // Goes after the Controller that holds it.
    std::unique_ptr<PeerCloudSource> source;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<ServerPath> paths;
};

// Answers the privacy-terms dialog once it runs modally: Accept (after
// ticking its box) or Cancel; title receives its window title.
inline void answerPrivacyDialog(QObject *context, bool accept, QString *title)
{
    QTimer::singleShot(0, context, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *policy = qobject_cast<CanadianPrivacyPolicy *>(w);
            if (!policy || !policy->isVisible())
                continue;
            *title = policy->windowTitle();
            if (accept)
                policy->findChild<QCheckBox *>()->setChecked(true);
            policy->findChild<QDialogButtonBox *>()
                ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
            return;
        }
        answerPrivacyDialog(context, accept, title);
    });
}

// Screenshots go beside the test, not into the temporary working folder.
inline void keepScreenshotsBesideTest()
{
    if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
        qputenv("BALLOTIX_SCREENSHOT_DIR", (QDir::currentPath() + QStringLiteral("/screenshots")).toUtf8());
}

} // namespace cloudtest
