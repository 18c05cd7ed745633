/*
 * Passes cloud operations on to the credentials, course and session resources, turning std::string
 * arguments into QString and the reply text back. The credentials object does the login and is
 * handed to the requests of the other two. Polling runs on one shared question: startPolling gives
 * it a fresh id, and sendScreenshot, FetchVotes and stopPolling act on whatever it then holds, so
 * startPolling comes first. Operations without a cloud request only take the lock and return an
 * empty text. Registration and beacon replies are also parsed here, to fill the caller's error
 * record.
 */
#include "cloud/protocolnimbclicker.h"

#include "cloud/asynchhttprequest.h"
#include "cloud/attachment.h"
#include "cloud/course.h"
#include "cloud/credentials.h"
#include "cloud/session.h"
#include "core/iinstructorregistration.h"
#include "core/logs.h"
#include "engine/qt/nimbquestion.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/screenshot/iscreenshot.h"
#include "polling/states/pollingflags.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPixmap>

namespace {

// Reads the bytes as UTF-8, the encoding std8 writes, so names outside ASCII survive the way in
// and out.
QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string std8(const QString &text)
{
    return text.toStdString();
}

// Text that is empty, is not JSON or has an array at its top gives an empty object, so callers can
// look up members without testing for a parse failure.
QJsonObject replyObject(const QString &reply)
{
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

// The registration and beacon replies: "code" to appErrCode, "error" to
// appErrDesc, and only an "error" marks the request failed.
void readRegistrationReply(const QString &reply, ErrResp &err)
{
    const QJsonObject object = replyObject(reply);
    BXDEBUG << "registration reply members:" << object.size();
    // A missing member reads as undefined, and a JSON null is treated like a missing one; both
    // leave appErrCode as the request set it. A code that is not a number gives 0: {"code":12}
    // stores 12, {"code":"12"} stores 0.
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!code.isUndefined() && !code.isNull())
        err.appErrCode = code.toInt(0);
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull()) {
        err.appErrDesc = error.toString();
        // Set even when the error is not a string, in which case appErrDesc becomes empty. A
        // failure the request has already marked is not cleared by a reply without an error.
        err.bErr = true;
    }
}

} // namespace

// The three resources receive a pointer to this object while it is still being built. The question
// and the attachment are made once and refilled later, so their addresses stay the same for the
// object's whole life.
ProtocolNimbClicker::ProtocolNimbClicker(bool analyticsBeacons)
{
    m_credentials = new Credentials(this);
    m_course = new Course(this, analyticsBeacons);
    m_session = new Session(this);
    m_question = new NimbQuestion;
    m_attachment = new Attachment;
}

// Takes no lock, so no request may still be running on another thread. The registration given to
// setInstructorRegistration is not deleted here.
ProtocolNimbClicker::~ProtocolNimbClicker()
{
    delete m_credentials;
    delete m_course;
    delete m_session;
    delete m_question;
    delete m_attachment;
}

// Sends nothing. The result is true once the lock is free, so a call from another thread first
// waits out the request in progress.
bool ProtocolNimbClicker::pingWS()
{
    QMutexLocker lock(&m_mutex);
    return true;
}

std::string ProtocolNimbClicker::login(const std::string &email, const std::string &password, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_credentials->requestLogin(qt(email), qt(password), err));
}

// An institution id that is not a valid UUID text becomes a null QUuid, and the request is still
// made with it.
std::string ProtocolNimbClicker::instructorAccountCreation(
    const std::string &institutionId, const std::string &discipline, const std::string &primaryRole,
    const std::string &firstName, const std::string &lastName, const std::string &email,
    const std::string &password, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_credentials->requestAccountCreation(QUuid(qt(institutionId)), qt(discipline),
                                                      qt(primaryRole), qt(firstName), qt(lastName), qt(email),
                                                      qt(password), err));
}

std::string ProtocolNimbClicker::keepConnectionAlive(const std::string &email, const std::string &password,
                                                     ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_credentials->requestKeepConnectionAlive(qt(email), qt(password), err));
}

QJsonArray ProtocolNimbClicker::getCourseDisciplines(ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return m_credentials->requestCourseDisciplines(err);
}

QJsonArray ProtocolNimbClicker::getPrimaryRoles(QJsonArray &roleIds, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return m_credentials->requestPrimaryRoles(roleIds, err);
}

// The web-voting and older registration operations have no cloud request.
std::string ProtocolNimbClicker::getRegisteredForWebClickerId(const std::string &)
{
    QMutexLocker lock(&m_mutex);
    return std::string();
}

std::string ProtocolNimbClicker::GetUnivZOR(const std::string &)
{
    QMutexLocker lock(&m_mutex);
    return std::string();
}

// The error record is local, so a caller can learn of a failure from the reply text alone.
std::string ProtocolNimbClicker::fetchCourseList()
{
    QMutexLocker lock(&m_mutex);
    ErrResp err;
    return std8(m_course->requestAllCourses(m_credentials, err));
}

std::string ProtocolNimbClicker::fetchOneCourse(const std::string &courseId, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_course->requestOneCourse(m_credentials, qt(courseId), err));
}

// The asynchronous flag goes to the course resource unchanged, whereas the registration calls
// further down pass their waitForReply inverted.
std::string ProtocolNimbClicker::fetchOneCourseRoster(const std::string &courseId, bool asynchronous,
                                                      ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_course->requestOneCourseRoster(m_credentials, qt(courseId), asynchronous, err));
}

std::string ProtocolNimbClicker::fetchOneInstitutionPrivacyInfo(const std::string &institutionId,
                                                                bool asynchronous, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(
        m_course->requestOneInstitutionPrivacyInfo(m_credentials, qt(institutionId), asynchronous, err));
}

// Takes no lock, so a caller gets the pointer at once even while another thread is waiting inside
// a request.
AsynchHttpRequest *ProtocolNimbClicker::getCourseHttpRequest()
{
    return m_course->getHttpRequest();
}

AsynchHttpRequest *ProtocolNimbClicker::getSessionHttpRequest()
{
    return m_session->getHttpRequest();
}

std::string ProtocolNimbClicker::requestArchiveNimbCourse(const std::string &courseId, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_course->requestArchiveCourse(m_credentials, qt(courseId), err));
}

std::string ProtocolNimbClicker::requestDeleteNimbCourse(const std::string &courseId, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_course->requestDeleteCourse(m_credentials, qt(courseId), err));
}

// Only the course's m_id reaches the session resource; the session id argument is ignored.
std::string ProtocolNimbClicker::startSession(WebServerCourse course, const QUuid &, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_session->setupNewSession(m_credentials, course.m_id, err));
}

std::string ProtocolNimbClicker::closeSession(WebServerCourse, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_session->endSession(m_credentials, err));
}

// Expects the caller to hold the lock, because it replaces the content of the shared attachment.
// The upload itself is left to the caller.
bool ProtocolNimbClicker::storeScreenshot(SessionsParameters *params)
{
    if (!params || !params->screenshot)
        return false;
    const QPixmap picture = params->screenshot->getLastCapture();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture is there as soon as save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG, as the upload labels it.
    picture.save(&buffer, "JPG");
    m_attachment->setContent(bytes);
    BXDEBUG << "ProtocolNimbClicker: screenshot" << picture.size() << "encoded in" << bytes.size() << "bytes";
    return true;
}

// Sets up the shared question, creates it in the cloud and then uploads the screenshot if there is
// one. Without params the question keeps its earlier type and settings but still gets a new id,
// and no screenshot is sent.
std::string ProtocolNimbClicker::startPolling(IVoteSessionMutators *, const int &, SessionsParameters *params)
{
    QMutexLocker lock(&m_mutex);
    if (params) {
        m_question->setAnonymous(params->isAnonymous());
        // Set before the switch because the question object is reused: a type code outside 102 to
        // 104 would otherwise keep the type of the poll before. For example, 103 ends as type 2
        // with the numeric figures, 104 as type 3 with the alphanumeric ones, and 105 stays at
        // type 1.
        m_question->setQuestionType(1);
        switch (params->getQuestionType()) {
        case 102:
            m_question->setQuestionType(1);
            break;
        case 103:
            m_question->setQuestionType(2);
            m_question->setSignificant(params->numericSignificantFigures);
            break;
        case 104:
            m_question->setQuestionType(3);
            m_question->setSignificant(params->alphanumericSignificantFigures);
            break;
        default:
            break;
        }
    }
    // Each poll needs its own id, set before createQuestion sends the question; the later calls
    // for this poll find the question by the same object.
    const QUuid id = QUuid::createUuid();
    m_question->setQuestionId(id);
    // Hands the id back, so the caller can tie its own record of the poll to the cloud question.
    if (params)
        params->questionUuid = id;
    // Encoded before the question request, whose wait may take a while, so the picture is the one
    // current when polling starts.
    const bool withScreenshot = storeScreenshot(params);

    ErrResp err;
    QString reply = m_session->createQuestion(m_credentials, m_question, err);
    // The attachment goes to a question that must exist first, so a failed creation skips the
    // upload. When the upload does run, its reply replaces that of the creation, and the caller
    // sees only the last one.
    if (withScreenshot && !err.bErr)
        reply = m_session->uploadAttachment(m_credentials, m_question, m_attachment, err);
    return std8(reply);
}

// Adds a new picture to the question set up by the last startPolling. Without a screenshot taker
// it returns an empty text and sends no request.
std::string ProtocolNimbClicker::sendScreenshot(IVoteSessionMutators *, const int &,
                                                SessionsParameters *params)
{
    QMutexLocker lock(&m_mutex);
    if (!storeScreenshot(params))
        return std::string();
    ErrResp err;
    return std8(m_session->uploadAttachment(m_credentials, m_question, m_attachment, err));
}

// Ends the question held in m_question; the params argument is not used, and the error record is
// dropped, leaving the reply text as the only result.
std::string ProtocolNimbClicker::stopPolling(SessionsParameters *)
{
    QMutexLocker lock(&m_mutex);
    ErrResp err;
    return std8(m_session->endQuestion(m_credentials, m_question, err));
}

// Asks for the results of the shared question, whatever session id is passed. Success or failure
// is published through PollingFlags, since the caller gets no error record.
std::string ProtocolNimbClicker::FetchVotes(const std::string &)
{
    QMutexLocker lock(&m_mutex);
    ErrResp err;
    const QString reply = m_session->getQuestionResults(m_credentials, m_question, err);
    // A wait cut short says nothing of the network.
    if (err.errCode != AsynchHttpRequest::cutShortCode)
        PollingFlags::lastVoteFetchSucceeded = !err.bErr;
    return std8(reply);
}

std::string ProtocolNimbClicker::registerInstructorZOR(RegisterInstrParameters *)
{
    QMutexLocker lock(&m_mutex);
    return std::string();
}

std::string ProtocolNimbClicker::deleteCourse(std::string &, bool &)
{
    QMutexLocker lock(&m_mutex);
    return std::string();
}

std::string ProtocolNimbClicker::renameCourse(std::string &, std::string &)
{
    QMutexLocker lock(&m_mutex);
    return std::string();
}

// Copies the caller's course into the shared course resource and sends it from there, so the
// resource holds these values after the call as well.
std::string ProtocolNimbClicker::createCourse(WebServerCourse &course, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    m_course->setId(course.m_id);
    m_course->setInstitutionId(course.m_institutionId);
    m_course->setInstitutionName(course.m_institutionName);
    m_course->setName(course.m_name);
    m_course->setCourseId(course.m_courseId);
    m_course->setTerm(course.m_term);
    m_course->setDiscipline(course.m_discipline);
    // Dates and times are stored as double, which holds whole numbers up to 2 to the power 53
    // exactly.
    m_course->m_startDate = double(course.m_startDate);
    m_course->m_endDate = double(course.m_endDate);
    for (size_t i = 0; i < course.m_meetingTimes.size(); ++i)
        m_course->m_meetingTimes[i] = double(course.m_meetingTimes[i]);
    // The display mode is fixed at 1 and not taken from the caller's course.
    m_course->setBaseDisplayMode(1);
    m_course->setBaseFrequencyCodes(course.m_baseFrequencyCode1, course.m_baseFrequencyCode2);
    m_course->setDoScreenCapture(course.m_doScreenCapture);
    m_course->setSendScreenCapture(course.m_sendScreenCapture);
    m_course->setScreenshotVisibility(course.m_screenshotVisibility);
    // The resource appears twice: once as the object making the request and once as the course to
    // be created.
    const QString reply = m_course->requestCourseCreation(m_credentials, m_course, err);
    // A course that came without an id takes the one the resource holds after the request; a
    // course that already had an id keeps it.
    if (course.m_id.isNull())
        course.m_id = m_course->getId();
    return std8(reply);
}

// Replaces result with the parsed reply, which is an empty object if the reply is not a JSON
// object. Unlike readRegistrationReply, it writes code and error to errCode and errStr, and leaves
// bErr as the request set it.
std::string ProtocolNimbClicker::searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestAutoComplete(m_credentials, text, err);
    result = replyObject(reply);
    BXDEBUG << "searchInstitutions: reply members" << result.size();
    const QJsonValue code = result.value(QStringLiteral("code"));
    if (!code.isUndefined() && !code.isNull())
        err.errCode = code.toInt(0);
    const QJsonValue error = result.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull())
        err.errStr = error.toString();
    return std8(reply);
}

// The request works on a copy, so the caller's input object stays as it was given.
std::string ProtocolNimbClicker::getInstructorProfile(QJsonObject &input, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_course->requestGetInstructorProfile(m_credentials, QJsonObject(input), err));
}

// The profile and password replies may carry account details: their sizes
// alone go to the log.
std::string ProtocolNimbClicker::setInstructorProfile(QJsonObject &input, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestUpdateInstructorProfile(m_credentials, QJsonObject(input), err);
    BXDEBUG << "setInstructorProfile: reply of" << reply.size() << "characters";
    return std8(reply);
}

std::string ProtocolNimbClicker::passwordReset(QJsonObject &input, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestPasswordReset(m_credentials, QJsonObject(input), err);
    BXDEBUG << "passwordReset: reply of" << reply.size() << "characters";
    return std8(reply);
}

std::string ProtocolNimbClicker::updatePassword(QJsonObject &input, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestUpdatePassword(m_credentials, QJsonObject(input), err);
    BXDEBUG << "updatePassword: reply of" << reply.size() << "characters";
    return std8(reply);
}

// Updates the question the caller passes, not the shared one, so an earlier question can be
// changed while another is being polled. The text, number and flag arguments are not used.
std::string ProtocolNimbClicker::sendCorrectAnswer(const QString &, const unsigned int &, QUuid sessionChoice,
                                                   NimbQuestion *question, bool)
{
    QMutexLocker lock(&m_mutex);
    ErrResp err;
    return std8(m_session->updateQuestion(m_credentials, sessionChoice, question, err));
}

// Works on the caller's question too, leaving m_question as it is.
std::string ProtocolNimbClicker::sendDeleteQuestion(NimbQuestion *question, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_session->deleteQuestion(m_credentials, question, err));
}

std::string ProtocolNimbClicker::sendDeleteSession(QUuid sessionId, ErrResp &err)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_session->deleteSession(m_credentials, sessionId, err));
}

// Has the session resource make its vote request while the lock keeps other requests out. The
// result is true in every case, and the session id is ignored.
bool ProtocolNimbClicker::createVoteHttpRequest(const std::string &)
{
    QMutexLocker lock(&m_mutex);
    m_session->createVoteHttpRequest();
    return true;
}

// FetchVotes holds the lock for its whole wait. Taking it here would make another thread wait for
// the very request it wants to end. FetchVotes recognises the cut by cutShortCode and then leaves
// the vote flag alone.
void ProtocolNimbClicker::cutVoteRequestShort(bool refuseLater)
{
    m_session->cutVoteRequestShort(refuseLater);
}

// The course resource takes the opposite of waitForReply, hence the negation. An empty reply
// parses to an empty object, so err then keeps what the request put there.
std::string ProtocolNimbClicker::createInstructorRegistrationRecord(const QJsonObject &record,
                                                                    const QString &, bool waitForReply,
                                                                    ErrResp &err, bool freshTransport)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestInstructorRegistrationCreation(m_credentials, record,
                                                                          !waitForReply, freshTransport, err);
    readRegistrationReply(reply, err);
    return std8(reply);
}

std::string ProtocolNimbClicker::updateInstructorRegistrationRecord(const QJsonObject &record,
                                                                    const QString &, bool waitForReply,
                                                                    ErrResp &err, bool freshTransport)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestInstructorRegistrationUpdate(m_credentials, record, !waitForReply,
                                                                        freshTransport, err);
    readRegistrationReply(reply, err);
    return std8(reply);
}

std::string ProtocolNimbClicker::instructorRegistrationRecordUponLaunch(const QJsonObject &record,
                                                                        const QString &, bool waitForReply,
                                                                        ErrResp &err, bool freshTransport)
{
    QMutexLocker lock(&m_mutex);
    const QString reply = m_course->requestInstructorRegistrationLaunch(m_credentials, record, !waitForReply,
                                                                        freshTransport, err);
    readRegistrationReply(reply, err);
    return std8(reply);
}

// The reply is returned unparsed, so err holds only what the request itself reported. The input
// object and the wait flag are ignored.
std::string ProtocolNimbClicker::getInstructorRegistrationServerTime(QJsonObject &, bool, ErrResp &err,
                                                                     bool freshTransport)
{
    QMutexLocker lock(&m_mutex);
    return std8(m_course->requestGetInstructorRegistrationServerTime(m_credentials, freshTransport, err));
}

// Goes through the same reply parsing as the registration records, so an error member in the reply
// marks the beacon as failed.
std::string ProtocolNimbClicker::sendEventBeacon(const QJsonObject &beacon, const QString &,
                                                 bool waitForReply, ErrResp &err, bool freshTransport)
{
    QMutexLocker lock(&m_mutex);
    const QString reply =
        m_course->sendEventBeacon(m_credentials, beacon, !waitForReply, freshTransport, err);
    readRegistrationReply(reply, err);
    return std8(reply);
}

// Only the pointer is kept, so the registration must outlive later calls of getClientTag; null
// makes the tag empty again.
void ProtocolNimbClicker::setInstructorRegistration(IInstructorRegistration *registration)
{
    m_instructorRegistration = registration;
}

// Joins five values, each followed by a slash, and closes with one more: A, B, 1, W and 10 give
// "A/B/1/W/10//". An empty value still leaves its slash, so the others keep their places.
QString ProtocolNimbClicker::getClientTag()
{
    if (!m_instructorRegistration)
        return QString();
    const IInstructorRegistration *r = m_instructorRegistration;
    QString tag;
    for (const QString &value :
         {r->getProduct(), r->getType(), r->getVersion(), r->getPlatform(), r->getPlatformVersion()})
        tag += value + QLatin1Char('/');
    return tag + QLatin1Char('/');
}
