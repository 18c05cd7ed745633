/*
 * Declares the requests a vote source makes to the web-voting service. Unlike IProtocolWebClicker,
 * no request has e-mail or password parameters of its own, so an implementation must supply them
 * when it calls the protocol. Results come back as the returned text and, for some requests,
 * through bool, ErrResp or JSON references.
 */
#pragma once

#include "engine/vote/webservercourse.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <string>

class ErrResp;
class IVoteSessionMutators;
class NimbQuestion;
class RegisterInstrParameters;
class SessionsParameters;

// The web vote source's door to the web-voting service: every request
// returns the service's reply text, or a fixed failure text when the
// protocol failed.
class IWebClickerAPI
{
public:
    // Virtual so that deleting through an interface pointer runs the implementation's destructor.
    virtual ~IWebClickerAPI();

    virtual bool pingWS() = 0;
    virtual bool pingWSAlive() = 0;
    // Takes a QString where the protocol takes a std::string, so the implementation has to convert
    // the id.
    virtual std::string getRegisteredForWebClickerId(const QString &webClickerId) = 0;
    virtual std::string GetUnivZOR(const std::string &postalCode) = 0;
    virtual std::string fetchCourseList() = 0;
    virtual std::string startSession(WebServerCourse course) = 0;
    virtual std::string closeSession(WebServerCourse course) = 0;
    virtual std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                                     SessionsParameters *parameters) = 0;
    virtual std::string stopPolling(SessionsParameters *parameters) = 0;
    virtual std::string FetchVotes(const std::string &sessionId) = 0;
    virtual std::string registerInstructorZOR(RegisterInstrParameters *parameters) = 0;
    // Start done at false: a protocol may leave it untouched, as ProtocolWebClickerZuTest does.
    virtual std::string deleteCourse(std::string &courseName, bool &done) = 0;
    virtual std::string renameCourse(std::string &oldName, std::string &newName) = 0;
    // From here to updatePassword the requests have no counterpart in IProtocolWebClicker, so they
    // cannot simply be forwarded to it.
    virtual std::string createCourse(WebServerCourse &course, ErrResp &err) = 0;
    virtual std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) = 0;
    virtual std::string getInstructorProfile(QJsonObject &profile, ErrResp &err) = 0;
    virtual std::string setInstructorProfile(QJsonObject &profile, ErrResp &err) = 0;
    virtual std::string passwordReset(QJsonObject &request, ErrResp &err) = 0;
    virtual std::string updatePassword(QJsonObject &request, ErrResp &err) = 0;
    virtual std::string sendCorrectAnswer(const QString &answer, const unsigned int &number,
                                          NimbQuestion *question, bool flag) = 0;
    virtual std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) = 0;
    virtual std::string sendDeleteSession(QUuid sessionId, ErrResp &err) = 0;
};
