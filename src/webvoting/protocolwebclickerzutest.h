/*
 * Declares an IProtocolWebClicker that answers at once and keeps no state besides a mutex. Threads
 * may share one object, and their requests then run one after another. Code written against the
 * interface can use it in place of a protocol that talks to a service.
 */
#pragma once

#include "webvoting/iprotocolwebclicker.h"

#include <mutex>

// The protocol this build has: it reaches no service. Every request
// answers an empty text, both presence queries false, and nothing is set.
class ProtocolWebClickerZuTest : public IProtocolWebClicker
{
public:
    // Constant, so code that waits for a true answer from this object keeps waiting.
    bool pingWS() override;
    bool pingWSAlive() override;
    std::string getRegisteredForWebClickerId(const std::string &webClickerId) override;
    std::string GetUnivZOR(const std::string &postalCode) override;
    std::string fetchCourseList(const std::string &email, const std::string &password) override;
    std::string startSession(WebServerCourse course, const std::string &email,
                             const std::string &password) override;
    std::string closeSession(WebServerCourse course, const std::string &email,
                             const std::string &password) override;
    std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                             SessionsParameters *parameters) override;
    std::string stopPolling(SessionsParameters *parameters) override;
    // The empty reply carries no votes, whichever session is asked for.
    std::string FetchVotes(const std::string &sessionId, const std::string &email,
                           const std::string &password) override;
    std::string registerInstructorZOR(RegisterInstrParameters *parameters, const std::string &email,
                                      const std::string &password) override;
    // Callers must initialise done themselves, because it is not written here.
    std::string deleteCourse(std::string &courseName, const std::string &email, const std::string &password,
                             bool &done) override;
    std::string renameCourse(std::string &oldName, std::string &newName, const std::string &email,
                             const std::string &password) override;
    std::string sendCorrectAnswer(const QString &answer, const unsigned int &number, NimbQuestion *question,
                                  bool flag) override;
    std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override;
    std::string sendDeleteSession(QUuid sessionId, ErrResp &err) override;

private:
    // Locked by each request for its whole body. It is not recursive, so a request must not call
    // another one on the same object. It also makes the class non-copyable.
    std::mutex mutex;
};
