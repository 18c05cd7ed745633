// The web-voting facade over the scripted protocol: what each request
// forwards, with or without the Base64 credentials; a protocol failure's
// fixed reply and disconnection report; the requests answered by the
// facade itself; and the protocol this build has.
#include "cloud/registerinstrparameters.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "eventrecorder.h"
#include "polling/controller/sessionsparameters.h"
#include "support/logcapture.h"
#include "support/scriptedprotocolwebclicker.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/protocolwebclickerzutest.h"
#include "webvoting/webbasemanagement.h"
#include "webvoting/webclickerapi.h"
#include "webvoting/webclickerexception.h"

#include <QtTest>

#include <boost/thread/thread.hpp>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// The account that Rig stores. The tests look for both values in the protocol's calls in Base64,
// and in the log in plain and encoded form, so they must be distinctive enough not to turn up in a
// log line by chance.
const QString email = QStringLiteral("ada@example.edu");
const QString password = QStringLiteral("s3cret-Pw");
// The forwarding row for sendDeleteSession expects this id as text without its braces, so the form
// that reaches the protocol differs from the literal here.
const QUuid sessionUuid = QUuid(QStringLiteral("{0e8f7d6c-5b4a-4938-8271-6a5b4c3d2e1f}"));

// Each facade request with fixed arguments, by the protocol's name for it.
std::map<QString, std::function<std::string(IWebClickerAPI &)>> requests()
{
    // The map is built anew on each call, and each lambda makes its own arguments, so no request
    // sees what an earlier one left behind. The keys double as the operation names of the scripted
    // protocol and as row names in forwarding_data; at() throws for a row whose name has no entry
    // here.
    return {
        {"getRegisteredForWebClickerId",
         [](IWebClickerAPI &api) { return api.getRegisteredForWebClickerId("W123"); }},
        {"GetUnivZOR", [](IWebClickerAPI &api) { return api.GetUnivZOR("90210"); }},
        {"fetchCourseList", [](IWebClickerAPI &api) { return api.fetchCourseList(); }},
        {"startSession",
         [](IWebClickerAPI &api) {
             WebServerCourse course;
             course.m_name = "Physics";
             return api.startSession(course);
         }},
        {"closeSession",
         [](IWebClickerAPI &api) {
             WebServerCourse course;
             course.m_name = "Physics";
             return api.closeSession(course);
         }},
        {"startPolling",
         [](IWebClickerAPI &api) {
             // Of these arguments the protocol records the 2 and the session text, giving the row
             // "2", "sess-9"; the null first argument leaves no trace in the call.
             SessionsParameters parameters;
             parameters.serviceSessionText = "sess-9";
             return api.startPolling(nullptr, 2, &parameters);
         }},
        {"stopPolling",
         [](IWebClickerAPI &api) {
             // Here the number comes from the parameters and not from an argument of its own:
             // questionIndex 4 is recorded as "4", ahead of the session text.
             SessionsParameters parameters;
             parameters.questionIndex = 4;
             parameters.serviceSessionText = "sess-9";
             return api.stopPolling(&parameters);
         }},
        {"FetchVotes", [](IWebClickerAPI &api) { return api.FetchVotes("sess-9"); }},
        {"registerInstructorZOR",
         [](IWebClickerAPI &api) {
             // Six fields are set, but the protocol records ten arguments. The two "000000" values
             // and the closing "True" and "False" in the expected row are not set here, so that
             // row also pins down what is sent when a caller leaves them alone.
             RegisterInstrParameters record;
             record.firstName = "Ada";
             record.middleInitial = "M";
             record.lastName = "Lovelace";
             record.courseName = "Physics";
             record.universityName = "North College";
             record.postalCode = "12345";
             return api.registerInstructorZOR(&record);
         }},
        {"deleteCourse",
         [](IWebClickerAPI &api) {
             std::string name = "Physics";
             bool done = false;
             return api.deleteCourse(name, done);
         }},
        {"renameCourse",
         [](IWebClickerAPI &api) {
             std::string from = "Physics", to = "Physics II";
             return api.renameCourse(from, to);
         }},
        {"sendCorrectAnswer",
         [](IWebClickerAPI &api) { return api.sendCorrectAnswer("B", 7, nullptr, true); }},
        {"sendDeleteQuestion",
         [](IWebClickerAPI &api) {
             // The error object only satisfies the signature; a failure of this request is judged
             // by the returned text.
             ErrResp err;
             return api.sendDeleteQuestion(nullptr, err);
         }},
        {"sendDeleteSession",
         [](IWebClickerAPI &api) {
             ErrResp err;
             return api.sendDeleteSession(sessionUuid, err);
         }},
    };
}

std::string encoded(const QString &text)
{
    // UTF-8 first, then standard Base64 with padding, which must match the facade's own encoding
    // byte for byte. The 15 bytes of the e-mail become 20 characters and the 9 of the password
    // become 12.
    return text.toUtf8().toBase64().toStdString();
}

QStringList texts(const std::vector<std::string> &values)
{
    // Converted to a QStringList so that QTEST can compare the recorded arguments with the data
    // column in one step and report the first difference.
    QStringList list;
    for (const std::string &value : values)
        list << QString::fromStdString(value);
    return list;
}

// The facade on the scripted protocol with a manager holding the account.
struct Rig
{
    // Direct delivery records an event before the call that raised it returns, so a test can
    // compare the names at once. Queued delivery is for events raised on another thread: they are
    // recorded on the receiving thread when its event loop runs.
    explicit Rig(Qt::ConnectionType delivery = Qt::DirectConnection)
        : manager(nullptr), api(&events, &manager, &protocol), recorder(&events, delivery)
    {
        manager.storeUserInfo(email, password);
    }
    // The order of these members matters. The facade and the recorder are built with pointers to
    // the events, manager and protocol, so they come after them and are destroyed before them.
    BaseManagementEventsQt events;
    BallotixZuManager manager;
    ScriptedProtocolWebClicker protocol;
    WebClickerAPI api;
    EventRecorder recorder;
};

} // namespace

class TestWebClickerApi : public QObject
{
    Q_OBJECT

private slots:
    void forwarding_data()
    {
        // Two columns describe the failure half of the test: failure is the fixed text returned in
        // place of a reply, and reportsLoss tells whether the base state closes with it.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reportsLoss");
        const QString network = QStringLiteral("Network error");
        const QString thrown = QStringLiteral("Exception thrown");
        // This request and fetchCourseList answer a failure with "Network error"; the other rows
        // expect "Exception thrown". A caller that compares the text has to know which one it
        // gets.
        QTest::newRow("getRegisteredForWebClickerId")
            << "getRegisteredForWebClickerId" << QStringList{"W123"} << false << network << true;
        QTest::newRow("GetUnivZOR") << "GetUnivZOR" << QStringList{"90210"} << false << thrown << true;
        QTest::newRow("fetchCourseList") << "fetchCourseList" << QStringList{} << true << network << true;
        QTest::newRow("startSession") << "startSession" << QStringList{"Physics"} << true << thrown << true;
        QTest::newRow("closeSession") << "closeSession" << QStringList{"Physics"} << true << thrown << true;
        QTest::newRow("startPolling")
            << "startPolling" << QStringList{"2", "sess-9"} << false << thrown << true;
        QTest::newRow("stopPolling") << "stopPolling" << QStringList{"4", "sess-9"} << false << thrown
                                     << true;
        QTest::newRow("FetchVotes") << "FetchVotes" << QStringList{"sess-9"} << true << thrown << true;
        QTest::newRow("registerInstructorZOR")
            << "registerInstructorZOR"
            << QStringList{"Ada",           "M",     "Lovelace", "Physics", "000000", "000000",
                           "North College", "12345", "True",     "False"}
            << true << thrown << true;
        QTest::newRow("deleteCourse") << "deleteCourse" << QStringList{"Physics"} << true << thrown << true;
        QTest::newRow("renameCourse")
            << "renameCourse" << QStringList{"Physics", "Physics II"} << true << thrown << true;
        // The null third argument is not among the recorded ones, and the flag arrives as
        // lower-case "true", unlike the "True" of registerInstructorZOR.
        QTest::newRow("sendCorrectAnswer")
            << "sendCorrectAnswer" << QStringList{"B", "7", "true"} << false << thrown << false;
        QTest::newRow("sendDeleteQuestion")
            << "sendDeleteQuestion" << QStringList{} << false << thrown << false;
        QTest::newRow("sendDeleteSession")
            << "sendDeleteSession" << QStringList{sessionUuid.toString(QUuid::WithoutBraces)} << false
            << thrown << false;
    }
    void forwarding()
    {
        // One rig serves three calls of the same request: a success, a protocol failure and a
        // foreign exception. The final count of 3 therefore also shows that the failed calls did
        // reach the protocol and were not repeated by the facade.
        QFETCH(QString, operation);
        QFETCH(bool, credentials);
        QFETCH(QString, failure);
        QFETCH(bool, reportsLoss);
        // Copied out of the map, because the map is a temporary that is gone at the end of this
        // statement.
        const auto request = requests().at(operation);
        const std::string name = operation.toStdString();
        Rig rig;
        // Started before the first request so that the search for secrets at the end covers all
        // three calls.
        LogCapture log;

        // The reply comes back unchanged.
        const std::string reply = ScriptedProtocolWebClicker::sessionReply("S-1");
        // A session reply is used for every operation, whatever it would really answer, since the
        // facade is expected to hand the text on without reading it.
        rig.protocol.setReply(name, reply);
        QCOMPARE(request(rig.api), reply);
        const std::vector<ScriptedProtocolWebClicker::Call> calls = rig.protocol.calls();
        // Checked before calls[0] is used, since a request that was not forwarded would leave the
        // list empty.
        QCOMPARE(int(calls.size()), 1);
        QCOMPARE(QString::fromStdString(calls[0].operation), operation);
        QTEST(texts(calls[0].arguments), "arguments");
        QCOMPARE(calls[0].withCredentials, credentials);
        if (credentials) {
            QCOMPARE(calls[0].email, encoded(email));
            QCOMPARE(calls[0].password, encoded(password));
        }

        // A protocol failure: the fixed reply, and the base reported lost
        // once, but not for the cloud-question requests.
        rig.api.baseManagement()->basePluggedIn();
        // Plugging in has just recorded "opening" and "open"; they are dropped so that only the
        // events of the failure remain.
        rig.recorder.names.clear();
        rig.protocol.failNext(name, ScriptedProtocolWebClicker::Failure::WebClicker);
        QCOMPARE(QString::fromStdString(request(rig.api)), failure);
        QCOMPARE(rig.recorder.names, reportsLoss ? QStringList{"disconnected"} : QStringList{});
        // This check has meaning only because the base was opened above: a base that starts closed
        // would look the same whether or not the loss was reported.
        QCOMPARE(rig.api.baseManagement()->isBaseOpen(), !reportsLoss);
        QVERIFY(log.has("Web Clicker Protocol Exception catch"));
        // The text carried by the exception is logged as well as the fixed line, so the cause can
        // still be found although the caller gets only the fixed reply.
        QVERIFY(log.has(QStringLiteral("scripted failure of %1").arg(operation)));

        // Any other exception is not the facade's to catch.
        rig.recorder.names.clear();
        rig.protocol.failNext(name, ScriptedProtocolWebClicker::Failure::Other);
        QVERIFY_EXCEPTION_THROWN(request(rig.api), std::runtime_error);
        // Holds for the rows with reportsLoss too: only a protocol failure counts as a lost base,
        // and an exception that passes through leaves the state alone.
        QVERIFY(rig.recorder.names.isEmpty());

        QCOMPARE(rig.protocol.count(name), 3);
        // Each credential is searched for as typed and in Base64, because the encoded form gives
        // the account away just as easily.
        for (const QString &secret : {email, password, QString::fromStdString(encoded(email)),
                                      QString::fromStdString(encoded(password))})
            QVERIFY2(!log.has(secret), qPrintable(secret));
    }

    void presenceIsPassedThrough()
    {
        Rig rig;
        // The letters are answered in order, T as present and F as absent.
        rig.protocol.scriptPings("TF", false);
        QVERIFY(rig.api.pingWS());
        QVERIFY(!rig.api.pingWS());
        rig.protocol.failNext("pingWS", ScriptedProtocolWebClicker::Failure::WebClicker);
        // Unlike the other requests, a ping lets the protocol's exception out, with no fixed reply
        // and no disconnection. Whoever calls it has to catch the exception and decide what it
        // means for the base.
        QVERIFY_EXCEPTION_THROWN(rig.api.pingWS(), WebClickerException);
        QVERIFY(rig.recorder.names.isEmpty());
        // The ping that threw is not counted here, whereas count() in the forwarding test does
        // include failed calls.
        QCOMPARE(rig.protocol.pings(), 2);
    }

    // The course list alone checks the account first, the e-mail before the
    // password; the other requests go out with whatever is kept.
    void courseListNeedsTheAccount_data()
    {
        QTest::addColumn<QString>("storedEmail");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no e-mail") << QString() << password
                                   << "<WebClickerException>Empty email</WebClickerException>";
        QTest::newRow("no password") << email << QString()
                                     << "<WebClickerException>Empty password</WebClickerException>";
        // With both missing, only the e-mail is reported, which shows that the check stops at the
        // first gap.
        QTest::newRow("neither") << QString() << QString()
                                 << "<WebClickerException>Empty email</WebClickerException>";
    }
    void courseListNeedsTheAccount()
    {
        QFETCH(QString, storedEmail);
        QFETCH(QString, storedPassword);
        QFETCH(QString, logged);
        Rig rig;
        // Replaces the complete account that the rig stored on construction.
        rig.manager.storeUserInfo(storedEmail, storedPassword);
        // With a real list waiting in the protocol, the empty result below can only come from the
        // facade stopping first.
        rig.protocol.setReply("fetchCourseList", ScriptedProtocolWebClicker::courseListReply(
                                                     {{"Physics", "12345", "North College", "", ""}}));
        LogCapture log;
        // The result is an empty string and not "Network error", so a caller can tell a missing
        // account from a failed connection; no loss of the base is reported either.
        QCOMPARE(rig.api.fetchCourseList(), std::string());
        QCOMPARE(rig.protocol.count("fetchCourseList"), 0);
        QCOMPARE(log.count({logged}), 1);
        QVERIFY(rig.recorder.names.isEmpty());

        // The same incomplete account does not hold back this request: its reply comes through,
        // and the kept e-mail is sent encoded as it stands.
        rig.protocol.setReply("FetchVotes", "<Polls/>");
        QCOMPARE(rig.api.FetchVotes("sess-1"), std::string("<Polls/>"));
        QCOMPARE(rig.protocol.calls().back().email, encoded(storedEmail));
    }

    void ownNameReplies_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("createCourse") << "createCourse";
        QTest::newRow("searchInstitutions") << "searchInstitutions";
        QTest::newRow("getInstructorProfile") << "getInstructorProfile";
        QTest::newRow("setInstructorProfile") << "setInstructorProfile";
        QTest::newRow("passwordReset") << "passwordReset";
        QTest::newRow("updatePassword") << "updatePassword";
    }
    void ownNameReplies()
    {
        QFETCH(QString, operation);
        Rig rig;
        WebServerCourse course;
        course.m_name = "Physics";
        QJsonObject object{{"email", email}};
        ErrResp err;
        std::string reply;
        // The last branch takes whatever name is left. A new row without a branch of its own would
        // run updatePassword and then fail on the comparison of the reply.
        if (operation == "createCourse")
            reply = rig.api.createCourse(course, err);
        else if (operation == "searchInstitutions")
            reply = rig.api.searchInstitutions(object, "north", err);
        else if (operation == "getInstructorProfile")
            reply = rig.api.getInstructorProfile(object, err);
        else if (operation == "setInstructorProfile")
            reply = rig.api.setInstructorProfile(object, err);
        else if (operation == "passwordReset")
            reply = rig.api.passwordReset(object, err);
        else
            reply = rig.api.updatePassword(object, err);
        QCOMPARE(QString::fromStdString(reply), "WebClickerAPI::" + operation);
        QVERIFY(rig.protocol.calls().empty());
        // The error object, the JSON object and the course are all handed over as variables, and
        // these checks show that none of them comes back changed.
        QVERIFY(!err.bErr);
        QCOMPARE(object, (QJsonObject{{"email", email}}));
        QCOMPARE(course.m_name, QString("Physics"));
    }

    // The protocol of this build answers nothing and sets nothing.
    void builtInProtocol()
    {
        // Built by hand because Rig is tied to the scripted protocol. The declaration order is the
        // same: what the facade points to comes before it.
        BaseManagementEventsQt events;
        EventRecorder recorder(&events, Qt::DirectConnection);
        BallotixZuManager manager(nullptr);
        // Without an account fetchCourseList would return empty before reaching the protocol, and
        // the loop below would prove nothing about it.
        manager.storeUserInfo(email, password);
        ProtocolWebClickerZuTest protocol;
        WebClickerAPI api(&events, &manager, &protocol);
        for (const auto &request : requests())
            QVERIFY2(request.second(api).empty(), qPrintable(request.first));
        QVERIFY(!api.pingWS());
        QVERIFY(!api.pingWSAlive());
        // Both starting values are needed: with false alone, a protocol that always set the flag
        // to false would pass unnoticed.
        for (bool given : {false, true}) {
            std::string name = "Physics";
            bool done = given;
            QVERIFY(api.deleteCourse(name, done).empty());
            QCOMPARE(done, given);
        }
        QVERIFY(recorder.names.isEmpty());
    }

    // A failed fetch on the collector's thread and a failed request on this
    // one at the same time: every disconnection reaches this thread, and the
    // account is read there while it is stored here.
    void failuresOnTwoThreads()
    {
        // Queued, because the collector raises events on its own thread while the recorder's list
        // is read on this one; the names are then added only here, and need no lock.
        Rig rig(Qt::QueuedConnection);
        const int rounds = 200;
        // Each operation has its own run of 200 failures, so the outcome of a call does not depend
        // on how the two threads interleave.
        rig.protocol.failNext("FetchVotes", ScriptedProtocolWebClicker::Failure::WebClicker, rounds);
        rig.protocol.failNext("GetUnivZOR", ScriptedProtocolWebClicker::Failure::WebClicker, rounds);
        // A plain int is enough: only the collector writes it, and this thread reads it after the
        // join.
        int workerFailures = 0;
        boost::thread collector([&] {
            for (int i = 0; i < rounds; ++i)
                workerFailures += rig.api.FetchVotes("sess-1") == "Exception thrown" ? 1 : 0;
        });
        int ownFailures = 0;
        for (int i = 0; i < rounds; ++i) {
            ownFailures += rig.api.GetUnivZOR("12345") == "Exception thrown" ? 1 : 0;
            // A further disconnection from this thread, sent directly to the base state that the
            // failing requests also report to.
            rig.api.baseManagement()->baseDisconnected();
            // The settings dialog may store the account while the collector reads it.
            rig.manager.storeUserInfo(email, password);
        }
        // The join must come before the counts are read; the time limit turns a deadlock between
        // the threads into a failed test.
        QVERIFY(collector.try_join_for(boost::chrono::seconds(20)));
        QCOMPARE(workerFailures, rounds);
        QCOMPARE(ownFailures, rounds);
        // Each round gives three disconnections: one from FetchVotes, one from GetUnivZOR and one
        // direct, so 600 in all. They are waited for because queued events arrive only while this
        // thread's event loop runs.
        QTRY_COMPARE(rig.recorder.names.size(), 3 * rounds);
        QCOMPARE(rig.recorder.names.count("disconnected"), 3 * rounds);
        QVERIFY(!rig.api.baseManagement()->isBaseOpen());
    }
};

// No window is needed, but the application object is: the queued events of the thread test are
// delivered through its event loop.
QTEST_GUILESS_MAIN(TestWebClickerApi)
#include "tst_webclickerapi.moc"
