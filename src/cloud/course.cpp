/*
 * Builds the cloud service's requests for courses, rosters, institutions, profiles, passwords,
 * registrations and event beacons, and returns the reply text with the outcome in err. A method
 * that puts a caller's id into the address first passes it through canonicalCloudId, and a bad one
 * ends the call with err filled and nothing sent. After that the path is the same: address, log
 * line, body, transport, outcome line. Course, profile and password requests share
 * m_asynchHttpReq, while registration requests and beacons can ask for a fresh transport.
 */
#include "cloud/course.h"

#include "cloud/asynchhttprequest.h"
#include "cloud/cloudid.h"
#include "cloud/credentials.h"
#include "cloud/serverpath.h"
#include "core/logs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

QNetworkRequest requestTo(const QString &url)
{
    return QNetworkRequest(QUrl(url));
}

// Names the request, never its body: profiles carry names and e-mails,
// password changes and registration records secrets.
void logRequest(const char *name, const QNetworkRequest &request)
{
    // Cutting the query keeps the ids of the course list and course details requests out of the
    // log; an id that is part of the path, as in the roster request, does stay in it.
    BXDEBUG << "Course:" << name << request.url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

void logOutcome(const char *name, const ErrResp &err)
{
    BXDEBUG << "Course:" << name << "failed" << err.bErr << "status" << err.httpStatus << "error"
            << err.errCode;
}

} // namespace

// The first transport is a child of this object and dies with it; owner is also kept, since the
// fresh transports made later need it.
Course::Course(IProtocolNimbClicker *owner, bool beacons, QObject *parent)
    : QObject(parent), m_asynchHttpReq(new AsynchHttpRequest(owner, this)), m_owner(owner),
      analyticsBeacons(beacons), waitLimit(AsynchHttpRequest::defaultWaitLimit)
{
}

Course::~Course()
{
    // It may belong to a worker's thread; deleted there.
    if (m_registrationAsynchHttpReq)
        m_registrationAsynchHttpReq->deleteLater();
}

// The value is stored as well as passed on, because transports made later read it from waitLimit
// and requestDeleteCourse hands it over with the call. A beacon already under way on its own
// transport keeps the limit it started with.
void Course::setWaitLimit(int milliseconds)
{
    waitLimit = milliseconds;
    m_asynchHttpReq->setWaitLimit(milliseconds);
    if (m_registrationAsynchHttpReq)
        m_registrationAsynchHttpReq->setWaitLimit(milliseconds);
}

QString Course::requestAllCourses(Credentials *account, ErrResp &err)
{
    // Without an account the request still goes out, with the null id's text as userId; no error
    // is raised here.
    const QUuid user = account ? account->getUserId() : QUuid();
    const QNetworkRequest request = requestTo(ServerPath::getRestUrlV9() +
                                              QStringLiteral("/account/course/?userId=") + cloudIdText(user));
    logRequest("course list", request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->getRequest(request, account, &body, err);
    logOutcome("course list", err);
    return reply;
}

QString Course::requestOneCourse(Credentials *account, const QString &courseId, ErrResp &err)
{
    QString id;
    // id and not courseId goes into the address: a braced upper-case id is accepted and sent in
    // lower case without braces.
    if (!canonicalCloudId(courseId, id, err))
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV6() + QStringLiteral("/course/info?id=") + id);
    logRequest("course details", request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->getRequest(request, account, &body, err);
    logOutcome("course details", err);
    return reply;
}

QString Course::requestOneCourseRoster(Credentials *account, const QString &courseId, bool asynchronous,
                                       ErrResp &err)
{
    QString id;
    if (!canonicalCloudId(courseId, id, err))
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/roster/course/") + id);
    logRequest("course roster", request);
    QJsonObject body;
    // asynchronous is only handed on; if the transport returns before its reply, the returned text
    // and the outcome line show the state at that moment.
    const QString reply = m_asynchHttpReq->getRequest(request, account, &body, err, asynchronous);
    logOutcome("course roster", err);
    return reply;
}

QString Course::requestOneInstitutionPrivacyInfo(Credentials *account, const QString &institutionId,
                                                 bool asynchronous, ErrResp &err)
{
    QString id;
    if (!canonicalCloudId(institutionId, id, err))
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/institution/privacy/info/") + id);
    logRequest("institution privacy", request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->getRequest(request, account, &body, err, asynchronous);
    logOutcome("institution privacy", err);
    return reply;
}

QJsonObject Course::courseObject() const
{
    QJsonObject object;
    // A course without an id leaves the member out, which is the case where requestCourseCreation
    // takes the id from the reply. The institution id has no such test and is written as zeros
    // when null.
    if (!m_id.isNull())
        object.insert(QStringLiteral("id"), cloudIdText(m_id));
    object.insert(QStringLiteral("institutionId"), cloudIdText(m_institutionId));
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("courseId"), m_courseId);
    object.insert(QStringLiteral("term"), m_term);
    object.insert(QStringLiteral("discipline"), m_discipline);
    object.insert(QStringLiteral("startDate"), m_startDate);
    object.insert(QStringLiteral("endDate"), m_endDate);
    object.insert(QStringLiteral("institutionName"), m_institutionName);
    QJsonArray meetings;
    // Zero marks an empty slot: 0, 5, 0, 7 becomes [5, 7], so a slot's position is lost, and with
    // zeros only the member is left out.
    for (double slot : m_meetingTimes)
        if (slot != 0)
            meetings.append(slot);
    if (!meetings.isEmpty())
        object.insert(QStringLiteral("meetingTimes"), meetings);
    // resultsViewable and the two timer members are constants, so changing them here applies to
    // each course created through this body; the other settings come from the object.
    object.insert(QStringLiteral("settings"),
                  QJsonObject{{QStringLiteral("doScreenCapture"), m_doScreenCapture},
                              {QStringLiteral("screenshotVisibility"), m_screenshotVisibility},
                              {QStringLiteral("resultsViewable"), QStringLiteral("SHOW_NEVER")},
                              {QStringLiteral("baseDisplayMode"), m_baseDisplayMode},
                              {QStringLiteral("baseFrequencyCode1"), m_baseFrequencyCode1},
                              {QStringLiteral("baseFrequencyCode2"), m_baseFrequencyCode2},
                              {QStringLiteral("pollingTimerType"), QStringLiteral("UP")},
                              {QStringLiteral("pollingTimerSecs"), 0}});
    object.insert(QStringLiteral("courseModules"), QJsonArray{QStringLiteral("POLLING")});
    return object;
}

// record supplies the body and receives the new id, while this object only lends its transport;
// the two may differ, and record must not be null.
QString Course::requestCourseCreation(Credentials *account, Course *record, ErrResp &err)
{
    QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV10() + QStringLiteral("/account/course/create"));
    request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    logRequest("course creation", request);
    QJsonObject body = record->courseObject();
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logOutcome("course creation", err);
    // An id the record already had is not overwritten. When the reply is not JSON, or its id is no
    // string, the record's id stays null and a repeated call again sends a body without one.
    if (record->m_id.isNull()) {
        const QJsonValue id = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("id"));
        if (id.isString())
            record->m_id = QUuid(id.toString());
        BXDEBUG << "Course: created course id" << cloudIdText(record->m_id);
    }
    return reply;
}

QString Course::requestArchiveCourse(Credentials *account, const QString &courseId, ErrResp &err)
{
    QString id;
    if (!canonicalCloudId(courseId, id, err))
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV7() + QStringLiteral("/account/course/archive/") + id);
    logRequest("course archive", request);
    QJsonObject body;
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logOutcome("course archive", err);
    return reply;
}

QString Course::requestDeleteCourse(Credentials *account, const QString &courseId, ErrResp &err)
{
    QString id;
    if (!canonicalCloudId(courseId, id, err))
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/account/course/delete/") + id);
    logRequest("course delete", request);
    QJsonObject body;
    // Unlike the other calls here, this one passes the wait limit as an argument.
    const QString reply = m_asynchHttpReq->deleteRequest(request, account, &body, err, waitLimit);
    logOutcome("course delete", err);
    return reply;
}

QString Course::requestAutoComplete(Credentials *account, const QString &input, ErrResp &err)
{
    const QNetworkRequest request = requestTo(ServerPath::getSearchUrl() + QStringLiteral("/search"));
    logRequest("institution search", request);
    // The search text goes in the JSON body, so it needs no URL escaping and does not show in the
    // logged address.
    QJsonObject body{{QStringLiteral("type"), QStringLiteral("institute")}, {QStringLiteral("value"), input}};
    const QString reply = m_asynchHttpReq->postRequest(request, account, &body, err);
    logOutcome("institution search", err);
    return reply;
}

QString Course::requestGetInstructorProfile(Credentials *account, const QJsonObject &input, ErrResp &err)
{
    const QNetworkRequest request = requestTo(ServerPath::getRestUrlV4() + QStringLiteral("/profile"));
    logRequest("profile", request);
    // Copied because the transport takes a non-const pointer; whatever it does to the body, the
    // caller's input stays as it was.
    QJsonObject body = input;
    const QString reply = m_asynchHttpReq->getRequest(request, account, &body, err);
    logOutcome("profile", err);
    return reply;
}

QString Course::requestUpdateInstructorProfile(Credentials *account, const QJsonObject &input, ErrResp &err)
{
    // Same path as requestGetInstructorProfile, but under another version root and sent by PUT, so
    // a change to one address does not carry over to the other.
    const QNetworkRequest request = requestTo(ServerPath::getRestUrlV3() + QStringLiteral("/profile"));
    logRequest("profile update", request);
    QJsonObject body = input;
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logOutcome("profile update", err);
    return reply;
}

QString Course::requestUpdatePassword(Credentials *account, const QJsonObject &input, ErrResp &err)
{
    const QNetworkRequest request = requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/password"));
    logRequest("password change", request);
    QJsonObject body = input;
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logOutcome("password change", err);
    return reply;
}

QString Course::requestPasswordReset(Credentials *account, const QJsonObject &input, ErrResp &err)
{
    const QNetworkRequest request =
        requestTo(ServerPath::getRestUrlV1() + QStringLiteral("/account/password/reset"));
    logRequest("password reset", request);
    QJsonObject body = input;
    const QString reply = m_asynchHttpReq->putRequest(request, account, &body, err);
    logOutcome("password reset", err);
    return reply;
}

// Picks the transport for a registration request. Without freshTransport it is the shared one;
// with it a new one replaces the last, which is queued for deletion. The returned pointer
// therefore holds only until the next fresh call, and such calls must not overlap.
AsynchHttpRequest *Course::registrationTransport(bool freshTransport)
{
    if (!freshTransport)
        return m_asynchHttpReq;
    // Made on the calling thread, which may be a worker's: no parent here.
    if (m_registrationAsynchHttpReq)
        m_registrationAsynchHttpReq->deleteLater();
    m_registrationAsynchHttpReq = new AsynchHttpRequest(m_owner);
    // A limit set earlier reached only the transports that existed then, so it is applied again.
    m_registrationAsynchHttpReq->setWaitLimit(waitLimit);
    return m_registrationAsynchHttpReq;
}

QString Course::requestGetInstructorRegistrationServerTime(Credentials *account, bool freshTransport,
                                                           ErrResp &err)
{
    const QNetworkRequest request = requestTo(ServerPath::getInstructorRegistrationUrl() +
                                              QStringLiteral("/v1/instructor/registration/server/time"));
    logRequest("registration server time", request);
    QJsonObject body;
    const QString reply = registrationTransport(freshTransport)
                              ->getRequestForInstructorRegistration(request, account, &body, err);
    logOutcome("registration server time", err);
    return reply;
}

QString Course::requestInstructorRegistrationCreation(Credentials *account, const QJsonObject &record,
                                                      bool asynchronous, bool freshTransport, ErrResp &err)
{
    const QNetworkRequest request =
        requestTo(ServerPath::getInstructorRegistrationUrl() +
                  QStringLiteral("/v1/instructor/registration/application/insert"));
    logRequest("registration insert", request);
    QJsonObject body = record;
    // A fresh transport stays in m_registrationAsynchHttpReq after this method returns, so an
    // asynchronous send still has its transport when the reply comes.
    const QString reply =
        registrationTransport(freshTransport)
            ->putRequestForInstructorRegistration(request, account, &body, err, asynchronous);
    logOutcome("registration insert", err);
    return reply;
}

QString Course::requestInstructorRegistrationLaunch(Credentials *account, const QJsonObject &record,
                                                    bool asynchronous, bool freshTransport, ErrResp &err)
{
    const QNetworkRequest request = requestTo(ServerPath::getInstructorRegistrationUrl() +
                                              QStringLiteral("/v1/instructor/registration/analytics/launch"));
    logRequest("registration launch", request);
    QJsonObject body = record;
    const QString reply =
        registrationTransport(freshTransport)
            ->putRequestForInstructorRegistration(request, account, &body, err, asynchronous);
    logOutcome("registration launch", err);
    return reply;
}

QString Course::requestInstructorRegistrationUpdate(Credentials *account, const QJsonObject &record,
                                                    bool asynchronous, bool freshTransport, ErrResp &err)
{
    const QNetworkRequest request =
        requestTo(ServerPath::getInstructorRegistrationUrl() +
                  QStringLiteral("/v1/instructor/registration/application/update"));
    logRequest("registration update", request);
    QJsonObject body = record;
    // Sent by POST, where the insert and the launch use PUT; the transport is chosen in the same
    // way.
    const QString reply =
        registrationTransport(freshTransport)
            ->postRequestForInstructorRegistration(request, account, &body, err, asynchronous);
    logOutcome("registration update", err);
    return reply;
}

QString Course::sendEventBeacon(Credentials *account, const QJsonObject &beacon, bool asynchronous,
                                bool freshTransport, ErrResp &err)
{
    // With beacons off the call is no failure: it returns an empty text, leaves err alone and
    // makes no transport.
    if (!analyticsBeacons)
        return QString();
    const QNetworkRequest request =
        requestTo(ServerPath::getEventBeaconUrl() + QStringLiteral("/log-event/"));
    logRequest("event beacon", request);
    QJsonObject body = beacon;
    // Beacons run on threads of their own, several at once: each fresh send
    // gets a transport of its own, never the shared one another may be using.
    // A send that returns before its reply keeps the old road.
    std::unique_ptr<AsynchHttpRequest> own;
    // A fresh send that waits gets own. A fresh asynchronous one goes to registrationTransport,
    // since own is destroyed when this method ends, before a late reply. Without freshTransport
    // the shared transport is used.
    if (freshTransport && !asynchronous) {
        own = std::make_unique<AsynchHttpRequest>(m_owner);
        own->setWaitLimit(waitLimit);
    }
    AsynchHttpRequest *transport = own ? own.get() : registrationTransport(freshTransport);
    const QString reply = transport->postRequestLogEventBeacon(request, account, &body, err, asynchronous);
    logOutcome("event beacon", err);
    return reply;
}
