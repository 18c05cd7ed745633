/*
 * Declares the cloud protocol class, which spreads the operations of its interface over three
 * resources and owns them together with one question and one attachment. Callers use std::string
 * and Qt JSON types and need not know the resources. A poll is a sequence of startPolling, any
 * number of FetchVotes or sendScreenshot calls, and stopPolling, joined by the shared question and
 * not by an argument. Some overrides accept arguments that their implementation ignores, because
 * the interface asks for them.
 */
#pragma once

#include "cloud/iprotocolnimbclicker.h"

#include <QRecursiveMutex>

// Only pointers to these are used here, so files that include this header do not need the
// resources' own headers.
class Attachment;
class Course;
class Credentials;
class Session;

// The cloud protocol over the account, course and session resources. One
// recursive lock is held for the whole of every request, its wait included,
// so cloud requests never overlap: another thread waits its turn, while the
// GUI thread may enter again from its request's local event loop. It raises
// no exception: failures come back in the reply text and the ErrResp.
class ProtocolNimbClicker : public IProtocolNimbClicker
{
public:
    // analyticsBeacons: the build switch, handed to the course resource.
    explicit ProtocolNimbClicker(bool analyticsBeacons);
    // Deletes the three resources, the question and the attachment, so pointers obtained from the
    // accessors below end with this object.
    ~ProtocolNimbClicker() override;

    // A check of the lock, not of the network: no request is sent.
    bool pingWS() override;
    std::string login(const std::string &email, const std::string &password, ErrResp &err) override;
    std::string instructorAccountCreation(const std::string &institutionId, const std::string &discipline,
                                          const std::string &primaryRole, const std::string &firstName,
                                          const std::string &lastName, const std::string &email,
                                          const std::string &password, ErrResp &err) override;
    std::string keepConnectionAlive(const std::string &email, const std::string &password,
                                    ErrResp &err) override;
    QJsonArray getCourseDisciplines(ErrResp &err) override;
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) override;
    std::string getRegisteredForWebClickerId(const std::string &webClickerId) override;
    std::string GetUnivZOR(const std::string &text) override;
    // Gives no error record; the reply text has to show a failure.
    std::string fetchCourseList() override;
    std::string fetchOneCourse(const std::string &courseId, ErrResp &err) override;
    std::string fetchOneCourseRoster(const std::string &courseId, bool asynchronous, ErrResp &err) override;
    std::string fetchOneInstitutionPrivacyInfo(const std::string &institutionId, bool asynchronous,
                                               ErrResp &err) override;
    // This and the next getter take no lock and can be called while a request is waiting.
    AsynchHttpRequest *getCourseHttpRequest() override;
    AsynchHttpRequest *getSessionHttpRequest() override;
    std::string requestArchiveNimbCourse(const std::string &courseId, ErrResp &err) override;
    std::string requestDeleteNimbCourse(const std::string &courseId, ErrResp &err) override;
    std::string startSession(WebServerCourse course, const QUuid &session, ErrResp &err) override;
    std::string closeSession(WebServerCourse course, ErrResp &err) override;
    // Writes the new question's id into params when params is given. The voteSession and sourceId
    // arguments are not used.
    std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                             SessionsParameters *params) override;
    std::string sendScreenshot(IVoteSessionMutators *voteSession, const int &sourceId,
                               SessionsParameters *params) override;
    std::string stopPolling(SessionsParameters *params) override;
    // The outcome also goes to PollingFlags::lastVoteFetchSucceeded, except when the wait was cut
    // short.
    std::string FetchVotes(const std::string &sessionId) override;
    std::string registerInstructorZOR(RegisterInstrParameters *params) override;
    std::string deleteCourse(std::string &courseName, bool &done) override;
    std::string renameCourse(std::string &oldName, std::string &newName) override;
    // Changes the caller's course in one respect: a null m_id is filled in after the request.
    std::string createCourse(WebServerCourse &course, ErrResp &err) override;
    // Fills result with the parsed reply and returns the same reply as text.
    std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override;
    std::string getInstructorProfile(QJsonObject &input, ErrResp &err) override;
    std::string setInstructorProfile(QJsonObject &input, ErrResp &err) override;
    std::string passwordReset(QJsonObject &input, ErrResp &err) override;
    std::string updatePassword(QJsonObject &input, ErrResp &err) override;
    // Acts on the question passed in, as sendDeleteQuestion does, so the pointer must stay valid
    // until the call returns.
    std::string sendCorrectAnswer(const QString &text, const unsigned int &number, QUuid sessionChoice,
                                  NimbQuestion *question, bool flag) override;
    std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override;
    std::string sendDeleteSession(QUuid sessionId, ErrResp &err) override;
    bool createVoteHttpRequest(const std::string &sessionId) override;
    // No lock.
    void cutVoteRequestShort(bool refuseLater) override;
    // For this and the two registration calls after it, the reply's code and error members are
    // copied into err; the text argument is not used.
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
    // Keeps the pointer without taking ownership, and takes no lock, so set it before other
    // threads ask for the client tag.
    void setInstructorRegistration(IInstructorRegistration *registration) override;
    // Empty until a registration has been set.
    QString getClientTag() override;

    // The resources, for tests and the vote source's wiring.
    Credentials *credentials() const { return m_credentials; }
    // The accessors hand out the live objects without the lock, so changing one while a request
    // runs on another thread is not guarded.
    Course *course() const { return m_course; }
    Session *session() const { return m_session; }
    NimbQuestion *question() const { return m_question; }
    Attachment *attachment() const { return m_attachment; }

private:
    // Encodes the screenshot taker's current picture into the attachment;
    // false without a taker.
    bool storeScreenshot(SessionsParameters *params);

    // Handed to the course and session requests, so all of them work with the same account object.
    Credentials *m_credentials;
    Course *m_course;
    Session *m_session;
    // Describes the poll started last and stays in place after stopPolling, until the next
    // startPolling gives it a new id.
    NimbQuestion *m_question;
    // Holds the last encoded screenshot; storeScreenshot overwrites it each time.
    Attachment *m_attachment;
    // Private helpers do not take it themselves: storeScreenshot relies on startPolling or
    // sendScreenshot already holding it.
    QRecursiveMutex m_mutex;
};
