/*
 * Forwards the cloud operations to the protocol object and, for those that go through guarded,
 * turns a NimbClickerException into a fixed return value. The constructor builds the base state
 * first, then the connector that is given it, and last the thread that runs the connector's loop;
 * the destructor stops the thread before it frees either. A failed operation reports the base lost
 * on the caller's own thread, through the same NimbBaseManagement the connector holds. The
 * protocol is used without a null check, so it must be there for the facade's whole life.
 */
#include "cloud/nimbclickerapi.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloud/connectnimbbase.h"
#include "cloud/iprotocolnimbclicker.h"
#include "cloud/nimbbasemanagement.h"
#include "cloud/nimbclickerexception.h"
#include "core/logs.h"
#include "engine/device/sleeperboost.h"
#include "engine/qt/basemanagementeventsqt.h"

namespace {

// Returned in place of a reply by the log-in, course-fetching and archiving calls, among others;
// the session, polling, course-editing and profile calls return the text below. Both reach the
// caller as ordinary strings, so a new wording changes what the caller receives.
const std::string networkError = "Network error";
const std::string exceptionThrown = "Exception thrown";

} // namespace

INimbClickerAPI::~INimbClickerAPI() = default;

NimbClickerAPI::NimbClickerAPI(BaseManagementEventsQt *events, BallotixNimbManager *manager,
                               IProtocolNimbClicker *protocol, bool webAndCloudSources, ISleeper *sleeper,
                               INetworkInterfaces *interfaces)
    : m_protocol(protocol), m_manager(manager), m_sleeper(sleeper), m_webAndCloudSources(webAndCloudSources)
{
    BXDEBUG << "Constructor NimbClickerAPI";
    // A sleeper passed in stays the caller's and must outlive the connect thread; only the one
    // made here is owned.
    if (!m_sleeper) {
        m_ownSleeper = std::make_unique<SleeperBoost>();
        m_sleeper = m_ownSleeper.get();
    }
    // A null bridge is passed on as null, and the base state then changes without any report.
    m_baseManagement =
        new NimbBaseManagement(events ? static_cast<IBaseManagementEvents *>(events) : nullptr);
    // The connector is handed the base state made just above, which fixes the order of these two
    // steps.
    m_connect = new ConnectNimbBase(m_protocol, m_sleeper, m_baseManagement, interfaces);
    // Started last, because launchConnect reads m_connect from the new thread. The thread is
    // started even with the sources switched off, so that the destructor can interrupt and join it
    // in either case.
    m_connectThread = boost::thread([this] { launchConnect(); });
}

NimbClickerAPI::~NimbClickerAPI()
{
    // Also when the facade goes before the program quits.
    m_connect->requestStop();
    // Boost delivers an interruption only at an interruption point such as a sleep, so this ends a
    // wait early, while the stop request before it is there for the loop itself.
    m_connectThread.interrupt();
    // The thread may use the connector, the base state and the sleeper until it ends, so nothing
    // may be freed before this returns.
    m_connectThread.join();
    // The connector goes before the base state because it was given a pointer to it.
    delete m_connect;
    delete m_baseManagement;
}

bool NimbClickerAPI::connectThreadFinished()
{
    // Turns true just before the thread function returns, so a join may still have a moment to
    // wait.
    return m_connectEnded;
}

void NimbClickerAPI::launchConnect()
{
    // With the switch off the loop is skipped and the thread ends at once, which also makes
    // connectThreadFinished true.
    if (m_webAndCloudSources) {
        BXDEBUG << "launchConnect() NIMB API";
        try {
            m_connect->connectLoop();
        } catch (const boost::thread_interrupted &) {
            // The facade is going: its sleep was cut short.
        }
    }
    // Reached after a normal end of the loop, after an interruption and when the loop never ran.
    m_connectEnded = true;
}

// The call runs at once on the caller's thread, before this returns, so the lambdas may capture
// parameters and locals by reference. T is deduced from the failure value: a string constant gives
// std::string and QJsonArray() gives an array, and the result of the call has to convert to it.
// The registration flag only picks the log line.
template <typename T, typename Call>
T NimbClickerAPI::guarded(T failure, bool baseLost, bool registration, Call call)
{
    try {
        // Only NimbClickerException is handled here; any other exception passes on to the caller
        // of the operation.
        return call();
    } catch (const NimbClickerException &e) {
        BXDEBUG << (registration ? "Instructor Registration Protocol Exception catch"
                                 : "NIMB Clicker Protocol Exception catch");
        BXDEBUG << e.what();
        // This goes to baseDisconnected and not to resetBaseOpen, so the limit of three does not
        // apply: four failed operations give four reports.
        if (baseLost)
            m_baseManagement->baseDisconnected();
        return failure;
    }
}

// Only writes to the log; the operation that follows is sent whether or not an account is stored.
void NimbClickerAPI::logStoredAccount()
{
    std::string email;
    std::string password;
    // Without a manager both strings stay empty, and the log then names the email as missing.
    if (m_manager)
        m_manager->getEncodedCredentials(email, password);
    // One gap is logged at most: with both values empty only the email is mentioned.
    if (email.empty())
        BXDEBUG << "<WebClickerException>Empty email</WebClickerException>";
    else if (password.empty())
        BXDEBUG << "<WebClickerException>Empty password</WebClickerException>";
}

bool NimbClickerAPI::pingWS()
{
    // Not guarded: an exception from the protocol reaches the caller, and no lost base is reported
    // from here.
    return m_protocol->pingWS();
}

std::string NimbClickerAPI::login(const std::string &email, const std::string &password, ErrResp &err)
{
    // The facade never writes to err, here or in the other operations, so after a failure it holds
    // whatever the protocol had put there before it threw.
    return guarded(networkError, true, false, [&] { return m_protocol->login(email, password, err); });
}

std::string NimbClickerAPI::instructorAccountCreation(const std::string &institutionId,
                                                      const std::string &discipline,
                                                      const std::string &primaryRole,
                                                      const std::string &firstName,
                                                      const std::string &lastName, const std::string &email,
                                                      const std::string &password, ErrResp &err)
{
    return guarded(networkError, true, false, [&] {
        return m_protocol->instructorAccountCreation(institutionId, discipline, primaryRole, firstName,
                                                     lastName, email, password, err);
    });
}

std::string NimbClickerAPI::keepConnectionAlive(const std::string &email, const std::string &password,
                                                ErrResp &err)
{
    return guarded(networkError, true, false,
                   [&] { return m_protocol->keepConnectionAlive(email, password, err); });
}

QJsonArray NimbClickerAPI::getCourseDisciplines(ErrResp &err)
{
    // An empty array stands for failure here, so by the return value alone it can't be told from a
    // reply without entries.
    return guarded(QJsonArray(), true, false, [&] { return m_protocol->getCourseDisciplines(err); });
}

QJsonArray NimbClickerAPI::getPrimaryRoles(QJsonArray &roleIds, ErrResp &err)
{
    // Only the returned array is replaced on failure; roleIds keeps what the protocol left in it.
    return guarded(QJsonArray(), true, false, [&] { return m_protocol->getPrimaryRoles(roleIds, err); });
}

std::string NimbClickerAPI::getRegisteredForWebClickerId(const QString &webClickerId)
{
    // The id is converted to UTF-8 inside the guarded call, as the protocol takes a std::string.
    return guarded(networkError, true, false,
                   [&] { return m_protocol->getRegisteredForWebClickerId(webClickerId.toStdString()); });
}

std::string NimbClickerAPI::GetUnivZOR(const std::string &text)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->GetUnivZOR(text); });
}

std::string NimbClickerAPI::fetchCourseList()
{
    // Done before the request, so the log shows a missing account ahead of any protocol error it
    // may lead to.
    logStoredAccount();
    return guarded(networkError, true, false, [&] { return m_protocol->fetchCourseList(); });
}

std::string NimbClickerAPI::fetchOneCourse(const std::string &courseId, ErrResp &err)
{
    return guarded(networkError, true, false, [&] { return m_protocol->fetchOneCourse(courseId, err); });
}

std::string NimbClickerAPI::fetchOneCourseRoster(const std::string &courseId, bool asynchronous, ErrResp &err)
{
    return guarded(networkError, true, false,
                   [&] { return m_protocol->fetchOneCourseRoster(courseId, asynchronous, err); });
}

std::string NimbClickerAPI::fetchOneInstitutionPrivacyInfo(const std::string &institutionId,
                                                           bool asynchronous, ErrResp &err)
{
    return guarded(networkError, true, false, [&] {
        return m_protocol->fetchOneInstitutionPrivacyInfo(institutionId, asynchronous, err);
    });
}

AsynchHttpRequest *NimbClickerAPI::getCourseHttpRequest()
{
    // Hands out the protocol's own pointer without a guard; the facade neither keeps nor frees the
    // request.
    return m_protocol->getCourseHttpRequest();
}

AsynchHttpRequest *NimbClickerAPI::getSessionHttpRequest()
{
    return m_protocol->getSessionHttpRequest();
}

std::string NimbClickerAPI::requestArchiveNimbCourse(const std::string &courseId, ErrResp &err)
{
    // Same check as in fetchCourseList: a missing email or password is logged, and the request
    // still goes out.
    logStoredAccount();
    return guarded(networkError, true, false,
                   [&] { return m_protocol->requestArchiveNimbCourse(courseId, err); });
}

std::string NimbClickerAPI::requestDeleteNimbCourse(const std::string &courseId, ErrResp &err)
{
    logStoredAccount();
    return guarded(networkError, true, false,
                   [&] { return m_protocol->requestDeleteNimbCourse(courseId, err); });
}

std::string NimbClickerAPI::startSession(WebServerCourse course, const QUuid &session, ErrResp &err)
{
    // The course is a copy made for this call, so changes the protocol makes to it do not reach
    // the caller. createCourse differs: it takes a reference and passes the caller's own object
    // on.
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->startSession(course, session, err); });
}

std::string NimbClickerAPI::closeSession(WebServerCourse course, ErrResp &err)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->closeSession(course, err); });
}

std::string NimbClickerAPI::startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                                         SessionsParameters *params)
{
    // Both pointers go on unchecked and stay the caller's; the facade keeps neither after the
    // call.
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->startPolling(voteSession, sourceId, params); });
}

std::string NimbClickerAPI::sendScreenshot(IVoteSessionMutators *voteSession, const int &sourceId,
                                           SessionsParameters *params)
{
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->sendScreenshot(voteSession, sourceId, params); });
}

std::string NimbClickerAPI::stopPolling(SessionsParameters *params)
{
    // The one operation that lets no exception out. guarded deals with NimbClickerException first,
    // logging it, reporting the base lost and returning "Exception thrown".
    try {
        return guarded(exceptionThrown, true, false, [&] { return m_protocol->stopPolling(params); });
    } catch (...) {
        // Reached for any other type, and also if the lost-base report inside guarded throws.
        // Nothing is logged here, so this text is the only trace.
        return "Unknown exception thrown";
    }
}

std::string NimbClickerAPI::FetchVotes(const std::string &sessionId)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->FetchVotes(sessionId); });
}

std::string NimbClickerAPI::registerInstructorZOR(RegisterInstrParameters *params)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->registerInstructorZOR(params); });
}

std::string NimbClickerAPI::deleteCourse(std::string &courseName, bool &done)
{
    // On failure done is not touched here and keeps the value it had when the protocol threw.
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->deleteCourse(courseName, done); });
}

std::string NimbClickerAPI::renameCourse(std::string &oldName, std::string &newName)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->renameCourse(oldName, newName); });
}

std::string NimbClickerAPI::createCourse(WebServerCourse &course, ErrResp &err)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->createCourse(course, err); });
}

std::string NimbClickerAPI::searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err)
{
    // The answer comes back in result; the returned string is the protocol's own, or the failure
    // text if it threw.
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->searchInstitutions(result, text, err); });
}

std::string NimbClickerAPI::getInstructorProfile(QJsonObject &input, ErrResp &err)
{
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->getInstructorProfile(input, err); });
}

std::string NimbClickerAPI::setInstructorProfile(QJsonObject &input, ErrResp &err)
{
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->setInstructorProfile(input, err); });
}

std::string NimbClickerAPI::passwordReset(QJsonObject &input, ErrResp &err)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->passwordReset(input, err); });
}

std::string NimbClickerAPI::updatePassword(QJsonObject &input, ErrResp &err)
{
    return guarded(exceptionThrown, true, false, [&] { return m_protocol->updatePassword(input, err); });
}

std::string NimbClickerAPI::sendCorrectAnswer(const QString &text, const unsigned int &number,
                                              QUuid sessionChoice, NimbQuestion *question, bool flag)
{
    return guarded(exceptionThrown, true, false, [&] {
        return m_protocol->sendCorrectAnswer(text, number, sessionChoice, question, flag);
    });
}

std::string NimbClickerAPI::sendDeleteQuestion(NimbQuestion *question, ErrResp &err)
{
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->sendDeleteQuestion(question, err); });
}

std::string NimbClickerAPI::sendDeleteSession(QUuid sessionId, ErrResp &err)
{
    return guarded(exceptionThrown, true, false,
                   [&] { return m_protocol->sendDeleteSession(sessionId, err); });
}

bool NimbClickerAPI::createVoteHttpRequest(const std::string &)
{
    return guarded(true, false, false, [&] { return m_protocol->createVoteHttpRequest(std::string()); });
}

void NimbClickerAPI::cutVoteRequestShort(bool refuseLater)
{
    // Passed straight on, with no guard and no failure value.
    m_protocol->cutVoteRequestShort(refuseLater);
}

std::string NimbClickerAPI::createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                               bool waitForReply, ErrResp &err,
                                                               bool freshTransport)
{
    // For this and the other registration and beacon calls a failure is logged as a registration
    // error and leaves the base open: baseLost is false, so a record that can't be sent does not
    // show the cloud as disconnected.
    return guarded(exceptionThrown, false, true, [&] {
        return m_protocol->createInstructorRegistrationRecord(record, text, waitForReply, err,
                                                              freshTransport);
    });
}

std::string NimbClickerAPI::updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                               bool waitForReply, ErrResp &err,
                                                               bool freshTransport)
{
    return guarded(exceptionThrown, false, true, [&] {
        return m_protocol->updateInstructorRegistrationRecord(record, text, waitForReply, err,
                                                              freshTransport);
    });
}

std::string NimbClickerAPI::instructorRegistrationRecordUponLaunch(const QJsonObject &record,
                                                                   const QString &text, bool waitForReply,
                                                                   ErrResp &err, bool freshTransport)
{
    return guarded(exceptionThrown, false, true, [&] {
        return m_protocol->instructorRegistrationRecordUponLaunch(record, text, waitForReply, err,
                                                                  freshTransport);
    });
}

std::string NimbClickerAPI::getInstructorRegistrationServerTime(QJsonObject &input, bool waitForReply,
                                                                ErrResp &err, bool freshTransport)
{
    // The input object is passed by reference and may be changed by the protocol, unlike the const
    // records of the calls around it.
    return guarded(exceptionThrown, false, true, [&] {
        return m_protocol->getInstructorRegistrationServerTime(input, waitForReply, err, freshTransport);
    });
}

std::string NimbClickerAPI::sendEventBeacon(const QJsonObject &beacon, const QString &text, bool waitForReply,
                                            ErrResp &err, bool freshTransport)
{
    // Treated like a registration call on failure: its own log line, the "Exception thrown" text
    // and no change to the base state.
    return guarded(exceptionThrown, false, true, [&] {
        return m_protocol->sendEventBeacon(beacon, text, waitForReply, err, freshTransport);
    });
}
