#pragma once

#include "webvoting/iwebclickerapi.h"

#include <boost/thread/thread.hpp>
#include <memory>

class BallotixZuManager;
class BaseManagementEventsQt;
class ConnectWebBase;
class IProtocolWebClicker;
class ISleeper;
class WebBaseManagement;

// The facade of the web vote source over a web-voting protocol. It adds the
// account manager's Base64 credentials to the requests that carry them, and
// turns a WebClickerException into a fixed reply ("Network error" or
// "Exception thrown"), reporting the web base disconnected for all but the
// cloud-question requests. The presence test is passed through unguarded.
// It builds the service's presence connector but starts no thread for it.
class WebClickerAPI : public IWebClickerAPI
{
public:
    // events: the web source's bridge (null: failures change only the base
    // flag). The manager and the protocol stay the caller's.
    WebClickerAPI(BaseManagementEventsQt *events, BallotixZuManager *manager, IProtocolWebClicker *protocol);
    ~WebClickerAPI() override;

    bool pingWS() override;
    bool pingWSAlive() override;
    std::string getRegisteredForWebClickerId(const QString &webClickerId) override;
    std::string GetUnivZOR(const std::string &postalCode) override;
    std::string fetchCourseList() override;
    std::string startSession(WebServerCourse course) override;
    std::string closeSession(WebServerCourse course) override;
    std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                             SessionsParameters *parameters) override;
    std::string stopPolling(SessionsParameters *parameters) override;
    std::string FetchVotes(const std::string &sessionId) override;
    std::string registerInstructorZOR(RegisterInstrParameters *parameters) override;
    std::string deleteCourse(std::string &courseName, bool &done) override;
    std::string renameCourse(std::string &oldName, std::string &newName) override;
    std::string createCourse(WebServerCourse &course, ErrResp &err) override;
    std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override;
    std::string getInstructorProfile(QJsonObject &profile, ErrResp &err) override;
    std::string setInstructorProfile(QJsonObject &profile, ErrResp &err) override;
    std::string passwordReset(QJsonObject &request, ErrResp &err) override;
    std::string updatePassword(QJsonObject &request, ErrResp &err) override;
    std::string sendCorrectAnswer(const QString &answer, const unsigned int &number, NimbQuestion *question,
                                  bool flag) override;
    std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override;
    std::string sendDeleteSession(QUuid sessionId, ErrResp &err) override;

    WebBaseManagement *baseManagement() const { return webBaseManagement.get(); }
    ConnectWebBase *connector() const { return connect.get(); }

private:
    // Runs call; a WebClickerException is logged (its text only), reported
    // as a disconnection when baseLost, and answered with failure.
    template <typename Call> std::string guarded(const char *failure, bool baseLost, Call call);

    IProtocolWebClicker *protocol;
    BallotixZuManager *manager;
    std::unique_ptr<ISleeper> sleeper;
    std::unique_ptr<WebBaseManagement> webBaseManagement;
    std::unique_ptr<ConnectWebBase> connect;
    boost::thread presenceThread; // empty: nothing starts the presence loop
};
