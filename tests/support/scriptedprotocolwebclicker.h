// A web-voting protocol of the tests: answers each request with the reply
// scripted for it (or its standing reply), throws WebClickerException or
// another exception on cue, and records every call with its arguments and
// the credentials it was given. Calls are serialised, as a protocol's are,
// so the vote collector may fetch from its own thread. The reply builders
// write the service's XML replies.
#pragma once

#include "webvoting/iprotocolwebclicker.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ScriptedProtocolWebClicker : public IProtocolWebClicker
{
public:
    enum class Failure { None, WebClicker, Other };

    struct Call
    {
        std::string operation;
        // The request's own arguments as texts, without the credentials.
        std::vector<std::string> arguments;
        bool withCredentials = false;
        std::string email;
        std::string password;
    };

    // Replies taken one per call, before the standing reply.
    void script(const std::string &operation, const std::vector<std::string> &replies);
    // The reply once the script of the operation is used up ("" at first).
    void setReply(const std::string &operation, const std::string &reply);
    // The next `times` calls of the operation fail this way.
    void failNext(const std::string &operation, Failure failure, int times = 1);
    // Presence answers, 'T' or 'F' per call, then pingDefault.
    void scriptPings(const std::string &answers, bool pingDefault);
    // What deleteCourse sets its flag to.
    void setDeleteDone(bool done);

    // The call of the operation numbered `call` (from 1) waits inside the
    // protocol until openGate; waitAtGate tells when it is there.
    void closeGate(const std::string &operation, int call);
    bool waitAtGate(int timeoutMs);
    void openGate();

    std::vector<Call> calls() const;
    int count(const std::string &operation) const;
    int pings() const;
    void clear();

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
    std::string FetchVotes(const std::string &sessionId, const std::string &email,
                           const std::string &password) override;
    std::string registerInstructorZOR(RegisterInstrParameters *parameters, const std::string &email,
                                      const std::string &password) override;
    std::string deleteCourse(std::string &courseName, const std::string &email, const std::string &password,
                             bool &done) override;
    std::string renameCourse(std::string &oldName, std::string &newName, const std::string &email,
                             const std::string &password) override;
    std::string sendCorrectAnswer(const QString &answer, const unsigned int &number, NimbQuestion *question,
                                  bool flag) override;
    std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override;
    std::string sendDeleteSession(QUuid sessionId, ErrResp &err) override;

    // The service's replies.
    struct Course
    {
        QString name;
        QString postalCode;
        QString university;
        QString startTime;
        QString endTime;
    };
    struct Student
    {
        QString studentId;
        QString firstName;
        QString lastName;
        QString middleName;
        QString webClickerId;
    };
    struct Poll
    {
        QString questionNumber;
        QString vote;
        QString studentId;
    };
    // Courses as "Cd", then one "InstHdr" per three names (first, middle, last).
    static std::string courseListReply(const std::vector<Course> &courses,
                                       const QStringList &instructorNames = {});
    static std::string sessionReply(const QString &sessionId);
    static std::string votesReply(const std::vector<Poll> &polls);
    static std::string universitiesReply(const QStringList &names);
    static std::string studentsReply(const std::vector<Student> &students);
    static std::string successReply();

private:
    // The calls of the operation so far; mutex held.
    int count(const std::string &operation, bool) const;
    // Records the call and gives its reply or throws; lock held.
    std::string answer(std::unique_lock<std::mutex> &lock, const std::string &operation,
                       std::vector<std::string> arguments, bool withCredentials,
                       const std::string &email = {}, const std::string &password = {});

    mutable std::mutex mutex;
    std::map<std::string, std::vector<std::string>> scripts;
    std::map<std::string, std::string> standing;
    std::map<std::string, std::vector<Failure>> failures;
    std::vector<Call> recorded;
    std::string pingAnswers;
    size_t pingsUsed = 0;
    bool pingDefault = false;
    bool deleteDone = false;
    std::condition_variable gate;
    std::string gateOperation;
    int gateCall = 0;
    bool atGate = false;
    bool gateOpen = true;
};
