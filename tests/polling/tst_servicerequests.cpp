/*
 * Checks that the Controller passes account and course requests to the vote sources of the right
 * type and hands back their answers. requestTable holds one call per request with fixed arguments
 * and turns the result and out-arguments into text, while ServiceSource writes down what arrives
 * and returns recognisable replies. The data rows tie the two together: the request name picks the
 * call, and the other columns give the source, the recorded text, the result, and the result when
 * no such source is registered. Rig holds the Controller and the sources, which a test must
 * register before they can be asked. Further tests cover several sources of one type, a log-in
 * without a source, and what the logs may contain.
 */
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/pollingfixture.h"
#include "support/logcapture.h"
#include "support/testvotesource.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

namespace {

// The text overloads give the notes and results one fixed form that the data rows can spell out. A
// list holding only d becomes [d], and an empty one becomes [].
QString text(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Compact form has no spaces or line breaks, so the record with k set to 1 reads {"k":1} in the
// rows.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString text(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Pointers are compared with nullptr before they come here. A bare const char* would also pick
// this overload, by conversion to bool, so literals have to be wrapped as QString.
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A web or cloud source that notes each account or course request with its
// arguments, whether the wait cursor was up meanwhile, and marks the
// caller's error record, so the test sees what reached it.
class ServiceSource : public TestVoteSource
{
public:
    // The name goes into the replies, and the protocol object gets a name too, so a result such as
    // "cloud reply" or "cloud protocol" tells which source gave it.
    ServiceSource(int type, const QString &name) : TestVoteSource(type, nullptr), name(name)
    {
        protocol.setObjectName(name + QStringLiteral(" protocol"));
    }

    // calls and cursors grow together in note, so entries at the same index belong to the same
    // request.
    QStringList calls;
    QList<bool> cursors;
    QString name;
    QObject protocol;

    // The call is noted before details grows, so the note shows the list as the caller sent it,
    // [d], while the caller gets two entries back. The added line is personal detail that
    // logsCountsOnly later looks for in the logs.
    QList<WebServerCourse> askCourseList(const QString &course, QStringList &details, bool flag) override
    {
        note(QStringLiteral("askCourseList %1 %2 %3").arg(course, text(details), text(flag)), nullptr);
        details << QStringLiteral("Dr. Ann Lee, ann.lee@example.edu");
        return courses(QStringLiteral("Chem"));
    }
    // Two requests end here: askOneCourseInfo on the web source with the course name Chem, and
    // askOneNimbCourseInfo on the cloud source with the course id C-42. Only the second passes on
    // the error record of the caller, which is why their error columns differ.
    QList<WebServerCourse> askOneCourseInfo(const QString &id, QStringList &details, bool flag,
                                            ErrResp &err) override
    {
        note(QStringLiteral("askOneCourseInfo %1 %2 %3").arg(id, text(details), text(flag)), &err);
        return courses(QStringLiteral("Chem"));
    }
    QString askOneCourseRoster(const QString &id, QStringList &details, bool flag, ErrResp &err) override
    {
        note(QStringLiteral("askOneCourseRoster %1 %2 %3").arg(id, text(details), text(flag)), &err);
        return reply();
    }
    QString askOneInstitutionPrivacyInfo(const QString &id, QStringList &details, bool flag,
                                         ErrResp &err) override
    {
        note(QStringLiteral("askOneInstitutionPrivacyInfo %1 %2 %3").arg(id, text(details), text(flag)),
             &err);
        return reply();
    }
    bool askRequestArchiveNimbCourse(const QString &id, QStringList &details, bool flag,
                                     ErrResp &err) override
    {
        note(QStringLiteral("askRequestArchiveNimbCourse %1 %2 %3").arg(id, text(details), text(flag)), &err);
        return true;
    }
    bool askRequestDeleteNimbCourse(const QString &id, QStringList &details, bool flag, ErrResp &err) override
    {
        note(QStringLiteral("askRequestDeleteNimbCourse %1 %2 %3").arg(id, text(details), text(flag)), &err);
        return true;
    }
    // The arg call with several strings fills all places in one pass, so a percent sign inside the
    // JSON text would not be taken for a place marker. The two flags are noted apart, so swapping
    // them shows.
    QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &t, bool flag,
                                               ErrResp &err, bool secure) override
    {
        note(QStringLiteral("createInstructorRegistrationRecord %1 %2 %3 %4")
                 .arg(text(record), t, text(flag), text(secure)),
             &err);
        return reply();
    }
    QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &t, bool flag,
                                               ErrResp &err, bool secure) override
    {
        note(QStringLiteral("updateInstructorRegistrationRecord %1 %2 %3 %4")
                 .arg(text(record), t, text(flag), text(secure)),
             &err);
        return reply();
    }
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &t, bool flag,
                                                   ErrResp &err, bool secure) override
    {
        note(QStringLiteral("instructorRegistrationRecordUponLaunch %1 %2 %3 %4")
                 .arg(text(record), t, text(flag), text(secure)),
             &err);
        return reply();
    }
    // The value is inserted after the note and must come back through the out-argument, which the
    // row shows as {"time":42} behind the reply.
    QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err,
                                                bool secure) override
    {
        note(QStringLiteral("getInstructorRegistrationServerTime %1 %2").arg(text(flag), text(secure)), &err);
        result.insert(QStringLiteral("time"), 42);
        return reply();
    }
    QString sendEventBeacon(const QJsonObject &beacon, const QString &t, bool flag, ErrResp &err,
                            bool secure) override
    {
        note(QStringLiteral("sendEventBeacon %1 %2 %3 %4").arg(text(beacon), t, text(flag), text(secure)),
             &err);
        return reply();
    }
    // The note keeps the name as it arrived, Bio, and the change made afterwards shows that the
    // Controller passes on the course object of the caller and not a copy: the result ends in "Bio
    // (created)".
    QString createWebCourse(WebServerCourse &course, ErrResp &err) override
    {
        note(QStringLiteral("createWebCourse %1").arg(course.m_name), &err);
        course.m_name += QStringLiteral(" (created)");
        return reply();
    }
    // There is no error record in this signature, so the row for this request expects the record
    // of the caller to stay unchanged.
    bool deleteWebCourse(const QString &id) override
    {
        note(QStringLiteral("deleteWebCourse %1").arg(id), nullptr);
        return true;
    }
    bool RegisterInstructor(const QString &t) override
    {
        note(QStringLiteral("RegisterInstructor %1").arg(t), nullptr);
        return true;
    }
    // Only whether the pointer is set is noted. It must not be followed, because the table passes
    // a made-up address.
    QStringList askUnivList(const QString &postalCode, BallotixZuSettings *zu) override
    {
        note(QStringLiteral("askUnivList %1 %2").arg(postalCode, text(zu != nullptr)), nullptr);
        return {name + QStringLiteral(" university")};
    }
    // Four different digits make the order of the out-arguments visible: 1234 in the result means
    // that none were swapped on the way.
    bool getRegisteredForWebClickerId(const QString &id, QString &first, QString &second, QString &third,
                                      QString &fourth, BallotixZuSettings *zu) override
    {
        note(QStringLiteral("getRegisteredForWebClickerId %1 %2").arg(id, text(zu != nullptr)), nullptr);
        first = QStringLiteral("1");
        second = QStringLiteral("2");
        third = QStringLiteral("3");
        fourth = QStringLiteral("4");
        return true;
    }
    // The reply carries an id and a token on purpose. The Controller must return it unchanged, yet
    // neither value may turn up in the logs that logsCountsOnly reads.
    QString login(const QString &email, const QString &password, ErrResp &err) override
    {
        note(QStringLiteral("login %1 %2").arg(email, password), &err);
        return QStringLiteral("{\"userid\":\"u-17\",\"seckey\":\"tok-Zq81x\"}");
    }
    QString instructorAccountCreation(const QString &a, const QString &b, const QString &c, const QString &d,
                                      const QString &e, const QString &f, const QString &g,
                                      ErrResp &err) override
    {
        note(QStringLiteral("instructorAccountCreation %1 %2 %3 %4 %5 %6 %7").arg(a, b, c, d, e, f, g), &err);
        return reply();
    }
    QString passwordReset(QJsonObject &request, ErrResp &err) override
    {
        note(QStringLiteral("passwordReset %1").arg(text(request)), &err);
        return reply();
    }
    QString updatePassword(QJsonObject &request, ErrResp &err) override
    {
        note(QStringLiteral("updatePassword %1").arg(text(request)), &err);
        return reply();
    }
    // As with login, the institution and address in this reply are there to be returned to the
    // caller but kept out of the logs.
    QString getInstructorProfile(QJsonObject &request, ErrResp &err) override
    {
        note(QStringLiteral("getInstructorProfile %1").arg(text(request)), &err);
        return QStringLiteral("{\"institutionName\":\"Harbour College\",\"email\":\"ann.lee@example.edu\"}");
    }
    QString setInstructorProfile(QJsonObject &profile, ErrResp &err) override
    {
        note(QStringLiteral("setInstructorProfile %1").arg(text(profile)), &err);
        return reply();
    }
    // Putting the name of the source into the result shows both that the object of the caller was
    // filled and by whom: {"found":"cloud"}.
    bool searchInstitutions(QJsonObject &result, const QString &t, ErrResp &err) override
    {
        note(QStringLiteral("searchInstitutions %1").arg(t), &err);
        result.insert(QStringLiteral("found"), name);
        return true;
    }
    QJsonArray getCourseDisciplines(ErrResp &err) override
    {
        note(QStringLiteral("getCourseDisciplines"), &err);
        return QJsonArray{QString(name + QStringLiteral(" chemistry"))};
    }
    // roleIds goes in and comes out. It is noted with r0 alone, then r1 is added, so the row
    // expects ["r0"] in the call and ["r0","r1"] in the result.
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) override
    {
        note(QStringLiteral("getPrimaryRoles %1").arg(text(roleIds)), &err);
        roleIds.append(QStringLiteral("r1"));
        return QJsonArray{QStringLiteral("Lecturer")};
    }
    // The number needs an arg call of its own, because the form with several arguments takes only
    // strings. Each call fills the lowest markers still left, so the last one fills places 3 to 5.
    QString sendCorrectAnswer(const QString &answer, const unsigned int &id, QUuid uuid,
                              NimbQuestion *question, bool set) override
    {
        note(QStringLiteral("sendCorrectAnswer %1 %2 %3 %4 %5")
                 .arg(answer)
                 .arg(id)
                 .arg(uuid.toString(QUuid::WithoutBraces), text(question != nullptr), text(set)),
             nullptr);
        return reply();
    }
    QString sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override
    {
        note(QStringLiteral("sendDeleteQuestion %1").arg(text(question != nullptr)), &err);
        return reply();
    }
    QString sendDeleteSession(QUuid uuid, ErrResp &err) override
    {
        note(QStringLiteral("sendDeleteSession %1").arg(uuid.toString(QUuid::WithoutBraces)), &err);
        return reply();
    }
    QObject *getNimbProtocolObject() override
    {
        note(QStringLiteral("getNimbProtocolObject"), nullptr);
        return &protocol;
    }

private:
    // Runs inside the request, which is the only time the wait cursor can be seen; the tests check
    // separately that it is gone afterwards. The 7 written to the error record differs from the -1
    // of a fresh one, so it proves that the record of the caller itself was handed down. Requests
    // without a record pass nullptr.
    void note(const QString &call, ErrResp *err)
    {
        calls << call;
        cursors << (QGuiApplication::overrideCursor() &&
                    QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        if (err)
            err->errCode = 7;
    }
    QString reply() const { return name + QStringLiteral(" reply"); }
    static QList<WebServerCourse> courses(const QString &courseName)
    {
        WebServerCourse course;
        course.m_name = courseName;
        return {course};
    }
};

const QUuid someUuid = QUuid::fromString(QStringLiteral("{6f1c8a4e-2b7d-4c11-9a3e-0d5b7e9f1a22}"));
// These two addresses point to no object. They only have to arrive as non-null, so nothing on the
// way may read through them.
NimbQuestion *const someQuestion = reinterpret_cast<NimbQuestion *>(0x10);
BallotixZuSettings *const someZuSettings = reinterpret_cast<BallotixZuSettings *>(0x20);

// One request with fixed arguments; its result and out-arguments as text.
using Request = std::function<QString(Controller &, ErrResp &)>;

// The keys have to match the request names in requests_data, since that is how a row finds its
// call. Each function returns everything the caller gets back as one string, so a single
// comparison covers the result and the out-arguments.
QMap<QString, Request> requestTable()
{
    const QJsonObject record{{QStringLiteral("k"), 1}};
    QMap<QString, Request> r;
    // Gives found, the number of courses and the number of details. With a source that is "true 1
    // 2", the second detail being the one the source added; without one it is "false 0 1", as the
    // list keeps its own d.
    r.insert("askListCourses", [](Controller &c, ErrResp &) -> QString {
        QList<WebServerCourse> courses;
        QStringList details{QStringLiteral("d")};
        const bool found = c.askListCourses(courses, details, true);
        return text(found) + QStringLiteral(" %1 %2").arg(courses.size()).arg(details.size());
    });
    // The error record goes unused because this request takes none, so it must stay at -1 even
    // though the source marks the record it is given.
    r.insert("askOneCourseInfo", [](Controller &c, ErrResp &) -> QString {
        QList<WebServerCourse> courses;
        QStringList details{QStringLiteral("d")};
        const bool found = c.askOneCourseInfo(courses, details, true);
        return text(found) + QStringLiteral(" %1").arg(courses.size());
    });
    r.insert("askOneNimbCourseInfo", [](Controller &c, ErrResp &e) -> QString {
        QList<WebServerCourse> courses;
        QStringList details{QStringLiteral("d")};
        const bool found = c.askOneNimbCourseInfo(courses, details, e, true);
        return text(found) + QStringLiteral(" %1").arg(courses.size());
    });
    // No course is named here. The Controller has to take the id from the settings, so C-42
    // appears only in the recorded call.
    r.insert("askOneNimbCourseRoster", [](Controller &c, ErrResp &e) -> QString {
        QStringList details{QStringLiteral("d")};
        return c.askOneNimbCourseRoster(details, true, e);
    });
    // Unlike the course requests around it, this one passes its id itself, and inst-9 must arrive
    // in place of the course id.
    r.insert("askOneNimbInstitutionPrivacyInfo", [](Controller &c, ErrResp &e) -> QString {
        QStringList details{QStringLiteral("d")};
        return c.askOneNimbInstitutionPrivacyInfo(QStringLiteral("inst-9"), details, false, e);
    });
    r.insert("askRequestArchiveNimbCourse", [](Controller &c, ErrResp &e) -> QString {
        QStringList details{QStringLiteral("d")};
        return text(c.askRequestArchiveNimbCourse(details, e, true));
    });
    r.insert("askRequestDeleteNimbCourse", [](Controller &c, ErrResp &e) -> QString {
        QStringList details{QStringLiteral("d")};
        return text(c.askRequestDeleteNimbCourse(details, e, false));
    });
    // The record is captured by value, as the functions outlive this one. The flags are true then
    // false here and the reverse in the update below, so mixing them up changes the noted text of
    // both.
    r.insert("createInstructorRegistrationRecord", [record](Controller &c, ErrResp &e) -> QString {
        return c.createInstructorRegistrationRecord(record, QStringLiteral("t"), true, e, false);
    });
    r.insert("updateInstructorRegistrationRecord", [record](Controller &c, ErrResp &e) -> QString {
        return c.updateInstructorRegistrationRecord(record, QStringLiteral("t"), false, e, true);
    });
    r.insert("instructorRegistrationRecordUponLaunch", [record](Controller &c, ErrResp &e) -> QString {
        return c.instructorRegistrationRecordUponLaunch(record, QStringLiteral("t"), true, e, true);
    });
    // The space stands between reply and object even when the reply is empty, which is why the row
    // without a source expects " {}" with a leading space.
    r.insert("getInstructorRegistrationServerTime", [](Controller &c, ErrResp &e) -> QString {
        QJsonObject result;
        const QString reply = c.getInstructorRegistrationServerTime(result, true, e, false);
        return reply + QLatin1Char(' ') + text(result);
    });
    r.insert("sendEventBeacon", [record](Controller &c, ErrResp &e) -> QString {
        return c.sendEventBeacon(record, QStringLiteral("t"), false, e, false);
    });
    // Without a source the name stays as it is and the reply is empty, which leaves " Bio".
    r.insert("createWebCourse", [](Controller &c, ErrResp &e) -> QString {
        WebServerCourse course;
        course.m_name = QStringLiteral("Bio");
        const QString reply = c.createWebCourse(course, e);
        return reply + QLatin1Char(' ') + course.m_name;
    });
    r.insert("deleteWebCourse", [](Controller &c, ErrResp &) -> QString {
        return text(c.deleteWebCourse(QStringLiteral("w-3")));
    });
    r.insert("registerInstructor", [](Controller &c, ErrResp &) -> QString {
        return text(c.registerInstructor(QStringLiteral("instr")));
    });
    r.insert("askUnivList", [](Controller &c, ErrResp &) -> QString {
        return text(c.askUnivList(QStringLiteral("02139"), someZuSettings));
    });
    // Answers an empty list in every row and reaches no source, so its call column is empty.
    r.insert("waitCursorPulse",
             [](Controller &c, ErrResp &) -> QString { return text(c.waitCursorPulse()); });
    // With no source the four strings stay empty, so the result is "false " with the space at its
    // end.
    r.insert("getRegisteredForWebClickerId", [](Controller &c, ErrResp &) -> QString {
        QString a, b, d, f;
        const bool found = c.getRegisteredForWebClickerId(QStringLiteral("W123"), a, b, d, f, someZuSettings);
        return text(found) + QLatin1Char(' ') + a + b + d + f;
    });
    r.insert("login", [](Controller &c, ErrResp &e) -> QString {
        return c.login(QStringLiteral("ann.lee@example.edu"), QStringLiteral("pw-Secret9"), e);
    });
    r.insert("instructorAccountCreation", [](Controller &c, ErrResp &e) -> QString {
        return c.instructorAccountCreation("Ann", "Lee", "ann.lee@example.edu", "pw-Secret9", "Harbour",
                                           "Chemistry", "Lecturer", e);
    });
    // The request takes a reference it may change, while the captured record is const inside the
    // lambda, so each call works on a fresh copy. The three requests after this one do the same.
    r.insert("passwordReset", [record](Controller &c, ErrResp &e) -> QString {
        QJsonObject request = record;
        return c.passwordReset(request, e);
    });
    r.insert("updatePassword", [record](Controller &c, ErrResp &e) -> QString {
        QJsonObject request = record;
        return c.updatePassword(request, e);
    });
    r.insert("getInstructorProfile", [record](Controller &c, ErrResp &e) -> QString {
        QJsonObject request = record;
        return c.getInstructorProfile(request, e);
    });
    r.insert("setInstructorProfile", [record](Controller &c, ErrResp &e) -> QString {
        QJsonObject profile = record;
        return c.setInstructorProfile(profile, e);
    });
    r.insert("searchInstitutions", [](Controller &c, ErrResp &e) -> QString {
        QJsonObject result;
        const bool found = c.searchInstitutions(result, QStringLiteral("Harb"), e);
        return text(found) + QLatin1Char(' ') + text(result);
    });
    r.insert("getCourseDisciplines",
             [](Controller &c, ErrResp &e) -> QString { return text(c.getCourseDisciplines(e)); });
    // The names and the ids are both returned, as the ids are changed in place; without a source
    // they must still hold r0 and nothing else.
    r.insert("getPrimaryRoles", [](Controller &c, ErrResp &e) -> QString {
        QJsonArray ids{QStringLiteral("r0")};
        const QJsonArray names = c.getPrimaryRoles(ids, e);
        return text(names) + QLatin1Char(' ') + text(ids);
    });
    r.insert("sendCorrectAnswer", [](Controller &c, ErrResp &) -> QString {
        return c.sendCorrectAnswer(QStringLiteral("B"), 4u, someUuid, someQuestion, true);
    });
    r.insert("sendDeleteQuestion",
             [](Controller &c, ErrResp &e) -> QString { return c.sendDeleteQuestion(someQuestion, e); });
    r.insert("sendDeleteSession",
             [](Controller &c, ErrResp &e) -> QString { return c.sendDeleteSession(someUuid, e); });
    // Without a cloud source the Controller answers a null pointer, which has to be tested before
    // its name is read.
    r.insert("getNimbProtocolObject", [](Controller &c, ErrResp &) -> QString {
        QObject *object = c.getNimbProtocolObject();
        return object ? object->objectName() : QStringLiteral("null");
    });
    return r;
}

// A course "Chem" with a cloud course id, the Controller over it and one
// source of each kind: the station first, then web, then cloud.
struct Rig
{
    Rig()
    {
        // This path is relative to the working directory, while the course path below is built
        // from the folder member. The two meet only when that folder is the working directory.
        QDir().mkpath(QStringLiteral("Classes/Chem/SessionData"));
        // The web requests get the last part of this path, Chem, as the course; the cloud requests
        // get the course id set below.
        folder.settings->setCurrentCoursePath(folder.folder.filePath(QStringLiteral("Classes/Chem")));
        folder.settings->setCourseId(QStringLiteral("C-42"));
    }
    // Kept out of the constructor so that a test can register the station alone, sources of its
    // own, or a source only after the first request.
    void addSources()
    {
        controller.addBaseInterface(&station);
        controller.addBaseInterface(&web);
        controller.addBaseInterface(&cloud);
    }

    // The order of the members matters. The folder and the action list come before the Controller
    // that takes them, and the Controller comes last, so it is destroyed while the three sources
    // it may have been given still exist.
    PollingTestFolder folder;
    ActionList actions{folder.variables.get()};
    TestVoteSource station{Controller::StationBase, nullptr};
    ServiceSource web{Controller::WebBase, QStringLiteral("web")};
    ServiceSource cloud{Controller::CloudBase, QStringLiteral("cloud")};
    Controller controller{
        folder.settings.get(), nullptr, new SessionsParameters, nullptr, nullptr, &actions, nullptr};
};

} // namespace

class TestServiceRequests : public QObject
{
    Q_OBJECT
private slots:
    // One row per request, shared by requests and withoutSources, each of which reads just the
    // columns it needs. A new request needs an entry in requestTable and a row here under the same
    // name.
    void requests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("source"); // which source is asked
        QTest::addColumn<QString>("call");   // what reaches it; empty for none
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("none"); // the result without such a source
        QTest::addColumn<bool>("cursor");
        QTest::addColumn<bool>("error"); // the caller's error record reaches the source

        // The request name serves both as the row tag shown on a failure and as the key into
        // requestTable.
        auto row = [](const char *request, const char *source, const char *call, const char *result,
                      const char *none, bool cursor, bool error) {
            QTest::newRow(request) << QString(request) << QString(source) << QString(call) << QString(result)
                                   << QString(none) << cursor << error;
        };
        // Read with the table: the list d and the flag true go in, the source notes them with
        // Chem, and the caller ends with one course and two details.
        row("askListCourses", "web", "askCourseList Chem [d] true", "true 1 2", "false 0 1", true, false);
        row("askOneCourseInfo", "web", "askOneCourseInfo Chem [d] true", "true 1", "false 0", true, false);
        // The same source method as in the row above, but on the cloud source, with the id instead
        // of the name and with the error record of the caller.
        row("askOneNimbCourseInfo", "cloud", "askOneCourseInfo C-42 [d] true", "true 1", "false 0", true,
            true);
        row("askOneNimbCourseRoster", "cloud", "askOneCourseRoster C-42 [d] true", "cloud reply", "", false,
            true);
        row("askOneNimbInstitutionPrivacyInfo", "cloud", "askOneInstitutionPrivacyInfo inst-9 [d] false",
            "cloud reply", "", false, true);
        row("askRequestArchiveNimbCourse", "cloud", "askRequestArchiveNimbCourse C-42 [d] true", "true",
            "false", true, true);
        row("askRequestDeleteNimbCourse", "cloud", "askRequestDeleteNimbCourse C-42 [d] false", "true",
            "false", true, true);
        row("createInstructorRegistrationRecord", "cloud",
            "createInstructorRegistrationRecord {\"k\":1} t true false", "cloud reply", "", false, true);
        row("updateInstructorRegistrationRecord", "cloud",
            "updateInstructorRegistrationRecord {\"k\":1} t false true", "cloud reply", "", false, true);
        row("instructorRegistrationRecordUponLaunch", "cloud",
            "instructorRegistrationRecordUponLaunch {\"k\":1} t true true", "cloud reply", "", false, true);
        row("getInstructorRegistrationServerTime", "cloud", "getInstructorRegistrationServerTime true false",
            "cloud reply {\"time\":42}", " {}", false, true);
        row("sendEventBeacon", "cloud", "sendEventBeacon {\"k\":1} t false false", "cloud reply", "", false,
            true);
        row("createWebCourse", "cloud", "createWebCourse Bio", "cloud reply Bio (created)", " Bio", false,
            true);
        row("deleteWebCourse", "web", "deleteWebCourse w-3", "true", "false", false, false);
        row("registerInstructor", "web", "RegisterInstructor instr", "true", "false", false, false);
        row("askUnivList", "web", "askUnivList 02139 true", "[web university]", "[]", true, false);
        // No source is asked, so the cursor value of this row is not compared with anything.
        row("waitCursorPulse", "web", "", "[]", "[]", true, false);
        row("getRegisteredForWebClickerId", "web", "getRegisteredForWebClickerId W123 true", "true 1234",
            "false ", true, false);
        row("login", "cloud", "login ann.lee@example.edu pw-Secret9",
            "{\"userid\":\"u-17\",\"seckey\":\"tok-Zq81x\"}", "", false, true);
        row("instructorAccountCreation", "cloud",
            "instructorAccountCreation Ann Lee ann.lee@example.edu pw-Secret9 Harbour Chemistry Lecturer",
            "cloud reply", "", false, true);
        row("passwordReset", "cloud", "passwordReset {\"k\":1}", "cloud reply", "", false, true);
        row("updatePassword", "cloud", "updatePassword {\"k\":1}", "cloud reply", "", false, true);
        row("getInstructorProfile", "cloud", "getInstructorProfile {\"k\":1}",
            "{\"institutionName\":\"Harbour College\",\"email\":\"ann.lee@example.edu\"}", "", false, true);
        row("setInstructorProfile", "cloud", "setInstructorProfile {\"k\":1}", "cloud reply", "", false,
            true);
        row("searchInstitutions", "cloud", "searchInstitutions Harb", "true {\"found\":\"cloud\"}",
            "false {}", false, true);
        row("getCourseDisciplines", "cloud", "getCourseDisciplines", "[\"cloud chemistry\"]", "[]", false,
            true);
        row("getPrimaryRoles", "cloud", "getPrimaryRoles [\"r0\"]", "[\"Lecturer\"] [\"r0\",\"r1\"]",
            "[] [\"r0\"]", false, true);
        // The error column is false because sendCorrectAnswer carries no error record. The last
        // two words say that the question pointer arrived non-null and that the flag was set.
        row("sendCorrectAnswer", "cloud",
            "sendCorrectAnswer B 4 6f1c8a4e-2b7d-4c11-9a3e-0d5b7e9f1a22 true true", "cloud reply", "", false,
            false);
        row("sendDeleteQuestion", "cloud", "sendDeleteQuestion true", "cloud reply", "", false, true);
        row("sendDeleteSession", "cloud", "sendDeleteSession 6f1c8a4e-2b7d-4c11-9a3e-0d5b7e9f1a22",
            "cloud reply", "", false, true);
        row("getNimbProtocolObject", "cloud", "getNimbProtocolObject", "cloud protocol", "null", false,
            false);
    }

    // Each request reaches the one source of its type with the caller's
    // arguments (and the course from the settings) and answers its result.
    void requests()
    {
        QFETCH(QString, request);
        QFETCH(QString, source);
        QFETCH(QString, call);
        QFETCH(QString, result);
        QFETCH(bool, cursor);
        QFETCH(bool, error);
        // A new rig for each row, so the lists of calls hold nothing from an earlier request.
        Rig rig;
        rig.addSources();
        const Request run = requestTable().value(request);
        // A name missing from the table yields an empty function. Stopping here reports that as a
        // failed check instead of an exception from the call.
        QVERIFY(run);
        ErrResp err;
        QCOMPARE(run(rig.controller, err), result);
        ServiceSource &asked = source == QLatin1String("web") ? rig.web : rig.cloud;
        // The source of the other type is checked as well, since a request sent to both could
        // still return the right result.
        ServiceSource &other = source == QLatin1String("web") ? rig.cloud : rig.web;
        QCOMPARE(asked.calls, call.isEmpty() ? QStringList() : QStringList{call});
        QVERIFY(other.calls.isEmpty());
        // A request that reaches no source leaves no cursor entry to compare.
        if (!call.isEmpty())
            QCOMPARE(asked.cursors, QList<bool>{cursor});
        // 7 is the mark left by note, and -1 is the value of a record nobody has touched.
        QCOMPARE(err.errCode, error ? 7 : -1);
        // Whatever cursor was set for the request must have been taken back by the time it
        // returns.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // With the web and cloud sources left out of the build only the station
    // is registered: every request answers its empty result at once.
    void withoutSources_data() { requests_data(); }
    void withoutSources()
    {
        QFETCH(QString, request);
        QFETCH(QString, none);
        Rig rig;
        // The web and cloud sources exist in the rig but are not registered, so their empty call
        // lists below show that the Controller did not reach them.
        rig.controller.addBaseInterface(&rig.station);
        ErrResp err;
        QCOMPARE(requestTable().value(request)(rig.controller, err), none);
        // A missing source is not reported as an error: the record keeps its starting values and
        // only the empty result tells the caller.
        QCOMPARE(err.errCode, -1);
        QVERIFY(!err.bErr);
        QVERIFY(rig.web.calls.isEmpty() && rig.cloud.calls.isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Several sources of one type: each in source-ID order, the last one's
    // result; lists are joined; the cursor is set around each call.
    void everySourceOfTheType()
    {
        // The station is left out here; the sources are registered one by one in the order in
        // which their answers are expected.
        Rig rig;
        ServiceSource second(Controller::WebBase, QStringLiteral("second"));
        rig.controller.addBaseInterface(&rig.web);
        rig.controller.addBaseInterface(&second);
        // The two lists are joined, not replaced, with the source registered first in front. Both
        // sources saw the wait cursor during their own call.
        QCOMPARE(rig.controller.askUnivList(QStringLiteral("02139"), nullptr),
                 (QStringList{"web university", "second university"}));
        QCOMPARE(rig.web.cursors, QList<bool>{true});
        QCOMPARE(second.cursors, QList<bool>{true});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        ServiceSource cloud2(Controller::CloudBase, QStringLiteral("cloud2"));
        rig.controller.addBaseInterface(&rig.cloud);
        rig.controller.addBaseInterface(&cloud2);
        ErrResp err;
        // A single string cannot be joined, so the answer of the last source wins. The first one
        // is still asked, once, and its reply is dropped.
        QCOMPARE(rig.controller.sendDeleteSession(someUuid, err), QStringLiteral("cloud2 reply"));
        QCOMPARE(rig.cloud.calls.size(), 1);
        QCOMPARE(cloud2.calls.size(), 1);
    }

    // A log-in before any cloud source is registered still keeps the
    // address for the keep-alive request; the password is not kept.
    void loginKeepsTheAddressWithoutSource()
    {
        Rig rig;
        ErrResp err;
        QCOMPARE(
            rig.controller.login(QStringLiteral("ann.lee@example.edu"), QStringLiteral("pw-Secret9"), err),
            QString());
        QCOMPARE(err.errCode, -1);
        // The source is added only after the log-in, so the address it receives below can come
        // only from what the Controller kept.
        rig.controller.addBaseInterface(&rig.cloud);
        rig.controller.sendKeepConnectionAliveRequest();
        QCOMPARE(rig.cloud.lastEmail, QStringLiteral("ann.lee@example.edu"));
        // The password given to login must not travel with the keep-alive request.
        QVERIFY(rig.cloud.lastPassword.isEmpty());
    }

    // The log, debug lines and the dump log alike, holds counts and flags:
    // no address, password, instructor detail, token or reply text.
    void logsCountsOnly()
    {
        Rig rig;
        rig.addSources();
        // The dump file is created empty before any request runs, and the same object opens it
        // again for reading at the end.
        QFile dump(QStringLiteral("logdump.txt"));
        QVERIFY(dump.open(QIODevice::WriteOnly));
        dump.close();
        // Capturing starts once the rig is set up, so the lines come from the requests that
        // follow.
        LogCapture capture;
        // All requests of the table run against the one Controller in key order, each with a fresh
        // error record, so a later one does not see the mark of an earlier one.
        const QMap<QString, Request> all = requestTable();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            ErrResp err;
            it.value()(rig.controller, err);
        }
        QList<WebServerCourse> courses;
        QStringList details;
        // This request is not in the table. It starts with an empty details list, so the one line
        // added by the source is the count of 1 in the dump, while the caller still gets the full
        // text.
        QVERIFY(rig.controller.askListNimbCourses(courses, details, true));
        QCOMPARE(details, QStringList{"Dr. Ann Lee, ann.lee@example.edu"});

        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QString dumped = QString::fromUtf8(dump.readAll());
        // One course, found, one detail and the flag set: numbers and flags are all this entry
        // holds, with true written as 1.
        QVERIFY2(dumped.contains(QStringLiteral("courseList.size()=1, courseFound=1, instrDetails=1, "
                                                "askInstrDetails=1")),
                 qPrintable(dumped));
        const QString logged = capture.lines().join(QLatin1Char('\n'));
        // These two checks show that the requests really left lines in the capture. Without them
        // the search below would also pass on an empty log.
        QVERIFY(logged.contains(QStringLiteral("login")));
        QVERIFY(logged.contains(QStringLiteral("getInstructorProfile")));
        // The words come from the arguments, from the replies of ServiceSource and from the course
        // id in the settings. A new private value in either place has to be added here, or nothing
        // checks that it stays out of the logs.
        for (const char *secret : {"ann.lee", "example.edu", "pw-Secret9", "tok-Zq81x", "u-17", "Dr. Ann Lee",
                                   "Harbour", "Lecturer", "C-42"}) {
            // The searched word is also the failure message, so a failure names the value that got
            // through.
            QVERIFY2(!logged.contains(QLatin1String(secret)), secret);
            QVERIFY2(!dumped.contains(QLatin1String(secret)), secret);
        }
    }
};

// The generated main function creates the application object that the override cursor checks rely
// on.
QTEST_MAIN(TestServiceRequests)
#include "tst_servicerequests.moc"
