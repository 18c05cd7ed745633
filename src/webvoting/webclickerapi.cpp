/*
 * Relays the web vote source's requests to the protocol and hands its text reply back unchanged.
 * Requests that need an account first copy the credentials from the manager, then run as a lambda
 * inside one shared wrapper, where a protocol exception becomes a reply string. A caller therefore
 * recognises such a failure by the text alone. The wrapper also drives the shared base state, so a
 * failed request can change what the rest of the program sees of the web base.
 */
#include "webvoting/webclickerapi.h"

#include "core/logs.h"
#include "engine/device/sleeperboost.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/connectwebbase.h"
#include "webvoting/iprotocolwebclicker.h"
#include "webvoting/webbasemanagement.h"
#include "webvoting/webclickerexception.h"

namespace {

// Callers receive these as ordinary replies, so a changed wording changes what they can compare
// against.
const char networkError[] = "Network error";
const char exceptionThrown[] = "Exception thrown";

} // namespace

// Members are initialised in the order the class declares them: the sleeper and the base state
// must stay declared before the connector, which receives their raw pointers. Destruction runs in
// reverse, so the connector goes first.
WebClickerAPI::WebClickerAPI(BaseManagementEventsQt *events, BallotixZuManager *manager,
                             IProtocolWebClicker *protocol)
    : protocol(protocol), manager(manager), sleeper(std::make_unique<SleeperBoost>()),
      webBaseManagement(std::make_unique<WebBaseManagement>(
          events ? static_cast<IBaseManagementEvents *>(events) : nullptr)),
      connect(std::make_unique<ConnectWebBase>(protocol, sleeper.get(), webBaseManagement.get()))
{
    BXDEBUG << "Constructor WebClickerAPI Dev";
}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// forward-declares them.
WebClickerAPI::~WebClickerAPI() = default;

// The call runs before this returns, so the lambdas may capture the callers' locals by reference.
// Other exception types pass through to the caller. When FetchVotes throws, for example, the text
// is logged, the base is reported disconnected on the calling thread, and "Exception thrown" is
// returned.
template <typename Call> std::string WebClickerAPI::guarded(const char *failure, bool baseLost, Call call)
{
    try {
        return call();
    } catch (const WebClickerException &e) {
        BXDEBUG << "Web Clicker Protocol Exception catch";
        BXDEBUG << e.what();
        if (baseLost)
            webBaseManagement->baseDisconnected();
        return failure;
    }
}

// An exception from the protocol reaches the caller here, and the base state is left alone.
bool WebClickerAPI::pingWS()
{
    return protocol->pingWS();
}

bool WebClickerAPI::pingWSAlive()
{
    return protocol->pingWSAlive();
}

std::string WebClickerAPI::getRegisteredForWebClickerId(const QString &webClickerId)
{
    const std::string id = webClickerId.toStdString();
    return guarded(networkError, true, [&] { return protocol->getRegisteredForWebClickerId(id); });
}

std::string WebClickerAPI::GetUnivZOR(const std::string &postalCode)
{
    return guarded(exceptionThrown, true, [&] { return protocol->GetUnivZOR(postalCode); });
}

// Has three outcomes: an empty string when a credential is missing, "Network error" when the
// protocol throws, otherwise the protocol's reply. A missing credential sends no request and
// leaves the base state as it was.
std::string WebClickerAPI::fetchCourseList()
{
    std::string email, password;
    manager->getCredentials(email, password);
    if (email.empty()) {
        BXDEBUG << "<WebClickerException>Empty email</WebClickerException>";
        return std::string();
    }
    if (password.empty()) {
        BXDEBUG << "<WebClickerException>Empty password</WebClickerException>";
        return std::string();
    }
    return guarded(networkError, true, [&] { return protocol->fetchCourseList(email, password); });
}

std::string WebClickerAPI::startSession(WebServerCourse course)
{
    std::string email, password;
    manager->getCredentials(email, password);
    // The protocol gets this call's own copy of course, not the caller's object.
    return guarded(exceptionThrown, true, [&] { return protocol->startSession(course, email, password); });
}

std::string WebClickerAPI::closeSession(WebServerCourse course)
{
    std::string email, password;
    manager->getCredentials(email, password);
    return guarded(exceptionThrown, true, [&] { return protocol->closeSession(course, email, password); });
}

std::string WebClickerAPI::startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                                        SessionsParameters *parameters)
{
    return guarded(exceptionThrown, true,
                   [&] { return protocol->startPolling(voteSession, sourceId, parameters); });
}

std::string WebClickerAPI::stopPolling(SessionsParameters *parameters)
{
    return guarded(exceptionThrown, true, [&] { return protocol->stopPolling(parameters); });
}

std::string WebClickerAPI::FetchVotes(const std::string &sessionId)
{
    // Asked for at each fetch, since the facade keeps no copy of the credentials.
    std::string email, password;
    manager->getCredentials(email, password);
    return guarded(exceptionThrown, true, [&] { return protocol->FetchVotes(sessionId, email, password); });
}

std::string WebClickerAPI::registerInstructorZOR(RegisterInstrParameters *parameters)
{
    std::string email, password;
    manager->getCredentials(email, password);
    return guarded(exceptionThrown, true,
                   [&] { return protocol->registerInstructorZOR(parameters, email, password); });
}

// The facade never sets done itself; after an exception it holds whatever the caller or the
// protocol left there, so the reply must be checked too.
std::string WebClickerAPI::deleteCourse(std::string &courseName, bool &done)
{
    std::string email, password;
    manager->getCredentials(email, password);
    return guarded(exceptionThrown, true,
                   [&] { return protocol->deleteCourse(courseName, email, password, done); });
}

std::string WebClickerAPI::renameCourse(std::string &oldName, std::string &newName)
{
    std::string email, password;
    manager->getCredentials(email, password);
    return guarded(exceptionThrown, true,
                   [&] { return protocol->renameCourse(oldName, newName, email, password); });
}

std::string WebClickerAPI::createCourse(WebServerCourse &, ErrResp &)
{
    return "WebClickerAPI::createCourse";
}

std::string WebClickerAPI::searchInstitutions(QJsonObject &, const QString &, ErrResp &)
{
    return "WebClickerAPI::searchInstitutions";
}

std::string WebClickerAPI::getInstructorProfile(QJsonObject &, ErrResp &)
{
    return "WebClickerAPI::getInstructorProfile";
}

std::string WebClickerAPI::setInstructorProfile(QJsonObject &, ErrResp &)
{
    return "WebClickerAPI::setInstructorProfile";
}

std::string WebClickerAPI::passwordReset(QJsonObject &, ErrResp &)
{
    return "WebClickerAPI::passwordReset";
}

std::string WebClickerAPI::updatePassword(QJsonObject &, ErrResp &)
{
    return "WebClickerAPI::updatePassword";
}

std::string WebClickerAPI::sendCorrectAnswer(const QString &answer, const unsigned int &number,
                                             NimbQuestion *question, bool flag)
{
    // Passing false keeps a failed question request from marking the base disconnected.
    return guarded(exceptionThrown, false,
                   [&] { return protocol->sendCorrectAnswer(answer, number, question, flag); });
}

// On an exception err is not filled in here; the returned text is what reports the failure.
std::string WebClickerAPI::sendDeleteQuestion(NimbQuestion *question, ErrResp &err)
{
    return guarded(exceptionThrown, false, [&] { return protocol->sendDeleteQuestion(question, err); });
}

std::string WebClickerAPI::sendDeleteSession(QUuid sessionId, ErrResp &err)
{
    return guarded(exceptionThrown, false, [&] { return protocol->sendDeleteSession(sessionId, err); });
}
