/*
 * Puts the cloud protocol behind one class and keeps a presence connector beside it on a separate
 * thread. The operations run on the caller's thread and share the base state with that connector.
 * The facade owns the connector, the base state, the thread and possibly a sleeper, while the
 * protocol and the manager belong to the caller and must outlive it. The accessors near the end
 * hand out owned objects, which are valid only as long as the facade is.
 */
#pragma once

#include "cloud/inimbclickerapi.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <memory>

// Pointers are all this header needs of these types, so their own headers are included only in the
// source file.
class BallotixNimbManager;
class BaseManagementEventsQt;
class ConnectNimbBase;
class INetworkInterfaces;
class IProtocolNimbClicker;
// The unique_ptr to this type needs the full definition when it is destroyed, so the destructor
// has to be defined where that is known.
class ISleeper;
class NimbBaseManagement;

// The facade of the cloud vote source over the cloud protocol. Every
// operation forwards to the protocol and, when it raises
// NimbClickerException, logs it, reports the cloud base lost (for most) and
// returns a fixed failure value. It owns the cloud's presence machinery,
// whose loop runs on a thread of its own only when the web-and-cloud vote
// sources switch is on.
class NimbClickerAPI : public INimbClickerAPI
{
public:
    // events: the cloud source's bridge (null: nothing is reported). The
    // sleeper and the interfaces are for tests; null gives the engine's
    // sleeper and the machine's interfaces.
    NimbClickerAPI(BaseManagementEventsQt *events, BallotixNimbManager *manager,
                   IProtocolNimbClicker *protocol, bool webAndCloudSources, ISleeper *sleeper = nullptr,
                   INetworkInterfaces *interfaces = nullptr);
    // Blocks until the connect thread has ended, so it must not run on that thread, for instance
    // from an event handler.
    ~NimbClickerAPI() override;

    // Has no failure value: an exception from the protocol goes through to the caller.
    bool pingWS() override;
    std::string login(const std::string &email, const std::string &password, ErrResp &err) override;
    std::string instructorAccountCreation(const std::string &institutionId, const std::string &discipline,
                                          const std::string &primaryRole, const std::string &firstName,
                                          const std::string &lastName, const std::string &email,
                                          const std::string &password, ErrResp &err) override;
    std::string keepConnectionAlive(const std::string &email, const std::string &password,
                                    ErrResp &err) override;
    // Returns an empty array on failure, as does getPrimaryRoles; the string operations return a
    // text instead.
    QJsonArray getCourseDisciplines(ErrResp &err) override;
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) override;
    std::string getRegisteredForWebClickerId(const QString &webClickerId) override;
    std::string GetUnivZOR(const std::string &text) override;
    std::string fetchCourseList() override;
    std::string fetchOneCourse(const std::string &courseId, ErrResp &err) override;
    std::string fetchOneCourseRoster(const std::string &courseId, bool asynchronous, ErrResp &err) override;
    std::string fetchOneInstitutionPrivacyInfo(const std::string &institutionId, bool asynchronous,
                                               ErrResp &err) override;
    // The pointer comes from the protocol, and the facade takes no ownership of it; the same holds
    // for the session request below.
    AsynchHttpRequest *getCourseHttpRequest() override;
    AsynchHttpRequest *getSessionHttpRequest() override;
    std::string requestArchiveNimbCourse(const std::string &courseId, ErrResp &err) override;
    std::string requestDeleteNimbCourse(const std::string &courseId, ErrResp &err) override;
    std::string startSession(WebServerCourse course, const QUuid &session, ErrResp &err) override;
    std::string closeSession(WebServerCourse course, ErrResp &err) override;
    std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                             SessionsParameters *params) override;
    std::string sendScreenshot(IVoteSessionMutators *voteSession, const int &sourceId,
                               SessionsParameters *params) override;
    // Catches every exception, where the other guarded operations catch only NimbClickerException.
    std::string stopPolling(SessionsParameters *params) override;
    std::string FetchVotes(const std::string &sessionId) override;
    std::string registerInstructorZOR(RegisterInstrParameters *params) override;
    std::string deleteCourse(std::string &courseName, bool &done) override;
    std::string renameCourse(std::string &oldName, std::string &newName) override;
    std::string createCourse(WebServerCourse &course, ErrResp &err) override;
    std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override;
    std::string getInstructorProfile(QJsonObject &input, ErrResp &err) override;
    std::string setInstructorProfile(QJsonObject &input, ErrResp &err) override;
    std::string passwordReset(QJsonObject &input, ErrResp &err) override;
    std::string updatePassword(QJsonObject &input, ErrResp &err) override;
    std::string sendCorrectAnswer(const QString &text, const unsigned int &number, QUuid sessionChoice,
                                  NimbQuestion *question, bool flag) override;
    std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override;
    std::string sendDeleteSession(QUuid sessionId, ErrResp &err) override;
    bool createVoteHttpRequest(const std::string &sessionId) override;
    void cutVoteRequestShort(bool refuseLater) override;
    // This and the four operations after it do not report the base lost when they fail.
    std::string createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                   bool waitForReply, ErrResp &err,
                                                   bool freshTransport) override;
    std::string updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                   bool waitForReply, ErrResp &err,
                                                   bool freshTransport) override;
    std::string instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text,
                                                       bool waitForReply, ErrResp &err,
                                                       bool freshTransport) override;
    std::string getInstructorRegistrationServerTime(QJsonObject &input, bool waitForReply, ErrResp &err,
                                                    bool freshTransport) override;
    std::string sendEventBeacon(const QJsonObject &beacon, const QString &text, bool waitForReply,
                                ErrResp &err, bool freshTransport) override;

    // Still owned by the facade: callers must not delete it or keep it beyond the facade's life.
    NimbBaseManagement *baseManagement() const { return m_baseManagement; }
    ConnectNimbBase *connector() const { return m_connect; }
    // The connect thread has ended.
    bool connectThreadFinished();

private:
    // Body of m_connectThread; returns at once when the sources are switched off.
    void launchConnect();
    // Runs call; on NimbClickerException logs, reports the base lost when
    // baseLost, and returns failure.
    template <typename T, typename Call> T guarded(T failure, bool baseLost, bool registration, Call call);
    // Logs a missing stored email or password; it never stops the operation that called it.
    void logStoredAccount();

    // Not owned and never checked for null.
    IProtocolNimbClicker *m_protocol;
    // Owned; deleted only after the thread that runs its loop has been joined.
    ConnectNimbBase *m_connect = nullptr;
    // Not owned; may be null, and is used only to look up the stored account for the log.
    BallotixNimbManager *m_manager;
    // Empty when the caller supplied a sleeper. As a member it is freed after the destructor's
    // body, when the connect thread is already gone.
    std::unique_ptr<ISleeper> m_ownSleeper;
    // The sleeper in use: either the caller's or the one held by m_ownSleeper.
    ISleeper *m_sleeper;
    // Owned; set in the constructor before the thread starts and deleted after the connector.
    NimbBaseManagement *m_baseManagement;
    bool m_webAndCloudSources;
    // Written by the connect thread and read from others, hence atomic.
    std::atomic<bool> m_connectEnded{false};
    // Assigned at the end of the constructor, once everything its body reads is in place.
    boost::thread m_connectThread;
};
