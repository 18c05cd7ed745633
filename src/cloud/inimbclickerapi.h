/*
 * Declares the cloud operations as an abstract class without data members, so that callers need
 * not know the implementation. Texts cross mostly as standard strings, records and lists as Qt
 * JSON values. A call with an ErrResp can report its failure there; one without it has no such
 * report. The class is not derived from IProtocolNimbClicker although its operations run parallel
 * to it, so the compiler does not notice when a signature changes in only one of the two.
 */
#pragma once

#include "engine/qt/errresp.h"
#include "engine/vote/webservercourse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <string>

// Only pointers to these types appear below, so declarations are enough; code that uses the
// objects must include their headers.
class AsynchHttpRequest;
class IVoteSessionMutators;
class NimbQuestion;
class RegisterInstrParameters;
class SessionsParameters;

// The cloud facade as the cloud vote source sees it: the protocol's
// operations one for one, each returning a fixed failure value where the
// protocol raises.
class INimbClickerAPI
{
public:
    // Virtual, so that deleting an implementation through this interface runs the implementation's
    // own destructor.
    virtual ~INimbClickerAPI();

    virtual bool pingWS() = 0;
    virtual std::string login(const std::string &email, const std::string &password, ErrResp &err) = 0;
    // Seven texts of one type stand in a row, so swapped arguments still compile. Keep the order:
    // institution, discipline, role, first name, last name, e-mail, password.
    virtual std::string instructorAccountCreation(const std::string &institutionId,
                                                  const std::string &discipline,
                                                  const std::string &primaryRole,
                                                  const std::string &firstName, const std::string &lastName,
                                                  const std::string &email, const std::string &password,
                                                  ErrResp &err) = 0;
    virtual std::string keepConnectionAlive(const std::string &email, const std::string &password,
                                            ErrResp &err) = 0;
    virtual QJsonArray getCourseDisciplines(ErrResp &err) = 0;
    // This call has two results: the return value and roleIds, which must be a named array because
    // a temporary does not bind to it.
    virtual QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) = 0;
    // Takes a QString where the protocol's method of this name takes a standard string, so an
    // implementation that passes it on has to convert it, to UTF-8 by the protocol's rule.
    virtual std::string getRegisteredForWebClickerId(const QString &webClickerId) = 0;
    virtual std::string GetUnivZOR(const std::string &text) = 0;
    virtual std::string fetchCourseList() = 0;
    virtual std::string fetchOneCourse(const std::string &courseId, ErrResp &err) = 0;
    virtual std::string fetchOneCourseRoster(const std::string &courseId, bool asynchronous,
                                             ErrResp &err) = 0;
    virtual std::string fetchOneInstitutionPrivacyInfo(const std::string &institutionId, bool asynchronous,
                                                       ErrResp &err) = 0;
    virtual AsynchHttpRequest *getCourseHttpRequest() = 0;
    virtual AsynchHttpRequest *getSessionHttpRequest() = 0;
    virtual std::string requestArchiveNimbCourse(const std::string &courseId, ErrResp &err) = 0;
    virtual std::string requestDeleteNimbCourse(const std::string &courseId, ErrResp &err) = 0;
    // The course is a copy, so what an implementation changes in it does not reach the caller;
    // createCourse takes a reference and can write back.
    virtual std::string startSession(WebServerCourse course, const QUuid &session, ErrResp &err) = 0;
    virtual std::string closeSession(WebServerCourse course, ErrResp &err) = 0;
    virtual std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                                     SessionsParameters *params) = 0;
    virtual std::string sendScreenshot(IVoteSessionMutators *voteSession, const int &sourceId,
                                       SessionsParameters *params) = 0;
    virtual std::string stopPolling(SessionsParameters *params) = 0;
    virtual std::string FetchVotes(const std::string &sessionId) = 0;
    virtual std::string registerInstructorZOR(RegisterInstrParameters *params) = 0;
    // Both parameters are non-const references: the name must be a variable, not a literal, and
    // done is a second result beside the returned text.
    virtual std::string deleteCourse(std::string &courseName, bool &done) = 0;
    virtual std::string renameCourse(std::string &oldName, std::string &newName) = 0;
    virtual std::string createCourse(WebServerCourse &course, ErrResp &err) = 0;
    virtual std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) = 0;
    virtual std::string getInstructorProfile(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string setInstructorProfile(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string passwordReset(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string updatePassword(QJsonObject &input, ErrResp &err) = 0;
    virtual std::string sendCorrectAnswer(const QString &text, const unsigned int &number,
                                          QUuid sessionChoice, NimbQuestion *question, bool flag) = 0;
    virtual std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) = 0;
    virtual std::string sendDeleteSession(QUuid sessionId, ErrResp &err) = 0;
    virtual bool createVoteHttpRequest(const std::string &sessionId) = 0;
    // From any thread; not guarded (IProtocolNimbClicker's).
    virtual void cutVoteRequestShort(bool refuseLater) { (void)refuseLater; }
    // freshTransport comes after err here but before it in Course's registration requests, and
    // Course has an asynchronous flag where this has waitForReply. Check both order and sense when
    // passing arguments from one to the other.
    virtual std::string createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                           bool waitForReply, ErrResp &err,
                                                           bool freshTransport) = 0;
    virtual std::string updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                           bool waitForReply, ErrResp &err,
                                                           bool freshTransport) = 0;
    virtual std::string instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text,
                                                               bool waitForReply, ErrResp &err,
                                                               bool freshTransport) = 0;
    // Unlike the record calls above, this one takes a non-const object, so the caller needs a
    // variable for input even if it has nothing to put in it.
    virtual std::string getInstructorRegistrationServerTime(QJsonObject &input, bool waitForReply,
                                                            ErrResp &err, bool freshTransport) = 0;
    virtual std::string sendEventBeacon(const QJsonObject &beacon, const QString &text, bool waitForReply,
                                        ErrResp &err, bool freshTransport) = 0;
};
