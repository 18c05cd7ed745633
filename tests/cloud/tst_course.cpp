// The course, account and registration requests against the cloud peer.
#include "cloud/asynchhttprequest.h"
#include "cloud/course.h"
#include "cloud/credentials.h"
#include "cloudrig.h"
#include "core/buildswitches.h"
#include "support/logcapture.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The peer knows this course from the start; the roster and course requests are made with it.
const QString fixtureCourse = QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c");
const QString institution = QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b");

// The keys are sorted so that a row can list them in a fixed order. An empty body, or one that is
// no JSON object, gives an empty list, which is how rows without a body are compared.
QStringList keysOf(const QByteArray &body)
{
    QStringList keys = QJsonDocument::fromJson(body).object().keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// Sends each request of Course to the peer and checks both ends: what the peer received, and what
// came back in the reply and in ErrResp. One account and one set of credentials serve all tests,
// so no test may change the password or remove the fixture course.
class TestCourse : public QObject
{
    Q_OBJECT

    CloudRig rig;
    // Points to the record the peer itself keeps and is not owned here. It is set in
    // initTestCase(), before any row is built.
    CloudPeer::Account *account = nullptr;
    std::unique_ptr<Credentials> credentials;

    // Its three keys are the ones the registration rows expect in the body, so the record must
    // reach the peer with nothing added or dropped.
    const QJsonObject registrationRecord{
        {"product", "Ballotix"}, {"type", "INSTRUCTOR"}, {"version", "7.28.0"}};

    // Runs the operation of a table row.
    QString run(Course &course, const QString &op, ErrResp &err)
    {
        Credentials *a = credentials.get();
        if (op == "requestAllCourses")
            return course.requestAllCourses(a, err);
        if (op == "requestOneCourse")
            return course.requestOneCourse(a, fixtureCourse, err);
        // The id is passed in upper case while the row expects the lower-case path, so the request
        // must normalise it.
        if (op == "requestOneCourseRoster")
            return course.requestOneCourseRoster(a, fixtureCourse.toUpper(), false, err);
        // Passed in braces although the expected path has none: both spellings of an id must lead
        // to the same address.
        if (op == "requestOneInstitutionPrivacyInfo")
            return course.requestOneInstitutionPrivacyInfo(a, "{" + institution + "}", false, err);
        // The course is the sender and the record to be created at once. A new Course already has
        // an id, so "id" is among the expected body keys.
        if (op == "requestCourseCreation") {
            course.setName(QStringLiteral("Optics"));
            return course.requestCourseCreation(a, &course, err);
        }
        if (op == "requestArchiveCourse")
            return course.requestArchiveCourse(a, fixtureCourse, err);
        // Deletes a course made for this purpose, because the other rows still need the fixture
        // course.
        if (op == "requestDeleteCourse") {
            const QString doomed = QUuid::createUuid().toString(QUuid::WithoutBraces);
            rig.peer.courses.insert(doomed, QJsonObject{{"id", doomed}});
            return course.requestDeleteCourse(a, doomed, err);
        }
        if (op == "requestAutoComplete")
            return course.requestAutoComplete(a, QStringLiteral("north"), err);
        if (op == "requestGetInstructorProfile")
            return course.requestGetInstructorProfile(a, QJsonObject(), err);
        if (op == "requestUpdateInstructorProfile")
            return course.requestUpdateInstructorProfile(
                a, QJsonObject{{"firstName", "Ada"}, {"lastName", "King"}}, err);
        // Old and new password are the same, so the request is real but the account stays valid
        // for later tests.
        if (op == "requestUpdatePassword")
            return course.requestUpdatePassword(
                a, QJsonObject{{"old", account->password}, {"new", account->password}}, err);
        if (op == "requestPasswordReset")
            return course.requestPasswordReset(a, QJsonObject{{"email", account->email}}, err);
        if (op == "requestGetInstructorRegistrationServerTime")
            return course.requestGetInstructorRegistrationServerTime(a, false, err);
        // The first flag asks for an asynchronous call and the second for a fresh transport. With
        // both false the reply comes back as the return value.
        if (op == "requestInstructorRegistrationCreation")
            return course.requestInstructorRegistrationCreation(a, registrationRecord, false, false, err);
        if (op == "requestInstructorRegistrationLaunch")
            return course.requestInstructorRegistrationLaunch(a, registrationRecord, false, false, err);
        if (op == "requestInstructorRegistrationUpdate")
            return course.requestInstructorRegistrationUpdate(a, registrationRecord, false, false, err);
        if (op == "sendEventBeacon")
            return course.sendEventBeacon(a, QJsonObject{{"eventType", 5}, {"id", 1}}, false, false, err);
        // Ends the program, so a misspelt name in the table cannot pass as an empty reply.
        qFatal("no such operation");
    }

private slots:
    void initTestCase()
    {
        rig.setUp();
        account =
            &rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"), "Ada", "Byron");
        // The credentials take both ids from the peer's own account; otherwise its check of the
        // signatures would fail.
        credentials = std::make_unique<Credentials>(&rig.protocol);
        credentials->setUserId(account->userId);
        credentials->setSecKey(account->secKey);
    }

    // The tests count requests and read the first one, so each must start with an empty list and
    // without the scripted replies of another.
    void init()
    {
        rig.peer.requests.clear();
        rig.peer.clearScripts();
    }

    // One row for each operation, with the request expected at the peer. The account's id is
    // needed for a row already; that works because Qt Test runs initTestCase() before it asks for
    // the data.
    void everyOperation_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("bodyKeys");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("isSigned");

        const QByteArray json = "text/json;charset=UTF-8";
        const QString c = fixtureCourse;
        const QStringList none;
        const QStringList recordKeys{"product", "type", "version"};
        // The name serves twice, as the title of the row and as the first column, from which run()
        // picks the call.
        auto row = [](const char *op) -> QTestData & { return QTest::newRow(op) << QString::fromLatin1(op); };
        row("requestAllCourses") << QByteArray("GET") << "/sarvon/v9/account/course/"
                                 << "userId=" + account->userId.toString(QUuid::WithoutBraces) << none << json
                                 << true;
        row("requestOneCourse") << QByteArray("GET") << "/sarvon/v6/course/info"
                                << "id=" + c << none << json << true;
        row("requestOneCourseRoster")
            << QByteArray("GET") << "/sarvon/v1/roster/course/" + c << QString() << none << json << true;
        row("requestOneInstitutionPrivacyInfo")
            << QByteArray("GET") << "/sarvon/v1/institution/privacy/info/" + institution << QString() << none
            << json << true;
        // The body has no meetingTimes key because this course has none set; the key is left out
        // rather than sent empty.
        row("requestCourseCreation")
            << QByteArray("PUT") << "/sarvon/v10/account/course/create" << QString()
            << QStringList{"courseId",      "courseModules",   "discipline", "endDate",  "id",
                           "institutionId", "institutionName", "name",       "settings", "startDate",
                           "term"}
            << QByteArray("application/json;charset=UTF-8") << true;
        // The only row with an empty content type: this PUT has no body.
        row("requestArchiveCourse") << QByteArray("PUT") << "/sarvon/v7/account/course/archive/" + c
                                    << QString() << none << QByteArray() << true;
        // The path ends before the id, which is random for each run.
        row("requestDeleteCourse") << QByteArray("DELETE") << "/sarvon/v1/account/course/delete/" << QString()
                                   << none << json << true;
        row("requestAutoComplete") << QByteArray("POST") << "/sarvon/v1/search" << QString()
                                   << QStringList{"type", "value"} << json << true;
        row("requestGetInstructorProfile")
            << QByteArray("GET") << "/sarvon/v4/profile" << QString() << none << json << true;
        row("requestUpdateInstructorProfile") << QByteArray("PUT") << "/sarvon/v3/profile" << QString()
                                              << QStringList{"firstName", "lastName"} << json << true;
        row("requestUpdatePassword") << QByteArray("PUT") << "/sarvon/v1/password" << QString()
                                     << QStringList{"new", "old"} << json << true;
        row("requestPasswordReset") << QByteArray("PUT") << "/sarvon/v1/account/password/reset" << QString()
                                    << QStringList{"email"} << json << true;
        // From here on the rows are unsigned, and their paths lack the prefix that the signed
        // requests share.
        row("requestGetInstructorRegistrationServerTime")
            << QByteArray("GET") << "/v1/instructor/registration/server/time" << QString() << none << json
            << false;
        row("requestInstructorRegistrationCreation")
            << QByteArray("PUT") << "/v1/instructor/registration/application/insert" << QString()
            << recordKeys << json << false;
        row("requestInstructorRegistrationLaunch")
            << QByteArray("PUT") << "/v1/instructor/registration/analytics/launch" << QString() << recordKeys
            << json << false;
        row("requestInstructorRegistrationUpdate")
            << QByteArray("POST") << "/v1/instructor/registration/application/update" << QString()
            << recordKeys << json << false;
        row("sendEventBeacon") << QByteArray("POST") << "/log-event/" << QString()
                               << QStringList{"eventType", "id"} << json << false;
    }

    void everyOperation()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QStringList, bodyKeys);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, isSigned);

        // The second argument switches the beacons on; without it the sendEventBeacon row would
        // send nothing.
        Course course(&rig.protocol, true);
        ErrResp err;
        const QString reply = run(course, op, err);
        QVERIFY2(!err.bErr, qPrintable(err.errStr + ' ' + reply));
        QCOMPARE(err.httpStatus, 200);
        // Exactly one request, so a hidden retry or an extra log-in would fail the row.
        QCOMPARE(rig.peer.requests.size(), 1);
        const CloudPeerRequest &seen = rig.peer.requests.first();
        QCOMPARE(seen.method, method);
        // Only the start is compared, because the delete path goes on with an id that the row
        // cannot know.
        QVERIFY2(seen.path.startsWith(path), qPrintable(seen.path));
        QCOMPARE(seen.query.toString(QUrl::FullyEncoded), query);
        QCOMPARE(keysOf(seen.body), bodyKeys);
        QCOMPARE(seen.header("content-type"), contentType);
        QCOMPARE(seen.isSigned, isSigned);
        // The peer must find the signature valid on signed requests; on unsigned ones there is
        // none to confirm, so false is expected.
        QCOMPARE(seen.signatureOk, isSigned);
        // The reply comes back as the peer wrote it.
        QVERIFY(QJsonDocument::fromJson(reply.toUtf8()).isObject() ||
                QJsonDocument::fromJson(reply.toUtf8()).isArray());
    }

    // Texts that would change the path or the query if they were pasted into the address
    // unchecked.
    void invalidIdentifiersMakeNoRequest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("path") << QStringLiteral("../x");
        QTest::newRow("query") << QStringLiteral("1?a=b");
        QTest::newRow("empty") << QString();
        // This row and the next begin with a valid id, so a check that looks only at the start of
        // the text would let them through.
        QTest::newRow("id and more") << fixtureCourse + QStringLiteral("?a=b");
        QTest::newRow("id and a path") << fixtureCourse + QStringLiteral("/../../x");
    }

    void invalidIdentifiersMakeNoRequest()
    {
        QFETCH(QString, id);
        Course course(&rig.protocol, true);
        Credentials *a = credentials.get();
        // These five operations take an id from the caller and put it into the request address, so
        // each has to check it before it sends.
        const QList<std::function<QString(ErrResp &)>> operations{
            [&](ErrResp &e) { return course.requestOneCourse(a, id, e); },
            [&](ErrResp &e) { return course.requestOneCourseRoster(a, id, true, e); },
            [&](ErrResp &e) { return course.requestOneInstitutionPrivacyInfo(a, id, false, e); },
            [&](ErrResp &e) { return course.requestArchiveCourse(a, id, e); },
            [&](ErrResp &e) { return course.requestDeleteCourse(a, id, e); }};
        for (const auto &operation : operations) {
            // A new ErrResp for each call, so the error of one operation cannot stand in for the
            // next.
            ErrResp err;
            QVERIFY(operation(err).isEmpty());
            QVERIFY(err.bErr);
            QCOMPARE(err.errStr, QStringLiteral("Invalid identifier"));
        }
        QVERIFY(rig.peer.requests.isEmpty());
    }

    // With a null id the service chooses one: the request leaves the key out, and the id of the
    // reply is written into the course.
    void creationWithoutIdAdoptsTheService()
    {
        Course course(&rig.protocol, true);
        course.setId(QUuid());
        course.setName(QStringLiteral("Optics"));
        // Two slots that are not neighbours: they must be sent as a list of two values in slot
        // order, with no entry for the unset slots between them.
        course.m_meetingTimes[2] = 1788508800000.0;
        course.m_meetingTimes[5] = 1788768000000.0;
        course.setBaseDisplayMode(1);
        ErrResp err;
        const QString reply = course.requestCourseCreation(credentials.get(), &course, err);
        QVERIFY(!err.bErr);
        const QJsonObject sent = rig.peer.requests.first().json();
        QVERIFY(!sent.contains("id"));
        QCOMPARE(sent.value("meetingTimes").toArray(), (QJsonArray{1788508800000.0, 1788768000000.0}));
        // A null institution goes as the all-zero text.
        QCOMPARE(sent.value("institutionId").toString(),
                 QStringLiteral("00000000-0000-0000-0000-000000000000"));
        const QJsonObject settings = sent.value("settings").toObject();
        QCOMPARE(settings.value("resultsViewable").toString(), QStringLiteral("SHOW_NEVER"));
        QCOMPARE(settings.value("pollingTimerType").toString(), QStringLiteral("UP"));
        // The default of -1 makes a missing key fail; a plain toInt() would return 0 and hide it.
        QCOMPARE(settings.value("pollingTimerSecs").toInt(-1), 0);
        QCOMPARE(settings.value("baseFrequencyCode1").toString(), QStringLiteral("A"));
        QVERIFY(!settings.contains("sendScreenCapture"));
        QCOMPARE(sent.value("courseModules").toArray(), QJsonArray{"POLLING"});
        // The peer's reply, the course and the peer's own list must all agree on this id.
        const QString given = QJsonDocument::fromJson(reply.toUtf8()).object().value("id").toString();
        QVERIFY(!QUuid(given).isNull());
        QCOMPARE(course.getId(), QUuid(given));
        QVERIFY(rig.peer.courses.contains(given));
    }

    // A course that already has an id sends it and keeps it, whatever id the reply carries.
    void creationWithIdKeepsIt()
    {
        Course course(&rig.protocol, true);
        const QUuid own = QUuid::createUuid();
        course.setId(own);
        course.setInstitutionId(QUuid(institution));
        course.setName(QStringLiteral("Acoustics"));
        course.setScreenshotVisibility(QStringLiteral("SHOW_ON_SESSION_END"));
        course.setBaseFrequencyCodes(QStringLiteral("C"), QStringLiteral("D"));
        course.setDoScreenCapture(false);
        CloudPeer::Script other;
        // The reply carries another random id on purpose; if it repeated the course's own, the
        // last check could not tell "kept" from "adopted".
        other.body = "{\"id\":\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "\"}";
        rig.peer.script("PUT", QStringLiteral("/sarvon/v10/account/course/create"), other);
        ErrResp err;
        course.requestCourseCreation(credentials.get(), &course, err);
        const QJsonObject sent = rig.peer.requests.first().json();
        QCOMPARE(sent.value("id").toString(), own.toString(QUuid::WithoutBraces));
        QCOMPARE(sent.value("institutionId").toString(), institution);
        QVERIFY(!sent.contains("meetingTimes"));
        const QJsonObject settings = sent.value("settings").toObject();
        // The default here is true, so a missing key fails the check just as a wrong value would.
        QCOMPARE(settings.value("doScreenCapture").toBool(true), false);
        QCOMPARE(settings.value("screenshotVisibility").toString(), QStringLiteral("SHOW_ON_SESSION_END"));
        QCOMPARE(settings.value("baseFrequencyCode2").toString(), QStringLiteral("D"));
        QCOMPARE(course.getId(), own);
    }

    // A reply that cannot be parsed is handed back word for word; the id stays null and no
    // application error text is set.
    void creationReplyThatIsNoJsonLeavesTheRecord()
    {
        Course course(&rig.protocol, true);
        course.setId(QUuid());
        CloudPeer::Script html;
        html.body = "<html>maintenance</html>";
        rig.peer.script("PUT", QStringLiteral("/sarvon/v10/account/course/create"), html);
        ErrResp err;
        QCOMPARE(course.requestCourseCreation(credentials.get(), &course, err),
                 QStringLiteral("<html>maintenance</html>"));
        QVERIFY(course.getId().isNull());
        QVERIFY(err.appErrDesc.isEmpty());
    }

    // A null search text is sent as an empty value and not left out, and the peer then answers
    // with its whole list of institutions.
    void emptySearchIsStillSent()
    {
        Course course(&rig.protocol, true);
        ErrResp err;
        const QString reply = course.requestAutoComplete(credentials.get(), QString(), err);
        QCOMPARE(rig.peer.requests.first().json(), (QJsonObject{{"type", "institute"}, {"value", ""}}));
        QCOMPARE(QJsonDocument::fromJson(reply.toUtf8()).object().value("institutions").toArray().size(),
                 rig.peer.institutions.size());
    }

    // The call returns at once with an empty text and no error; the reply arrives later through
    // the signal of the transport.
    void asynchronousRegistrationIsStillHandled()
    {
        Course course(&rig.protocol, true);
        CloudPeer::Script held;
        held.body = "{\"id\":\"r-1\"}";
        // Keeps the peer from answering until releaseHeld(), so the empty return value cannot be
        // due to a reply that was merely quick.
        held.held = true;
        rig.peer.script("PUT", QStringLiteral("/v1/instructor/registration/application/insert"), held);
        // Connected before the call, so that the signal cannot be missed.
        QSignalSpy replies(course.getHttpRequest(), &AsynchHttpRequest::on_courseRosterReceived);
        ErrResp err;
        QVERIFY(course
                    .requestInstructorRegistrationCreation(credentials.get(), registrationRecord, true, false,
                                                           err)
                    .isEmpty());
        QVERIFY(!err.bErr);
        // The request has to arrive first; before that, releaseHeld() would have nothing to let
        // go.
        QTRY_COMPARE(rig.peer.requests.size(), 1);
        rig.peer.server.releaseHeld();
        QVERIFY(replies.wait(10000));
        QCOMPARE(replies.first().at(0).toString(), QStringLiteral("{\"id\":\"r-1\"}"));
    }

    // A fresh registration transport is separate from the main one, and the next fresh one takes
    // its place.
    void freshTransportsReplaceEachOther()
    {
        Course course(&rig.protocol, true);
        ErrResp err;
        course.requestGetInstructorRegistrationServerTime(credentials.get(), true, err);
        // A QPointer turns null when its object is deleted, which is what shows below that the
        // first transport is gone.
        QPointer<AsynchHttpRequest> first = course.getRegistrationHttpRequest();
        QVERIFY(first);
        QVERIFY(first != course.getHttpRequest());
        course.requestInstructorRegistrationLaunch(credentials.get(), registrationRecord, false, true, err);
        QVERIFY(!err.bErr);
        AsynchHttpRequest *second = course.getRegistrationHttpRequest();
        QVERIFY(second && second != first.data());
        // Polled rather than checked once, because the old transport may be deleted only when the
        // event loop runs.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(rig.peer.requests.size(), 2);
    }

    // The first row takes whatever value the build has, the second forces the switch on, so
    // sending is covered in either case.
    void beaconFollowsItsSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("production value") << BuildSwitches::analyticsBeacons;
        QTest::newRow("on") << true;
    }

    void beaconFollowsItsSwitch()
    {
        QFETCH(bool, on);
        Course course(&rig.protocol, on);
        ErrResp err;
        // A marker value. With the switch off the call must not touch err, so 33 stays; with it on
        // err is reset and reads -1 after the request.
        err.errCode = 33;
        course.sendEventBeacon(credentials.get(), QJsonObject{{"eventType", 6}}, false, false, err);
        QCOMPARE(rig.peer.requestsTo("POST", QStringLiteral("/log-event/")).size(), on ? 1 : 0);
        QCOMPARE(err.errCode, on ? -1 : 33);
    }

    // Makes requests whose bodies, replies or query hold personal data and passwords, then
    // searches each captured line for them.
    void logsHoldNoReplyBody()
    {
        // Created before the course, so everything logged from its construction on is captured.
        LogCapture log;
        Course course(&rig.protocol, true);
        ErrResp err;
        course.requestOneCourseRoster(credentials.get(), fixtureCourse, false, err);
        course.requestGetInstructorProfile(credentials.get(), QJsonObject(), err);
        course.requestUpdatePassword(
            credentials.get(), QJsonObject{{"old", account->password}, {"new", account->password}}, err);
        course.requestAllCourses(credentials.get(), err);
        QVERIFY(!err.bErr);
        // Without any line the loop below would pass without having checked anything.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines())
            for (const char *secret : {"Okafor", "S-100234", "students.example.edu", "ada@example.edu",
                                       "Byron", "pw-ada", "Physics 101", "userId="})
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestCourse)
#include "tst_course.moc"
