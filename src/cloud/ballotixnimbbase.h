#pragma once

#include "engine/qt/ballotixinterface.h"
#include "engine/vote/webservercourse.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <memory>
#include <string>

class BallotixNimbManager;
class BallotixVariables;
class Controller;
class INimbClickerAPI;
class IVoteSession;
class NimbBaseManagement;
class SleeperBoost;
class Splash;
class WebVotes;

// The cloud polling service as one more vote source of the Controller. For
// a polled question it opens a cloud session, starts the question in the
// service and runs a vote-collecting thread that fetches the answers given
// so far every polling cycle and hands them to the question's vote session
// through a WebVotes intake. It is also the road of the cloud dialogs'
// account and course requests (through the Controller) to the facade.
// Every operation runs on the GUI thread; the collecting thread works on the
// copies it was started with. A stopped question is ended in the service by
// the collecting thread, which then fetches once more: the answers taken
// until the end arrive, and the GUI thread never waits for the network to
// stop a question. Answers, student ids and replies never reach the log:
// counts and sizes only.
class BallotixNimbBase : public BallotixInterface
{
    Q_OBJECT
public:
    // sleeper: paces the answer fetches; null gives the engine's, whose cycle
    // is the NIMB "votePollingCycle". Owned either way.
    BallotixNimbBase(BaseManagementEventsQt *events, INimbClickerAPI *api, BallotixNimbManager *manager,
                     BallotixVariables *variables, Splash *splash, QObject *parent = nullptr,
                     SleeperBoost *sleeper = nullptr);
    // Stops and joins a running collection.
    ~BallotixNimbBase() override;

    // Joins the Controller's vote sources when the web-and-cloud vote
    // sources switch is on; otherwise the source stays built but unused.
    void registerWith(Controller *controller, bool webAndCloudSources);
    // The length of one second of soundFrequencies' delay; tests shorten it.
    void setSecondLength(int ms) { m_secondMs = ms; }

    BaseManagementEventsQt *getBaseManagementEventsQt() override;
    void reInit() override;
    std::string openSession(const QString &courseName, const QString &courseId, const QUuid &sessionUuid,
                            ErrResp &err) override;
    bool startVotes(IVoteSessionMutators *session, const int &sourceId, SessionsParameters *params) override;
    bool sendScreenshot(IVoteSessionMutators *session, const int &sourceId,
                        SessionsParameters *params) override;
    bool stopVotes(IVoteSessionMutators *session, const int &sourceId, SessionsParameters *params) override;
    bool startCaptureBaseCode(IVoteSessionMutators *session, const int &sourceId) override;
    bool stopCaptureBaseCode() override;
    void closeSession(ErrResp &err) override;
    bool printToScreenDevice(const QString &text, const int &line) override;
    bool setInstructorRemoteId(std::string remoteId) override;
    bool setWelcomeMessage(std::string text) override;
    bool changeFrequencies(unsigned char frequency1, unsigned char frequency2, std::string text) override;
    void soundFrequencies(unsigned int seconds, unsigned char frequency1, unsigned char frequency2,
                          bool reportFree, bool scan) override;
    QString login(const QString &email, const QString &password, ErrResp &err) override;
    void run() override;
    QString keepConnectionAlive(const QString &email, const QString &password, ErrResp &err) override;
    QString instructorAccountCreation(const QString &firstName, const QString &lastName, const QString &email,
                                      const QString &password, const QString &institution,
                                      const QString &discipline, const QString &role, ErrResp &err) override;
    QJsonArray getCourseDisciplines() override;
    QJsonArray getPrimaryRoles() override;
    QJsonArray getCourseDisciplines(ErrResp &err) override;
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) override;
    void stopRFActivity() override;
    bool getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId, QString &lastName,
                                      QString &firstName, QString &middleName,
                                      BallotixZuSettings *settings) override;
    bool getRegisteredForWebClickerId(const QString &webClickerId, const QString &studentId,
                                      const QString &lastName, const QString &firstName,
                                      const QString &middleName, BallotixZuSettings *settings) override;
    QList<WebServerCourse> askCourseList(const QString &courseName, QStringList &instructorNames,
                                         bool withInstructor) override;
    QList<WebServerCourse> askOneCourseInfo(const QString &courseId, QStringList &names, bool flag,
                                            ErrResp &err) override;
    QString askOneCourseRoster(const QString &courseId, QStringList &names, bool asynchronous,
                               ErrResp &err) override;
    QString askOneInstitutionPrivacyInfo(const QString &institutionId, QStringList &names, bool asynchronous,
                                         ErrResp &err) override;
    // The course resource's transport (the registration download connects to
    // its roster signal) and the session resource's.
    QObject *getNimbProtocolObject() override;
    QObject *getNimbProtocolAuxObject() override;
    bool isNimbSessionReady() override;
    // A collection runs, its question's end and final fetch included.
    bool isCollectingVotes() override;
    void cutCollectionShort() override;
    bool askRequestArchiveNimbCourse(const QString &courseId, QStringList &names, bool flag,
                                     ErrResp &err) override;
    bool askRequestDeleteNimbCourse(const QString &courseId, QStringList &names, bool flag,
                                    ErrResp &err) override;
    QStringList askInstrDetails() override;
    QStringList askUnivList(const QString &postalCode, BallotixZuSettings *settings) override;
    bool RegisterInstructor(const QString &courseName) override;
    bool deleteWebCourse(const QString &courseName) override;
    bool renameWebCourse(const QString &oldName, const QString &newName) override;
    QString createWebCourse(WebServerCourse &course, ErrResp &err) override;
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override;
    QString getInstructorProfile(QJsonObject &profile, ErrResp &err) override;
    QString setInstructorProfile(QJsonObject &profile, ErrResp &err) override;
    QString passwordReset(QJsonObject &request, ErrResp &err) override;
    QString updatePassword(QJsonObject &request, ErrResp &err) override;
    QString sendCorrectAnswer(const QString &answer, const unsigned int &index, QUuid uuid,
                              NimbQuestion *question, bool flag) override;
    QString sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override;
    QString sendDeleteSession(QUuid uuid, ErrResp &err) override;
    unsigned int getBaseFirmwareVersion() override;
    bool checkNetworkConnectionWithServer(const QString &courseName, bool pureCheck) override;
    bool checkZuSession(const QString &courseName) override;
    QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool secure) override;
    QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool secure) override;
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text, bool flag,
                                                   ErrResp &err, bool secure) override;
    QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err,
                                                bool secure) override;
    QString sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &err,
                            bool secure) override;

    // Deletes a cloud course and returns the service's reply text.
    virtual QString requestDeleteNimbCourse(const QString &courseId, QStringList &names, bool flag,
                                            ErrResp &err);

public slots:
    void fireBaseFrequencyFreeSignal();

private:
    void collectVotes(int questionNumber, std::string sessionId, IVoteSessionMutators *session);
    // On the collecting thread: one fetch and its answers.
    void fetchVotes(int questionNumber, const std::string &sessionId, int count);
    // Called with m_mutex held.
    void analyseVotesResponse(int questionNumber, const QString &reply);
    // Shows the network-error box for a "Network error" reply; true then.
    bool networkErrorShown(const QString &reply);
    // Empties m_webVotes; called with m_mutex held and no collection running.
    void clearWebVotes();
    // Joins the collection of the question started last, if any.
    void joinCollection();

    BaseManagementEventsQt *m_baseManagementEventsQt;
    INimbClickerAPI *m_nimbClickerAPI;
    BallotixNimbManager *m_nimbManager;
    BallotixVariables *m_variables;
    Splash *m_splash;
    NimbBaseManagement *m_baseManagement;
    WebServerCourse m_currentCourse;
    QString m_sessionId;
    int m_questionNumber = -1;
    std::unique_ptr<boost::thread> m_collectThread;
    SleeperBoost *m_sleeper;
    // Written by the collecting thread, read by the GUI thread.
    std::atomic<bool> m_collectDone{true};
    // Set by the destructor: a running collection ends without its final fetch.
    std::atomic<bool> m_shuttingDown{false};
    // Of the running collection, set on the GUI thread: its question was
    // stopped; its wait passed the finish's bound (no request follows).
    std::atomic<bool> m_stopAsked{false};
    std::atomic<bool> m_cutShort{false};
    // m_ending: the collection has left its polling fetches. Under
    // m_stopGuard a stop cuts only a polling fetch short, never the end.
    boost::mutex m_stopGuard;
    bool m_ending = false;
    QMap<int, WebVotes *> m_webVotes;
    // Guards m_webVotes; a collection holds it for its whole run.
    boost::mutex m_mutex;
    int m_secondMs = 1000;
};
