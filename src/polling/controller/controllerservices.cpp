// The Controller's forwarders of the online services' account and course
// requests: the one door through which their dialogs reach a vote source.

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/qt/ballotixinterface.h"
#include "engine/qt/errresp.h"
#include "engine/vote/webservercourse.h"
#include "polling/controller/controller.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>

namespace {

// Restores the cursor however the source's call ends.
class WaitCursor
{
public:
    // The flag is fixed at construction, so the destructor undoes exactly what was done here: an
    // instance made with false touches the cursor neither on entry nor on exit.
    explicit WaitCursor(bool on) : on(on)
    {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Qt keeps override cursors as a stack, so this pops only the one pushed by the constructor
    // and a wait cursor set further out stays in force.
    ~WaitCursor()
    {
        if (on)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor a second time for a single push, so copying is ruled out.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool on;
};

// Calls every source of one type over a copy of its map (a source may run
// an event loop meanwhile); the last source's result wins.
template <typename Result, typename Call>
Result forward(const QMap<int, BallotixInterface *> &typeSources, bool waitCursor, Result result, Call call)
{
    // QMap shares its data until written, so the copy is cheap; adding or removing sources in the
    // member map during a call detaches that map and leaves this iteration intact.
    const QMap<int, BallotixInterface *> copy = typeSources;
    // Sources run one after another in ascending key order, so the result kept is that of the
    // highest key. With keys 1 and 4 answering true and false, the caller gets false.
    for (BallotixInterface *source : copy) {
        // Scoped to one pass of the loop: the cursor is restored after each source and set again
        // for the next, also when the call leaves by an exception.
        WaitCursor cursor(waitCursor);
        result = call(source);
    }
    // With an empty map no call is made and the caller's initial value comes back unchanged, which
    // is why the forwarders pass false, an empty text or array, or a null pointer.
    return result;
}

// Counts and flags only: the requests carry account details, addresses,
// passwords and tokens.
void logRequest(const char *request, int sources, const ErrResp *err = nullptr)
{
    // A null err means the request has no error to report, and the line then leaves the error
    // field out. The forwarders log after the calls, so the flag shown is the one left when the
    // last source returned.
    if (err)
        BXDEBUG << "Controller::" << request << ": sources" << sources << "error" << err->bErr;
    else
        BXDEBUG << "Controller::" << request << ": sources" << sources;
}

// Compares the whole name, case included; an empty list gives false.
bool holdsCourse(const QList<WebServerCourse> &list, const QString &courseName)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const WebServerCourse &course) { return course.m_name == courseName; });
}

} // namespace

// Appends the courses of every web source to the caller's list without clearing it first. The
// result says whether the last source's own list held the course set in the settings, so entries
// already in courses do not count.
bool Controller::askOneCourseInfo(QList<WebServerCourse> &courses, QStringList &details,
                                  bool askInstructorDetails)
{
    // The web service knows its courses by name.
    const QString courseName = settings ? settings->getCourseName() : QString();
    // The lambda writes through references to the caller's lists, while forward() carries only the
    // bool.
    const bool found = forward(webSources, true, false, [&](BallotixInterface *source) {
        // The web service reports its errors in its reply.
        ErrResp unused;
        // The list is kept apart before it is appended, so that the name test below sees this
        // source's reply alone.
        const QList<WebServerCourse> list =
            source->askOneCourseInfo(courseName, details, askInstructorDetails, unused);
        courses += list;
        return holdsCourse(list, courseName);
    });
    logRequest("askOneCourseInfo", webSources.size());
    return found;
}

// The cloud counterpart of askOneCourseInfo: it asks by course id but still recognises the course
// in the reply by name, so both are read from the settings. Here err belongs to the caller, and
// every source gets the same object.
bool Controller::askOneNimbCourseInfo(QList<WebServerCourse> &courses, QStringList &details, ErrResp &err,
                                      bool askInstructorDetails)
{
    // Read once before the loop, so all sources are asked about the same course even if the
    // settings change while one of them runs. Without settings both texts are null.
    const QString courseId = settings ? settings->getCourseId() : QString();
    const QString courseName = settings ? settings->getCourseName() : QString();
    const bool found = forward(cloudSources, true, false, [&](BallotixInterface *source) {
        const QList<WebServerCourse> list =
            source->askOneCourseInfo(courseId, details, askInstructorDetails, err);
        courses += list;
        return holdsCourse(list, courseName);
    });
    logRequest("askOneNimbCourseInfo", cloudSources.size(), &err);
    return found;
}

// Returns the last cloud source's reply text as it is, without parsing it; no wait cursor is
// shown. An empty text also results when there is no cloud source, and err is then left as the
// caller passed it.
QString Controller::askOneNimbCourseRoster(QStringList &details, bool askInstructorDetails, ErrResp &err)
{
    const QString courseId = settings ? settings->getCourseId() : QString();
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->askOneCourseRoster(courseId, details, askInstructorDetails, err);
    });
    logRequest("askOneNimbCourseRoster", cloudSources.size(), &err);
    return reply;
}

// The institution comes from the caller, not from the settings, so this works independently of the
// current course.
QString Controller::askOneNimbInstitutionPrivacyInfo(const QString &institutionId, QStringList &details,
                                                     bool askInstructorDetails, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->askOneInstitutionPrivacyInfo(institutionId, details, askInstructorDetails, err);
    });
    logRequest("askOneNimbInstitutionPrivacyInfo", cloudSources.size(), &err);
    return reply;
}

// Acts on the course the settings name at the time of the call; the caller cannot pass another
// one. False can mean a refusal by the last source or that no cloud source exists.
bool Controller::askRequestArchiveNimbCourse(QStringList &details, ErrResp &err, bool askInstructorDetails)
{
    const QString courseId = settings ? settings->getCourseId() : QString();
    const bool done = forward(cloudSources, true, false, [&](BallotixInterface *source) {
        return source->askRequestArchiveNimbCourse(courseId, details, askInstructorDetails, err);
    });
    logRequest("askRequestArchiveNimbCourse", cloudSources.size(), &err);
    return done;
}

// Takes the course id from the settings just as the archive request does, so the right course must
// be current before this is called.
bool Controller::askRequestDeleteNimbCourse(QStringList &details, ErrResp &err, bool askInstructorDetails)
{
    const QString courseId = settings ? settings->getCourseId() : QString();
    const bool done = forward(cloudSources, true, false, [&](BallotixInterface *source) {
        return source->askRequestDeleteNimbCourse(courseId, details, askInstructorDetails, err);
    });
    logRequest("askRequestDeleteNimbCourse", cloudSources.size(), &err);
    return done;
}

// The record, text and both flags pass through unchanged, and the reply is handed back
// uninterpreted. With several cloud sources, each one is sent the record.
QString Controller::createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                       bool flag, ErrResp &err, bool secure)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->createInstructorRegistrationRecord(record, text, flag, err, secure);
    });
    logRequest("createInstructorRegistrationRecord", cloudSources.size(), &err);
    return reply;
}

// Same path as the create request, but through the source's update call; nothing here checks that
// a record was created before.
QString Controller::updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                       bool flag, ErrResp &err, bool secure)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->updateInstructorRegistrationRecord(record, text, flag, err, secure);
    });
    logRequest("updateInstructorRegistrationRecord", cloudSources.size(), &err);
    return reply;
}

// Also sent without a wait cursor, so the pointer does not change while the request runs.
QString Controller::instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text,
                                                           bool flag, ErrResp &err, bool secure)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->instructorRegistrationRecordUponLaunch(record, text, flag, err, secure);
    });
    logRequest("instructorRegistrationRecordUponLaunch", cloudSources.size(), &err);
    return reply;
}

// The answer comes back two ways: result is filled in by the source through the reference, and the
// reply text is returned. All sources share one result object, so a later one works on what an
// earlier one left there.
QString Controller::getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err,
                                                        bool secure)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->getInstructorRegistrationServerTime(result, flag, err, secure);
    });
    logRequest("getInstructorRegistrationServerTime", cloudSources.size(), &err);
    return reply;
}

// Every cloud source gets the same beacon, so with two sources it is sent twice.
QString Controller::sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &err,
                                    bool secure)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->sendEventBeacon(beacon, text, flag, err, secure);
    });
    logRequest("sendEventBeacon", cloudSources.size(), &err);
    return reply;
}

// The course is passed by non-const reference, so a source can change the caller's object as well
// as return its reply.
QString Controller::createWebCourse(WebServerCourse &course, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->createWebCourse(course, err);
    });
    logRequest("createWebCourse", cloudSources.size(), &err);
    return reply;
}

// Goes to the web sources, unlike createWebCourse, which goes to the cloud sources. There is no
// error object, so the bool is the only outcome the caller sees.
bool Controller::deleteWebCourse(const QString &courseId)
{
    const bool done = forward(webSources, false, false,
                              [&](BallotixInterface *source) { return source->deleteWebCourse(courseId); });
    logRequest("deleteWebCourse", webSources.size());
    return done;
}

// A web source request like deleteWebCourse: false stands both for a failed call and for no web
// source at all.
bool Controller::registerInstructor(const QString &text)
{
    const bool done = forward(webSources, false, false,
                              [&](BallotixInterface *source) { return source->RegisterInstructor(text); });
    logRequest("registerInstructor", webSources.size());
    return done;
}

// Joins the lists of all web sources in key order; duplicates are kept and nothing is sorted.
QStringList Controller::askUnivList(const QString &postalCode, BallotixZuSettings *zuSettings)
{
    QStringList all;
    // The 0 is only there to give forward() a result type. The lists are gathered in all, because
    // forward() itself would keep just the last one.
    forward(webSources, true, 0, [&](BallotixInterface *source) {
        all += source->askUnivList(postalCode, zuSettings);
        return 0;
    });
    logRequest("askUnivList", webSources.size());
    return all;
}

// Runs the forwarding loop with a lambda that ignores its source, so the wait cursor is set and
// restored once per web source and no request is made. The returned list is always empty.
QStringList Controller::waitCursorPulse()
{
    forward(webSources, true, 0, [](BallotixInterface *) { return 0; });
    return QStringList();
}

// The four texts are outputs shared by all web sources, so with more than one source a later call
// can overwrite what an earlier one found, just as its bool replaces the earlier one.
bool Controller::getRegisteredForWebClickerId(const QString &webClickerId, QString &first, QString &second,
                                              QString &third, QString &fourth, BallotixZuSettings *zuSettings)
{
    const bool found = forward(webSources, true, false, [&](BallotixInterface *source) {
        return source->getRegisteredForWebClickerId(webClickerId, first, second, third, fourth, zuSettings);
    });
    logRequest("getRegisteredForWebClickerId", webSources.size());
    return found;
}

// The account details go straight to the cloud sources and are neither checked nor kept here; the
// log line gets only the source count and the error flag.
QString Controller::instructorAccountCreation(const QString &firstName, const QString &lastName,
                                              const QString &email, const QString &password,
                                              const QString &institution, const QString &discipline,
                                              const QString &role, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->instructorAccountCreation(firstName, lastName, email, password, institution,
                                                 discipline, role, err);
    });
    logRequest("instructorAccountCreation", cloudSources.size(), &err);
    return reply;
}

// The request is passed by non-const reference: a change made by one source is seen by the next
// one and by the caller afterwards.
QString Controller::passwordReset(QJsonObject &request, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->passwordReset(request, err);
    });
    logRequest("passwordReset", cloudSources.size(), &err);
    return reply;
}

// Follows passwordReset in all but the source call, including the shared, changeable request
// object.
QString Controller::updatePassword(QJsonObject &request, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->updatePassword(request, err);
    });
    logRequest("updatePassword", cloudSources.size(), &err);
    return reply;
}

// The profile request is also handed over by reference, so the caller should look at both the
// returned text and the object after the call.
QString Controller::getInstructorProfile(QJsonObject &request, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->getInstructorProfile(request, err);
    });
    logRequest("getInstructorProfile", cloudSources.size(), &err);
    return reply;
}

// Sends the caller's object itself, not a copy, to each cloud source in turn.
QString Controller::setInstructorProfile(QJsonObject &profile, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->setInstructorProfile(profile, err);
    });
    logRequest("setInstructorProfile", cloudSources.size(), &err);
    return reply;
}

// The bool is the last source's verdict, while the matches travel through result, which is not
// cleared here before the search.
bool Controller::searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err)
{
    const bool found = forward(cloudSources, false, false, [&](BallotixInterface *source) {
        return source->searchInstitutions(result, text, err);
    });
    logRequest("searchInstitutions", cloudSources.size(), &err);
    return found;
}

// An empty array can mean an empty list, a failure or no cloud source; err helps tell a failure
// apart only if a source was there to set it.
QJsonArray Controller::getCourseDisciplines(ErrResp &err)
{
    const QJsonArray list = forward(cloudSources, false, QJsonArray(), [&](BallotixInterface *source) {
        return source->getCourseDisciplines(err);
    });
    logRequest("getCourseDisciplines", cloudSources.size(), &err);
    return list;
}

// Names are returned and ids go out through roleIds. The returned array is the last source's,
// whereas roleIds is one array handed to every source.
QJsonArray Controller::getPrimaryRoles(QJsonArray &roleIds, ErrResp &err)
{
    const QJsonArray names = forward(cloudSources, false, QJsonArray(), [&](BallotixInterface *source) {
        return source->getPrimaryRoles(roleIds, err);
    });
    logRequest("getPrimaryRoles", cloudSources.size(), &err);
    return names;
}

// The source call takes no error object, so the log shows the source count alone and the caller
// has only the reply to judge by. The question pointer is passed on without a null check.
QString Controller::sendCorrectAnswer(const QString &answer, const unsigned int &voteSessionId, QUuid uuid,
                                      NimbQuestion *question, bool set)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->sendCorrectAnswer(answer, voteSessionId, uuid, question, set);
    });
    logRequest("sendCorrectAnswer", cloudSources.size());
    return reply;
}

// Only forwards the pointer; the question is neither deleted nor changed by this method itself.
QString Controller::sendDeleteQuestion(NimbQuestion *question, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->sendDeleteQuestion(question, err);
    });
    logRequest("sendDeleteQuestion", cloudSources.size(), &err);
    return reply;
}

// The session is identified by the uuid given, not by the session currently running.
QString Controller::sendDeleteSession(QUuid uuid, ErrResp &err)
{
    const QString reply = forward(cloudSources, false, QString(), [&](BallotixInterface *source) {
        return source->sendDeleteSession(uuid, err);
    });
    logRequest("sendDeleteSession", cloudSources.size(), &err);
    return reply;
}

// Returns the last cloud source's object, or null when there is no cloud source, so callers must
// test it. This forwarder writes no log line.
QObject *Controller::getNimbProtocolObject()
{
    // The cast fixes the result type as QObject *. A bare nullptr would make it std::nullptr_t, to
    // which the source's pointer cannot be assigned.
    return forward(cloudSources, false, static_cast<QObject *>(nullptr),
                   [](BallotixInterface *source) { return source->getNimbProtocolObject(); });
}
