// The cloud service manager with a Controller whose cloud source goes
// through the facade and the real protocol to the cloud peer: when the
// current course counts as a cloud course, and what the account file holds
// afterwards.
#include "cloud/ballotixnimbmanager.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/nimbconfigmanager.h"
#include "cloud/protocolnimbclicker.h"
#include "cloudrig.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/buildswitches.h"
#include "engine/device/isleeper.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "support/memorycredentialstore.h"
#include "support/testvotesource.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The peer knows this course without the test adding it: the "cloud course" row finds it, while
// the random id of "unknown course" is not found.
const QString fixtureCourse = QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c");

// Each wait returns at once, so a pause the facade takes through this sleeper costs the test no
// time.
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

// A cloud source reduced to the two requests the manager makes, through
// the facade.
class FacadeSource : public TestVoteSource
{
public:
    // Keeps the raw pointer without owning it, so the facade must outlive the source. The tests
    // declare the facade first, which destroys it last.
    FacadeSource(NimbClickerAPI *api, QStringList *log) : TestVoteSource(2, log), api(api) {}

    // Only converts between Qt and standard strings. The facade fills err directly, so the caller
    // sees its failure unchanged.
    QString login(const QString &email, const QString &password, ErrResp &err) override
    {
        return QString::fromStdString(api->login(email.toStdString(), password.toStdString(), err));
    }
    // Turns the facade's reply into a list of no course or one course. The list and the flag of
    // the signature are ignored, and only id and name are filled in.
    QList<WebServerCourse> askOneCourseInfo(const QString &courseId, QStringList &, bool,
                                            ErrResp &err) override
    {
        const std::string reply = api->fetchOneCourse(courseId.toStdString(), err);
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
        // Text that is no JSON object parses to an empty object and ends here too, so a failed
        // request and the scripted "{}" both give an empty list, not a course with a null id.
        if (!object.contains(QStringLiteral("id")))
            return {};
        WebServerCourse course;
        course.m_id = QUuid(object.value(QStringLiteral("id")).toString());
        course.m_name = object.value(QStringLiteral("name")).toString();
        return {course};
    }

    NimbClickerAPI *api;
};

} // namespace

// Checks the manager's two verdicts against what reached the peer and what the account file holds.
// The variables, settings and actions are built once and shared by all tests; init() resets only
// the file, the credential store and the peer, so a test that depends on the course id must set it
// itself.
class TestBallotixNimbManager : public QObject
{
    Q_OBJECT

    CloudRig rig;
    std::unique_ptr<MemoryCredentialStore> store;
    // Declared before settings and actions, which are given a raw pointer to it: members are
    // destroyed in reverse order, so it outlives both.
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<ActionList> actions;
    NoSleep sleeper;

    // A file that cannot be opened reads as empty, so "no file before and none after" compares as
    // unchanged.
    static QByteArray accountFile()
    {
        QFile file(NimbConfigManager::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The account store as a past log-in left it.
    static void storeAccount(const QString &email, const QString &password)
    {
        // The account goes through the manager's own conversion and store calls, so the file has
        // the format the code under test writes. Both ids are random and differ from the peer's,
        // which is how a later log-in shows up as a changed file.
        NimbConfigManager account;
        const QJsonObject reply{{"userid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {"seckey", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {"email", email},
                                {"firstName", "Ada"}};
        account.storeUserInfo(account.getConvertInfoToMAP(
            QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), password));
    }

private slots:
    void initTestCase()
    {
        rig.setUp();
        store = std::make_unique<MemoryCredentialStore>();
        rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"), "Ada", "Byron");
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        actions = std::make_unique<ActionList>(variables.get());
    }

    // Runs before each row. Without it a stored account would reach the "no account file" row, a
    // scripted "{}" would answer the next row's course request, and the request counts would add
    // up.
    void init()
    {
        QFile::remove(NimbConfigManager::filePath());
        store->entries.clear();
        rig.peer.requests.clear();
        rig.peer.clearScripts();
    }

    // The first three rows each take away one precondition (course id, cloud presence, account
    // file) and expect no request at all. The other rows have all three and differ in what the
    // peer answers.
    void courseEnabled_data()
    {
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("password");       // empty: no account file
        QTest::addColumn<QByteArray>("courseReply"); // empty: the peer's own
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("fileRewritten");
        QTest::newRow("no course id") << "" << true << "pw-ada" << QByteArray() << false << 0 << false;
        QTest::newRow("no cloud presence")
            << fixtureCourse << false << "pw-ada" << QByteArray() << false << 0 << false;
        QTest::newRow("no account file")
            << fixtureCourse << true << "" << QByteArray() << false << 0 << false;
        // Both expected requests are log-ins; the course is never asked for, and the stored
        // account stays as it was.
        QTest::newRow("failed log-in")
            << fixtureCourse << true << "wrong" << QByteArray() << false << 2 << false;
        // One log-in and one course request. The verdict is false, yet the file is rewritten,
        // because the log-in itself succeeded.
        QTest::newRow("empty course reply")
            << fixtureCourse << true << "pw-ada" << QByteArray("{}") << false << 2 << true;
        QTest::newRow("unknown course") << QUuid::createUuid().toString(QUuid::WithoutBraces) << true
                                        << "pw-ada" << QByteArray() << false << 2 << true;
        QTest::newRow("cloud course")
            << fixtureCourse << true << "pw-ada" << QByteArray() << true << 2 << true;
    }
    // Builds the whole chain for each row: the manager is handed to the controller, the controller
    // gets the source, and the source calls the facade, which talks to the peer through the
    // protocol.
    void courseEnabled()
    {
        QFETCH(QString, courseId);
        QFETCH(bool, present);
        QFETCH(QString, password);
        QFETCH(QByteArray, courseReply);
        QFETCH(bool, enabled);
        QFETCH(int, requests);
        QFETCH(bool, fileRewritten);

        ProtocolNimbClicker protocol(false);
        BallotixNimbManager manager(settings.get());
        NimbClickerAPI api(nullptr, &manager, &protocol, true, &sleeper);
        Controller controller(settings.get(), nullptr, new SessionsParameters, nullptr, &manager,
                              actions.get());
        QStringList log;
        FacadeSource source(&api, &log);
        controller.addBaseInterface(&source);
        // The flag already reads true once the source is registered, so the row's own value has to
        // be set after this point.
        QVERIFY(controller.isCloudPresent());
        controller.setCloudPresent(present);
        settings->setCourseId(courseId);
        // An empty password means that no account file is written, rather than one with an empty
        // password.
        if (!password.isEmpty())
            storeAccount(QStringLiteral("ada@example.edu"), password);
        if (!courseReply.isEmpty())
            rig.peer.script("GET", QStringLiteral("/sarvon/v6/course/info"),
                            {200, courseReply, 0, false, false, 1});
        // Taken after the account is stored and before the manager is first asked, so a difference
        // later can only come from the manager's calls.
        const QByteArray before = accountFile();

        QCOMPARE(manager.isNimbCourseEnabled(), enabled);
        // The requests are counted after both calls, so this second verdict must not ask the cloud
        // again: "cloud course" expects 2 in total, one log-in and one course request.
        QCOMPARE(manager.isCourseEnabled(), enabled && !password.isEmpty());
        // A failed log-in is sent twice; the course is asked once.
        QCOMPARE(rig.peer.requestsTo("PUT", QStringLiteral("/sarvon/v1/account/login")).size() +
                     rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v6/course/info")).size(),
                 requests);
        // Stricter than the sum above, which covers two paths only: here no request of any kind
        // may have arrived.
        if (requests == 0)
            QVERIFY(rig.peer.requests.isEmpty());
        const QByteArray after = accountFile();
        QCOMPARE(after != before, fileRewritten);
        // The file must now hold the peer's user id in place of the random one, and the security
        // key must not appear in it as plain text.
        if (fileRewritten) {
            const CloudPeer::Account &account = rig.peer.accounts.first();
            QVERIFY(after.contains(account.userId.toString(QUuid::WithoutBraces).toUtf8()));
            QVERIFY(!after.contains(account.secKey.toString(QUuid::WithoutBraces).toUtf8()));
        }
        // With the file gone the verdict turns false at once, so it depends on the file at the
        // time of the call and not on the earlier answer.
        if (enabled) {
            QVERIFY(QFile::remove(NimbConfigManager::filePath()));
            QVERIFY(!manager.isCourseEnabled());
        }
    }

    // The presence flag follows the cloud source's base reports.
    void presenceFollowsTheSource()
    {
        // No source is registered here. The flag is cleared before each of the two reports, so
        // each must raise it by itself.
        BallotixNimbManager manager(settings.get());
        Controller controller(settings.get(), nullptr, new SessionsParameters, nullptr, &manager,
                              actions.get());
        controller.setCloudPresent(false);
        controller.nimbBaseFound();
        QVERIFY(controller.isCloudPresent());
        controller.setCloudPresent(false);
        controller.nimbBaseConnected();
        QVERIFY(controller.isCloudPresent());
    }

    // At the production switch no cloud source is registered: the course is
    // not a cloud course and nothing reaches the network.
    void productionSwitch()
    {
        ProtocolNimbClicker protocol(false);
        BallotixNimbManager manager(settings.get());
        NimbClickerAPI api(nullptr, &manager, &protocol, BuildSwitches::webAndCloudSources);
        Controller controller(settings.get(), nullptr, new SessionsParameters, nullptr, &manager,
                              actions.get());
        QStringList log;
        FacadeSource source(&api, &log);
        if (BuildSwitches::webAndCloudSources)
            controller.addBaseInterface(&source);
        settings->setCourseId(fixtureCourse);
        // The account and the course id are the ones that succeed in the "cloud course" row, so
        // neither can be the reason for the false verdicts below.
        storeAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"));
        QVERIFY(!manager.isNimbCourseEnabled());
        QVERIFY(!manager.isCourseEnabled());
        // Waits for the connect thread to end and then handles the pending events, so a request it
        // caused has had the chance to be recorded before the list is checked.
        QTRY_VERIFY_WITH_TIMEOUT(api.connectThreadFinished(), 5000);
        QCoreApplication::processEvents();
        QVERIFY(rig.peer.requests.isEmpty());
    }
};

QTEST_MAIN(TestBallotixNimbManager)
#include "tst_ballotixnimbmanager.moc"
