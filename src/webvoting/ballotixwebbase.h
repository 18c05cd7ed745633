#pragma once

#include "engine/qt/ballotixinterface.h"
#include "engine/vote/webservercourse.h"

#include <QString>

#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <list>
#include <map>
#include <memory>
#include <string>

class BallotixVariables;
class BallotixZuManager;
class ISleeper;
class IWebClickerAPI;
class Splash;
class WebBaseManagement;
class WebVotes;

// The vote source of the legacy web-voting service. Per class meeting it
// opens a web session for the course; per question it starts polling on
// the service and runs a collector thread that fetches the students'
// answers into the question's vote session, three more times once the
// question stops. Every question's intake stays filed until the next
// session is opened, so late answers still reach earlier questions. The
// account and course requests read the service's XML replies. Everything
// but the collector runs on the GUI thread.
class BallotixWebBase : public BallotixInterface
{
    Q_OBJECT
public:
    // None is owned; splash and variables may be null. pace: the delays of
    // the collectors (null: the engine's sleeper; tests give instant ones).
    BallotixWebBase(BaseManagementEventsQt *events, IWebClickerAPI *facade, BallotixZuManager *manager,
                    BallotixVariables *variables, Splash *splash, QObject *parent = nullptr,
                    ISleeper *pace = nullptr);
    // Interrupts the collectors and waits for them before their intakes go.
    ~BallotixWebBase() override;

    BaseManagementEventsQt *getBaseManagementEventsQt() override;
    void reInit() override;
    std::string openSession(const QString &courseName, const QString &courseId, const QUuid &sessionUuid,
                            ErrResp &error) override;
    bool startVotes(IVoteSessionMutators *session, const int &sourceId,
                    SessionsParameters *parameters) override;
    bool sendScreenshot(IVoteSessionMutators *session, const int &sourceId,
                        SessionsParameters *parameters) override;
    bool stopVotes(IVoteSessionMutators *session, const int &sourceId,
                   SessionsParameters *parameters) override;
    bool startCaptureBaseCode(IVoteSessionMutators *session, const int &sourceId) override;
    bool stopCaptureBaseCode() override;
    void closeSession(ErrResp &error) override;
    bool printToScreenDevice(const QString &text, const int &line) override;
    bool setInstructorRemoteId(std::string remoteId) override;
    bool setWelcomeMessage(std::string text) override;
    bool changeFrequencies(unsigned char frequency1, unsigned char frequency2, std::string text) override;
    // With check set the frequencies are reported free after seconds + 1
    // (at the next event-loop pass for 0); without it never.
    void soundFrequencies(unsigned int scanSeconds, unsigned char frequency1, unsigned char frequency2,
                          bool noStation, bool check) override;
    QString login(const QString &email, const QString &password, ErrResp &error) override;
    void run() override;
    QString keepConnectionAlive(const QString &email, const QString &password, ErrResp &error) override;
    QString instructorAccountCreation(const QString &firstName, const QString &lastName, const QString &email,
                                      const QString &password, const QString &institution,
                                      const QString &discipline, const QString &role,
                                      ErrResp &error) override;
    QJsonArray getCourseDisciplines() override;
    QJsonArray getPrimaryRoles() override;
    void stopRFActivity() override;
    // Lookup form: the last "S" record's student ID, last, first and middle name.
    bool getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId, QString &lastName,
                                      QString &firstName, QString &middleName,
                                      BallotixZuSettings *dialog) override;
    // Test form: some record matches the student ID, or the last and first name.
    bool getRegisteredForWebClickerId(const QString &webClickerId, const QString &studentId,
                                      const QString &lastName, const QString &firstName,
                                      const QString &unused, BallotixZuSettings *dialog) override;
    QList<WebServerCourse> askCourseList(const QString &courseName, QStringList &instructorNames,
                                         bool readInstructor) override;
    QList<WebServerCourse> askOneCourseInfo(const QString &courseName, QStringList &instructorNames,
                                            bool readInstructor, ErrResp &error) override;
    QString askOneCourseRoster(const QString &courseId, QStringList &messages, bool flag,
                               ErrResp &error) override;
    QString askOneInstitutionPrivacyInfo(const QString &text, QStringList &messages, bool flag,
                                         ErrResp &error) override;
    QObject *getNimbProtocolObject() override;
    QObject *getNimbProtocolAuxObject() override;
    bool isNimbSessionReady() override;
    bool askRequestArchiveNimbCourse(const QString &courseId, QStringList &messages, bool flag,
                                     ErrResp &error) override;
    bool askRequestDeleteNimbCourse(const QString &courseId, QStringList &messages, bool flag,
                                    ErrResp &error) override;
    QStringList askInstrDetails() override;
    QStringList askUnivList(const QString &postalCode, BallotixZuSettings *dialog) override;
    bool RegisterInstructor(const QString &courseName) override;
    bool deleteWebCourse(const QString &courseName) override;
    bool renameWebCourse(const QString &oldName, const QString &newName) override;
    QString createWebCourse(WebServerCourse &course, ErrResp &error) override;
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &error) override;
    QString getInstructorProfile(QJsonObject &profile, ErrResp &error) override;
    QString setInstructorProfile(QJsonObject &profile, ErrResp &error) override;
    QString passwordReset(QJsonObject &request, ErrResp &error) override;
    QString updatePassword(QJsonObject &request, ErrResp &error) override;
    QString sendCorrectAnswer(const QString &answer, const unsigned int &index, QUuid uuid,
                              NimbQuestion *question, bool flag) override;
    QString sendDeleteQuestion(NimbQuestion *question, ErrResp &error) override;
    QString sendDeleteSession(QUuid uuid, ErrResp &error) override;
    unsigned int getBaseFirmwareVersion() override;
    bool checkNetworkConnectionWithServer(const QString &courseName, bool pureCheck) override;
    bool checkZuSession(const QString &courseName) override;
    QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &error, bool secure) override;
    QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &error, bool secure) override;
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text, bool flag,
                                                   ErrResp &error, bool secure) override;
    QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &error,
                                                bool secure) override;
    QString sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &error,
                            bool secure) override;

    // For tests: the open web session and the running question.
    QString webSessionId() const { return sessionId; }
    int questionNumber() const { return currentQuestion; }
    const WebServerCourse &currentCourse() const { return course; }
    WebBaseManagement *baseManagement() const { return webBaseManagement.get(); }
    // The intakes filed; waits for a running collector.
    int intakeCount();
    // One collector cycle without its pause: a fetch of the web session's
    // answers into the filed intakes. Waits for a running collector.
    void collectOnce(const std::string &sessionId);

public slots:
    void fireBaseFrequencyFreeSignal();

private:
    struct Intake
    {
        std::unique_ptr<WebVotes> votes;
        IVoteSessionMutators *session = nullptr;
    };

    void collectVotes(std::string sessionId, IVoteSessionMutators *voteSession);
    // One fetch and its intake; mutex held.
    void fetchVotes(const std::string &sessionId, int fetch);
    void readVotes(const std::string &reply);
    // Reads "Session" "ID" from the reply of startSession for the current course.
    void startWebSession();
    void clearIntakes();
    void showNetworkError();
    QList<WebServerCourse> readCourses(const QString &courseName, QStringList &instructorNames,
                                       bool readInstructor, bool oneCourse);
    template <typename Match> bool readStudents(const QString &webClickerId, Match match);

    IWebClickerAPI *facade;
    BallotixZuManager *manager;
    BallotixVariables *variables;
    Splash *splash;
    std::unique_ptr<WebBaseManagement> webBaseManagement;
    WebServerCourse course;
    QString sessionId;
    int currentQuestion = -1;
    // Every collector not yet seen finished; the last one is the newest.
    std::list<boost::thread> collectors;
    std::unique_ptr<ISleeper> ownSleeper;
    ISleeper *sleeper;
    std::map<int, Intake> intakes;
    boost::mutex mutex;
};
