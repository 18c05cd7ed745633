#pragma once

#include "engine/vote/webservercourse.h"

#include <QString>
#include <QUuid>

#include <string>

class ErrResp;
class IVoteSessionMutators;
class NimbQuestion;
class RegisterInstrParameters;
class SessionsParameters;

// A web-voting service protocol: each request returns the service's reply
// text and throws WebClickerException when it fails. The e-mail and the
// password arrive Base64-encoded, as the account manager keeps them. An
// implementation serialises its requests.
class IProtocolWebClicker
{
public:
    virtual ~IProtocolWebClicker();

    virtual bool pingWS() = 0;
    // A second presence query; nothing calls it.
    virtual bool pingWSAlive() = 0;
    virtual std::string getRegisteredForWebClickerId(const std::string &webClickerId) = 0;
    virtual std::string GetUnivZOR(const std::string &postalCode) = 0;
    virtual std::string fetchCourseList(const std::string &email, const std::string &password) = 0;
    virtual std::string startSession(WebServerCourse course, const std::string &email,
                                     const std::string &password) = 0;
    virtual std::string closeSession(WebServerCourse course, const std::string &email,
                                     const std::string &password) = 0;
    virtual std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                                     SessionsParameters *parameters) = 0;
    virtual std::string stopPolling(SessionsParameters *parameters) = 0;
    virtual std::string FetchVotes(const std::string &sessionId, const std::string &email,
                                   const std::string &password) = 0;
    virtual std::string registerInstructorZOR(RegisterInstrParameters *parameters, const std::string &email,
                                              const std::string &password) = 0;
    // Sets done when the service removed the course.
    virtual std::string deleteCourse(std::string &courseName, const std::string &email,
                                     const std::string &password, bool &done) = 0;
    virtual std::string renameCourse(std::string &oldName, std::string &newName, const std::string &email,
                                     const std::string &password) = 0;
    virtual std::string sendCorrectAnswer(const QString &answer, const unsigned int &number,
                                          NimbQuestion *question, bool flag) = 0;
    virtual std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) = 0;
    virtual std::string sendDeleteSession(QUuid sessionId, ErrResp &err) = 0;
};
