// The cloud vote source's account and course requests against the cloud
// peer: the service's course objects as course records, the replies that
// mean success, the network-error box, and the older service's operations,
// which the cloud protocol never sends.
#include "cloud/asynchhttprequest.h"
#include "cloud/nimbclickerexception.h"
#include "nimbbaserig.h"
#include "support/logcapture.h"
#include "support/messageboxanswerer.h"

#include <QJsonArray>
#include <QtTest>

#include <functional>

using namespace nimbbase;

namespace {

// The real protocol, raising where the transport could not reach the
// service: the facade turns that into its "Network error".
class UnreachableProtocol : public TagProtocol
{
public:
    std::string fetchCourseList() override { throw NimbClickerException("unreachable"); }
    // The failure is thrown and the ErrResp stays untouched, so the caller learns of it through
    // the exception alone.
    std::string requestArchiveNimbCourse(const std::string &, ErrResp &) override
    {
        throw NimbClickerException("unreachable");
    }
    std::string requestDeleteNimbCourse(const std::string &, ErrResp &) override
    {
        throw NimbClickerException("unreachable");
    }
};

// Turns a course record into one line of 17 fields separated by bars, so a single comparison
// covers the whole record and a failure prints all of it. The expected texts below depend on this
// order: a new field has to be added to each of them. Null ids are written as "null" to tell them
// from empty text.
QString describe(const WebServerCourse &c)
{
    QStringList meetings;
    for (qint64 t : c.m_meetingTimes)
        meetings << QString::number(t);
    auto flag = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    return QStringList{c.m_name,
                       c.m_idText,
                       c.m_id.isNull() ? QStringLiteral("null") : c.m_id.toString(QUuid::WithoutBraces),
                       c.m_institutionId.isNull() ? QStringLiteral("null")
                                                  : c.m_institutionId.toString(QUuid::WithoutBraces),
                       c.m_institutionName,
                       c.m_courseId,
                       c.m_term,
                       c.m_discipline,
                       QString::number(c.m_startDate),
                       QString::number(c.m_endDate),
                       meetings.join(','),
                       QString::number(c.m_baseDisplayMode),
                       flag(c.m_doScreenCapture),
                       flag(c.m_sendScreenCapture),
                       c.m_screenshotVisibility,
                       c.m_baseFrequencyCode1 + c.m_baseFrequencyCode2,
                       flag(c.m_archived)}
        .join('|');
}

// The record that results when an object has no usable value: seven meeting times of zero, display
// mode 1, both capture flags on, codes A and A, not archived. It begins with a bar because the
// name is empty, and the rows below use that to put a name or an id in front.
const QString defaults =
    QStringLiteral("||null|null|||||0|0|0,0,0,0,0,0,0|1|yes|yes|SHOW_ON_QUESTION_END|AA|no");
const QString coursesPath = QStringLiteral("/sarvon/v9/account/course/");
const QString infoPath = QStringLiteral("/sarvon/v6/course/info");

} // namespace

// Most tests build a fresh NimbRig, call the vote source, and compare its result with the peer's
// fixtures or with a scripted reply. The peer and the working folder are shared by the whole
// class.
class TestNimbBaseRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    NimbPeer cloud;

    // Adds up the requests of all four methods. Since the peer is shared and its record is not
    // emptied between tests, only the difference between two calls means anything.
    int allRequests() const
    {
        int n = 0;
        for (const char *method : {"GET", "PUT", "POST", "DELETE"})
            n += cloud.peer->countRequests(method);
        return n;
    }

private slots:
    // The working folder is created before the configuration is written, so that the file ends up
    // in the folder and not wherever the test was started.
    void initTestCase()
    {
        folder = std::make_unique<WorkingFolder>();
        cloud.setUp();
        cloud.writeGlobalConfig();
    }

    // Scripts are dropped before each test and data row, but recorded requests stay. Tests that
    // look at requests therefore take the last one or compare counts before and after.
    void init() { cloud.peer->clearScripts(); }

    // One course object of the service: as the course list gives it (with
    // its archived flag) and as the one-course request does (without).
    void courseObjects_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("single");
        // The object comes from the peer's own fixture file, while the expected text is written
        // out in full, so a change to the fixture has to be repeated there.
        const QByteArray fixture =
            QJsonDocument(
                CloudPeer::fixture("courses.json").toObject().value("courses").toArray().first().toObject())
                .toJson();
        // The course has two meeting times; the other five places are filled with zeros to reach
        // seven.
        const QString physics = QStringLiteral(
            "Physics 101|5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c|5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c|"
            "6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b|Northfield College|PHY-101|Fall 2026|Physics|"
            "1788249600000|1797926400000|1788336000000,1788508800000,0,0,0,0,0|1|yes|yes|"
            "SHOW_ON_QUESTION_END|AB|no");
        QTest::newRow("the fixture course") << fixture << physics << physics;
        // An empty settings object gives the same values as no settings at all. The name fills the
        // empty first field, which is why it can simply be put before the defaults.
        QTest::newRow("settings {}") << QByteArray(R"({"name":"Optics","settings":{}})")
                                     << "Optics" + defaults << "Optics" + defaults;
        // Settings of the wrong JSON type are ignored as a whole and do not make the course fail.
        QTest::newRow("settings not an object") << QByteArray(R"({"settings":7})") << defaults << defaults;
        // Each setting falls back on its own: the mode becomes 3 and sending is off, while the
        // missing first code stays A, giving "AD". A null visibility counts as missing and yields
        // the default.
        QTest::newRow("settings in part")
            << QByteArray(
                   R"({"settings":{"baseDisplayMode":3,"sendScreenCapture":false,"baseFrequencyCode2":"D",)"
                   R"("screenshotVisibility":null}})")
            << QStringLiteral("||null|null|||||0|0|0,0,0,0,0,0,0|3|yes|no|SHOW_ON_QUESTION_END|AD|no")
            << QStringLiteral("||null|null|||||0|0|0,0,0,0,0,0,0|3|yes|no|SHOW_ON_QUESTION_END|AD|no");
        // The record has room for seven times, so 8 and 9 are dropped. The start date 12.9 becomes
        // 12: the fraction is cut off, not rounded to 13.
        QTest::newRow("nine meeting times")
            << QByteArray(R"({"meetingTimes":[1,2,3,4,5,6,7,8,9],"startDate":12.9})")
            << QStringLiteral("||null|null|||||12|0|1,2,3,4,5,6,7|1|yes|yes|SHOW_ON_QUESTION_END|AA|no")
            << QStringLiteral("||null|null|||||12|0|1,2,3,4,5,6,7|1|yes|yes|SHOW_ON_QUESTION_END|AA|no");
        // A null date means not archived; the key being present is not enough.
        QTest::newRow("dateArchived null") << QByteArray(R"({"dateArchived":null})") << defaults << defaults;
        // The last field is the only "no" in the defaults, so the replacement changes just the
        // archived flag. The one-course form still expects "no" for the same object.
        QTest::newRow("dateArchived set") << QByteArray(R"({"dateArchived":1790000000000})")
                                          << QString(defaults).replace("|no", "|yes") << defaults;
        // The text is kept as received, while the UUID beside it becomes null, as does the
        // institution's. mid(1) removes the leading bar of the defaults, because "|course-7"
        // already supplies the empty name and the bar after it.
        QTest::newRow("id not a UUID")
            << QByteArray(R"({"id":"course-7","institutionId":"x"})")
            << QStringLiteral("|course-7") + defaults.mid(1) << QStringLiteral("|course-7") + defaults.mid(1);
    }
    void courseObjects()
    {
        QFETCH(QByteArray, object);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        // The same object is served in both shapes: inside a "courses" array for the list, and
        // bare for the one-course request.
        cloud.peer->script("GET", coursesPath, {200, "{\"courses\":[" + object + "]}", 0, false, false, 1});
        cloud.peer->script("GET", infoPath, {200, object, 0, false, false, 1});
        QStringList names;
        const QList<WebServerCourse> listed = rig.source->askCourseList("Physics 101", names, true);
        // The "Optics" row also yields one course here although "Physics 101" was asked for, so
        // the name passed in does not filter the list.
        QCOMPARE(listed.size(), 1);
        QTEST(describe(listed.first()), "listed");
        // The course list leaves the names argument untouched, even though a course was returned.
        QVERIFY(names.isEmpty());
        ErrResp err;
        const QList<WebServerCourse> single = rig.source->askOneCourseInfo(fixtureCourse, names, false, err);
        QCOMPARE(single.size(), 1);
        QTEST(describe(single.first()), "single");
    }

    void oneCourseReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("courses");
        // Text that is not JSON still gives one course made of defaults, and so does an array.
        // Only an empty body gives an empty list, so a caller cannot take a non-empty result as
        // proof that the course was read.
        QTest::newRow("no JSON") << 200 << QByteArray("<p>maintenance</p>") << QStringList{defaults};
        QTest::newRow("an array") << 200 << QByteArray("[1,2]") << QStringList{defaults};
        QTest::newRow("empty") << 200 << QByteArray() << QStringList();
    }
    void oneCourseReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        cloud.peer->script("GET", infoPath, {status, reply, 0, false, false, 1});
        QStringList names;
        ErrResp err;
        QStringList got;
        for (const WebServerCourse &course : rig.source->askOneCourseInfo(fixtureCourse, names, false, err))
            got << describe(course);
        QTEST(got, "courses");
    }

    void privacyText()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        QStringList names;
        ErrResp err;
        const QString institution = QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b");
        QCOMPARE(rig.source->askOneInstitutionPrivacyInfo(institution, names, false, err),
                 CloudPeer::fixture("privacy.json").toObject().value("privacyPolicyText").toString());
        // A JSON null must come back as empty text, neither as the word "null" nor as the policy's
        // name.
        cloud.peer->script(
            "GET", QStringLiteral("/sarvon/v1/institution/privacy/info/"),
            {200, R"({"privacyPolicyName":"Policy","privacyPolicyText":null})", 0, false, false, 1});
        QVERIFY(rig.source->askOneInstitutionPrivacyInfo(institution, names, false, err).isEmpty());
    }

    // "Network error" from the facade: the course list stays quiet, the
    // others tell the instructor in a box and fail.
    void networkError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("box");
        QTest::newRow("askCourseList") << "askCourseList" << false;
        QTest::newRow("askInstrDetails") << "askInstrDetails" << true;
        QTest::newRow("askRequestArchiveNimbCourse") << "askRequestArchiveNimbCourse" << true;
        QTest::newRow("askRequestDeleteNimbCourse") << "askRequestDeleteNimbCourse" << true;
        QTest::newRow("requestDeleteNimbCourse") << "requestDeleteNimbCourse" << true;
    }
    void networkError()
    {
        QFETCH(QString, operation);
        QFETCH(bool, box);
        // The rig takes the throwing protocol in place of its usual one, and no course is enabled,
        // so nothing has to succeed before the operation under test.
        NimbRig rig(new UnreachableProtocol);
        // Has to be in place before the operation runs, since a modal message box would otherwise
        // hold the test until someone closed it.
        MessageBoxAnswerer answerer;
        QStringList names;
        ErrResp err;
        QString result;
        // The operations return lists, flags or text. All are brought to text here so that one
        // comparison below serves every row.
        if (operation == "askCourseList")
            result = QString::number(rig.source->askCourseList("Physics 101", names, true).size());
        else if (operation == "askInstrDetails")
            result = QString::number(rig.source->askInstrDetails().size());
        else if (operation == "askRequestArchiveNimbCourse")
            result =
                QString::number(rig.source->askRequestArchiveNimbCourse(fixtureCourse, names, false, err));
        else if (operation == "askRequestDeleteNimbCourse")
            result =
                QString::number(rig.source->askRequestDeleteNimbCourse(fixtureCourse, names, false, err));
        else
            result = rig.source->requestDeleteNimbCourse(fixtureCourse, names, false, err);
        // Only requestDeleteNimbCourse() passes the facade's message on to its caller. For the
        // others an empty list and a failed flag both read as "0".
        QCOMPARE(result, operation == "requestDeleteNimbCourse" ? QStringLiteral("Network error") : "0");
        const QString product = rig.variables.webProductName;
        // The whole list is compared, so a second box would fail the row just like a missing one.
        QCOMPARE(
            answerer.seen,
            box ? QStringList{product + "|" + product +
                              ": Network or server error|A network or server error has occurred. The server "
                              "cannot be reached.\n\nPlease check your internet connection and try again."}
                : QStringList());
    }

    // The replies that count as success, for the requests whose result is
    // a flag.
    void successReplies()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        QStringList names;
        ErrResp err;
        // The archive request gets the peer's normal answer, which counts as success.
        QVERIFY(rig.source->askRequestArchiveNimbCourse(fixtureCourse, names, false, err));
        cloud.peer->script("DELETE", QStringLiteral("/sarvon/v1/account/course/delete/"),
                           {200, "", 0, false, false, 1});
        // Status 200 with an empty body is reported as a failure, so for deletion the reply's
        // content matters and not just its status.
        QVERIFY(!rig.source->askRequestDeleteNimbCourse(fixtureCourse, names, false, err));

        QJsonObject found;
        // This result runs the other way round from the two above: false when the reply brings
        // institutions, true when the body is empty, as the scripted reply below shows. Callers
        // must not treat true as "found".
        QVERIFY(!rig.source->searchInstitutions(found, QStringLiteral("north"), err));
        QVERIFY(!found.value("institutions").toArray().isEmpty());
        cloud.peer->script("POST", QStringLiteral("/sarvon/v1/search"), {200, "", 0, false, false, 1});
        QVERIFY(rig.source->searchInstitutions(found, QStringLiteral("north"), err));
        QVERIFY(rig.source->renameWebCourse(QStringLiteral("Physics 101"), QStringLiteral("Physics 102")));
    }

    // The institution goes first, as UUID text without braces; the names in
    // the order the dialog gives them.
    void accountCreation()
    {
        NimbRig rig;
        ErrResp err;
        // The id is given in upper case and with braces, and the body is expected in lower case
        // without them. It therefore has to be rewritten on the way and cannot be passed on as
        // typed.
        rig.source->instructorAccountCreation("Grace", "Hopper", "grace@example.edu", "pw-grace",
                                              "{6F1C2A9E-3B7D-4E5F-9A0B-1C2D3E4F5A6B}", "Physics", "Lecturer",
                                              err);
        QVERIFY(!err.bErr);
        // Takes the last creation request, because the peer's record is not emptied between tests.
        const QJsonObject body =
            cloud.peer->requestsTo("PUT", QStringLiteral("/sarvon/v3/account/create/facilitator"))
                .last()
                .json();
        QCOMPARE(body.value("institutionId").toString(),
                 QStringLiteral("6f1c2a9e-3b7d-4e5f-9a0b-1c2d3e4f5a6b"));
        QCOMPARE(body.value("firstName").toString(), QStringLiteral("Grace"));
        QCOMPARE(body.value("lastName").toString(), QStringLiteral("Hopper"));
        QCOMPARE(body.value("email").toString(), QStringLiteral("grace@example.edu"));
        QCOMPARE(body.value("discipline").toString(), QStringLiteral("Physics"));
        QCOMPARE(body.value("primaryRole").toString(), QStringLiteral("Lecturer"));
    }

    // Both forms of the account dialogs' lists answer alike.
    void disciplinesAndRoles()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        ErrResp err;
        const QJsonArray disciplines = rig.source->getCourseDisciplines(err);
        QVERIFY(!err.bErr);
        QVERIFY(!disciplines.isEmpty());
        // The form without an error argument must return the same list, so a dialog may use either
        // one.
        QCOMPARE(rig.source->getCourseDisciplines(), disciplines);
        QJsonArray ids;
        const QJsonArray roles = rig.source->getPrimaryRoles(ids, err);
        QCOMPARE(roles.size(), cloud.peer->primaryRoles.size());
        // Ids and roles are separate arrays matched by position, so their lengths must agree.
        QCOMPARE(ids.size(), roles.size());
        QCOMPARE(rig.source->getPrimaryRoles(), roles);
    }

    void transportsAndRoster()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        // The cast brings both pointers to the same type, which QCOMPARE requires.
        QCOMPARE(rig.source->getNimbProtocolObject(),
                 static_cast<QObject *>(rig.protocol->getCourseHttpRequest()));
        QCOMPARE(rig.source->getNimbProtocolAuxObject(),
                 static_cast<QObject *>(rig.protocol->getSessionHttpRequest()));
        // Course and session requests use two separate transport objects, so a signal connected to
        // one does not report the other's traffic.
        QVERIFY(rig.source->getNimbProtocolObject() != rig.source->getNimbProtocolAuxObject());
        QStringList names;
        ErrResp err;
        // The roster is returned as JSON text. It is parsed before the comparison so that spacing
        // and key order make no difference.
        QCOMPARE(
            QJsonDocument::fromJson(rig.source->askOneCourseRoster(fixtureCourse, names, false, err).toUtf8())
                .array(),
            cloud.peer->roster);
    }

    // Only a check on a cloud course, or a plain one, asks the facade.
    void networkCheck()
    {
        // No course is enabled on this rig. That is why the plain check succeeds and logs that the
        // course is not enabled, without any ping.
        NimbRig rig;
        LogCapture log;
        QVERIFY(rig.source->checkNetworkConnectionWithServer("Physics 101", false));
        QVERIFY(log.has("Course Not Enabled for WebClicker"));
        QVERIFY(!log.has("pingWS() return"));
        // Emptied between the two checks so that the ping line found afterwards can only come from
        // the second.
        log.clear();
        QVERIFY(rig.source->checkNetworkConnectionWithServer("Physics 101", true));
        QVERIFY(log.has("pingWS() return"));
    }

    // What only the older service answered: the cloud protocol sends
    // nothing for them.
    void olderServiceOperations()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        // Both counts are taken after the course is enabled, so requests made by that step are not
        // charged to the operations below.
        const int before = allRequests();
        const int lists = cloud.peer->countRequests("GET", coursesPath);
        MessageBoxAnswerer answerer;
        QString a, b, c, d;
        QVERIFY(!rig.source->getRegisteredForWebClickerId("1A2B3C4D", a, b, c, d, nullptr));
        QVERIFY(!rig.source->getRegisteredForWebClickerId("1A2B3C4D", QString("S1"), QString("Byron"),
                                                          QString("Ada"), QString(), nullptr));
        // An unanswered institution lookup gives an empty list and also tells the user in a box.
        QVERIFY(rig.source->askUnivList("12345", nullptr).isEmpty());
        // The list holds exactly one box, so the two lookups by clicker id before it failed
        // silently.
        QCOMPARE(answerer.seen,
                 QStringList{"|Invalid Institution Zip/Postal Code|Please check the Institution "
                             "ZIP/Postal Code entered; or contact support if you feel the "
                             "information is correct but does not exist in the database."});
        QVERIFY(!rig.source->RegisterInstructor("Physics 101"));
        QVERIFY(!rig.source->deleteWebCourse("Physics 101"));
        // Renaming reports success although nothing is sent, unlike registering and deleting,
        // which report failure. The result does not say that the service knows the new name.
        QVERIFY(rig.source->renameWebCourse("Physics 101", "Physics 102"));
        QVERIFY(rig.source->checkNetworkConnectionWithServer("Physics 101", false));
        // A cloud course list holds no older-service course of that name.
        QVERIFY(!rig.source->checkZuSession("Physics 101"));
        // Among all the calls above there is a single request, and since the next line rises by
        // one as well, it is the course list.
        QCOMPARE(allRequests(), before + 1);
        QCOMPARE(cloud.peer->countRequests("GET", coursesPath), lists + 1);
    }
};

// This main is used instead of the guiless one because the tests above raise message boxes, which
// need a GUI application object.
QTEST_MAIN(TestNimbBaseRequests)
#include "tst_nimbbaserequests.moc"
