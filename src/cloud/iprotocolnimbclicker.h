/*
 * Sets the contract between the cloud facade and the code that talks to the service. Its
 * operations are pure virtual except cutVoteRequestShort, whose default does nothing, so an
 * implementation may leave that one out. The only state held here is the pointer to the instructor
 * registration, which starts null and is handed in after construction. Credentials keeps a pointer
 * to this interface and gives it to its transport as well, so the implementation must outlive the
 * requests they send.
 */
#pragma once

#include "engine/qt/errresp.h"
#include "engine/vote/webservercourse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <string>

// These types appear only as pointers, so this header does not pull in theirs; an implementation
// has to include the ones it uses.
class AsynchHttpRequest;
class IInstructorRegistration;
class IVoteSessionMutators;
class NimbQuestion;
class RegisterInstrParameters;
class SessionsParameters;

// The cloud protocol: every operation of the cloud facade, turned into
// requests of the service's resources. An implementation may raise
// NimbClickerException; the facade catches it. Texts the facade hands over as
// standard strings are UTF-8. Each transport asks it for the "Client-Tag"
// text before it sends.
class IProtocolNimbClicker
{
public:
    IProtocolNimbClicker();
    virtual ~IProtocolNimbClicker();

    virtual bool pingWS() = 0;
    virtual std::string login(const std::string &email, const std::string &password, ErrResp &err) = 0;
    // The institution id arrives as text, while Credentials::requestAccountCreation takes a QUuid,
    // so an implementation that uses it must convert the id first. A text that is no UUID turns
    // into a null QUuid without any error from Qt.
    virtual std::string instructorAccountCreation(const std::string &institutionId,
                                                  const std::string &discipline,
                                                  const std::string &primaryRole,
                                                  const std::string &firstName, const std::string &lastName,
                                                  const std::string &email, const std::string &password,
                                                  ErrResp &err) = 0;
    // Credentials answers its request of this kind with an empty text and leaves err alone, so an
    // empty result here need not mean a failure.
    virtual std::string keepConnectionAlive(const std::string &email, const std::string &password,
                                            ErrResp &err) = 0;
    virtual QJsonArray getCourseDisciplines(ErrResp &err) = 0;
    // Credentials appends the ids to roleIds and returns the names, matched by position. An array
    // that already holds entries shifts that match: with 2 old entries, name 0 belongs to id 2.
    virtual QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) = 0;
    virtual std::string getRegisteredForWebClickerId(const std::string &webClickerId) = 0;
    virtual std::string GetUnivZOR(const std::string &text) = 0;
    // Has no ErrResp, while Course::requestAllCourses needs one. An implementation that calls it
    // must supply its own, and the details of a failure do not reach the caller through this
    // signature.
    virtual std::string fetchCourseList() = 0;
    virtual std::string fetchOneCourse(const std::string &courseId, ErrResp &err) = 0;
    // With asynchronous set, Course returns an empty text at once and the roster comes later
    // through its main transport, so an empty result is then no sign of an empty roster.
    virtual std::string fetchOneCourseRoster(const std::string &courseId, bool asynchronous,
                                             ErrResp &err) = 0;
    virtual std::string fetchOneInstitutionPrivacyInfo(const std::string &institutionId, bool asynchronous,
                                                       ErrResp &err) = 0;
    // Hands out a plain pointer that carries no ownership in its type. Course can replace its
    // registration transport when a fresh one is asked for, so do not assume that a transport
    // pointer kept from earlier is still valid.
    virtual AsynchHttpRequest *getCourseHttpRequest() = 0;
    virtual AsynchHttpRequest *getSessionHttpRequest() = 0;
    virtual std::string requestArchiveNimbCourse(const std::string &courseId, ErrResp &err) = 0;
    virtual std::string requestDeleteNimbCourse(const std::string &courseId, ErrResp &err) = 0;
    // The copy protects the caller's course from changes made during the call; anything the caller
    // must learn has to come back in the text or in err.
    virtual std::string startSession(WebServerCourse course, const QUuid &session, ErrResp &err) = 0;
    virtual std::string closeSession(WebServerCourse course, ErrResp &err) = 0;
    virtual std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                                     SessionsParameters *params) = 0;
    virtual std::string sendScreenshot(IVoteSessionMutators *voteSession, const int &sourceId,
                                       SessionsParameters *params) = 0;
    virtual std::string stopPolling(SessionsParameters *params) = 0;
    virtual std::string FetchVotes(const std::string &sessionId) = 0;
    virtual std::string registerInstructorZOR(RegisterInstrParameters *params) = 0;
    virtual std::string deleteCourse(std::string &courseName, bool &done) = 0;
    virtual std::string renameCourse(std::string &oldName, std::string &newName) = 0;
    // The reference lets an implementation write to the caller's course, for instance the id the
    // service gives to a course created without one.
    virtual std::string createCourse(WebServerCourse &course, ErrResp &err) = 0;
    virtual std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) = 0;
    virtual std::string getInstructorProfile(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string setInstructorProfile(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string passwordReset(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string updatePassword(QJsonObject &input, ErrResp &err) = 0;
    // With neither a wait flag nor an ErrResp, the returned text is the only result the signature
    // offers.
    virtual std::string sendCorrectAnswer(const QString &text, const unsigned int &number,
                                          QUuid sessionChoice, NimbQuestion *question, bool flag) = 0;
    virtual std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) = 0;
    virtual std::string sendDeleteSession(QUuid sessionId, ErrResp &err) = 0;
    // Makes the answers transport on the calling thread.
    virtual bool createVoteHttpRequest(const std::string &sessionId) = 0;
    // From any thread, without the lock (its holder waits for the reply):
    // the answers transport's wait under way ends at once; refuseLater: its
    // later requests fail at once too.
    virtual void cutVoteRequestShort(bool refuseLater) { (void)refuseLater; }
    // The three record calls share one parameter list, so a call to the wrong one still compiles;
    // only the method name tells create, update and launch apart.
    virtual std::string createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                           bool waitForReply, ErrResp &err,
                                                           bool freshTransport) = 0;
    virtual std::string updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                           bool waitForReply, ErrResp &err,
                                                           bool freshTransport) = 0;
    virtual std::string instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text,
                                                               bool waitForReply, ErrResp &err,
                                                               bool freshTransport) = 0;
    // Course's matching request takes neither an input object nor an asynchronous flag, so input
    // and waitForReply have no direct counterpart there.
    virtual std::string getInstructorRegistrationServerTime(QJsonObject &input, bool waitForReply,
                                                            ErrResp &err, bool freshTransport) = 0;
    virtual std::string sendEventBeacon(const QJsonObject &beacon, const QString &text, bool waitForReply,
                                        ErrResp &err, bool freshTransport) = 0;
    // Not owned; null until start-up has the registration.
    virtual void setInstructorRegistration(IInstructorRegistration *registration) = 0;
    // Empty until the protocol knows the instructor registration; an empty
    // tag is not sent.
    virtual QString getClientTag() = 0;

protected:
    // Test for null before use, since calls can come before setInstructorRegistration. The pointer
    // does not keep its object alive: whoever destroys the registration first must set this back
    // to null.
    IInstructorRegistration *m_instructorRegistration = nullptr;
};
