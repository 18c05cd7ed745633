#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <string>

class ActionList;
class BallotixInterface;
class BallotixSettings;
class BallotixZuSettings;
class ErrResp;
class IScreenshot;
class IServiceManager;
class IVoteSession;
class NimbQuestion;
class QTimer;
class SessionsParameters;
class SleeperBoost;
class ISppProgress;
class VoteSessionStack;
class WebServerCourse;

// The hub between polling control and the vote sources (base station, legacy
// web voting, cloud polling, others): fans every session operation out to the
// registered sources, relays their base states as one set of one-base
// signals chosen by the course's web and cloud flags, and fills the running
// question's parameters. GUI thread only.
//
// Every fan-out iterates over a local copy of a source map, so a source that
// runs a local event loop (and with it another fan-out) cannot disturb it.
class Controller : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool session READ getSession WRITE setSession)
    Q_PROPERTY(bool polling READ getPolling WRITE setPolling)
public:
    enum BaseType { StationBase = 0, WebBase = 1, CloudBase = 2, OtherBase = 3 };
    enum BaseState { Disconnected = 0, Found = 1, Connected = 2 };
    // At most this many sources take part in a question.
    static constexpr int questionSourceLimit = 3;
    // Delays from a stop to the finish of the stopped session, in ms.
    static constexpr int finishDelay = 1000;
    static constexpr int rollCallFinishDelay = 3000;
    // How long after a stop, counted from the stop request, a question
    // waits at most for the online sources' question ends and final fetches
    // (a request's own 10 s bound, and the finish's second), and how often
    // it looks. Then the requests still under way are cut short.
    static constexpr int finalFetchLimit = 11000;
    static constexpr int finalFetchCheck = 20;

    Controller(BallotixSettings *settings, VoteSessionStack *stack, SessionsParameters *parameters,
               IServiceManager *zuManager, IServiceManager *nimbManager, ActionList *actions,
               QObject *parent = nullptr);
    ~Controller() override;

    // Gives the source the next source ID and files it by ID and base type.
    void addBaseInterface(BallotixInterface *source);
    void openSession(ErrResp &err);
    void startVoteSession(IScreenshot *screenshot);
    void startSppVoteSession(IScreenshot *screenshot, ISppProgress *progress);
    void continueSetupSppVoteSession(IScreenshot *screenshot, ISppProgress *progress);
    void closeSession();
    void sendScreenshot(IScreenshot *screenshot);
    void startRollCall();
    void stopRollCall();
    // The wait from stopRollCall to the finish of the roll-call session;
    // tests shorten it.
    void setRollCallFinishDelay(int ms) { rollCallFinish = ms; }
    // The bound of the wait for the final fetches; tests shorten it.
    void setFinalFetchLimit(int ms) { finalFetchBound = ms; }
    void startCaptureBaseCode();
    void stopCaptureBaseCode();
    void reInitBases();
    void stopRFActivity();
    // To every registered source, in source-ID order; true when every one
    // showed the text.
    bool printToScreenDevice(const QString &text, const int &line);
    void changeFrequencies(char f1, char f2, std::string instructorRemoteId);
    void soundFrequencies(char f1, char f2, bool scan);
    int getBaseFirmwareVersion();
    int lastVoteSessionId();
    void setZuEnabled(const bool &enabled);
    void setNimbEnabled(const bool &enabled);
    void refreshNimbConnected();
    // The web-voting (askListCourses) and cloud (askListNimbCourses) course
    // lists of the current course's name, appended to courses; true when the
    // last source's list holds a course of exactly that name. Without such a
    // source they answer false at once and leave the lists alone.
    bool askListCourses(QList<WebServerCourse> &courses, QStringList &instructorDetails,
                        bool askInstructorDetails);
    bool askListNimbCourses(QList<WebServerCourse> &courses, QStringList &instructorDetails,
                            bool askInstructorDetails);
    void setSppParameters(int questionCount, int quizId, QString answerKeyPath, int durationSeconds);
    void clearSppPending();
    void incrementSppCounter();
    void updateSppDuration(int seconds);
    void startSppPolling();
    void clearPingFailures();
    bool isWebPingFailed() const;
    void stopPollingIfRunning();
    bool parseErrorResponse(QString reply, const ErrResp &err);
    bool checkZuSession();
    bool checkNetworkConnectionWithZuServer(bool onlyIfEnabled);
    bool checkNetworkConnectionWithNimbServer(bool onlyIfEnabled);
    bool isNimbSessionReady();
    // The current course's record from the first cloud source.
    QList<WebServerCourse> askOneNimbCourseInfo(QStringList &details, ErrResp &err);
    // Keeps the e-mail for the keep-alive request, never the password.
    QString login(const QString &email, const QString &password, ErrResp &err);
    // Whether a source of that base type is registered.
    bool hasSourceOfType(int type) const { return firstOfType(type) != nullptr; }

    // The account and course requests of the online services' dialogs. Each
    // goes to every source of its type (web voting or cloud) in source-ID
    // order and answers the last one's result; without such a source it
    // answers false, an empty text, list or array, or null at once and
    // leaves the caller's lists and error record alone. The course ones add
    // the current course's id (or name) from the settings. The log gets
    // counts and flags only: never account details, addresses or replies.
    bool askOneCourseInfo(QList<WebServerCourse> &courses, QStringList &details, bool askInstructorDetails);
    bool askOneNimbCourseInfo(QList<WebServerCourse> &courses, QStringList &details, ErrResp &err,
                              bool askInstructorDetails);
    QString askOneNimbCourseRoster(QStringList &details, bool askInstructorDetails, ErrResp &err);
    QString askOneNimbInstitutionPrivacyInfo(const QString &institutionId, QStringList &details,
                                             bool askInstructorDetails, ErrResp &err);
    bool askRequestArchiveNimbCourse(QStringList &details, ErrResp &err, bool askInstructorDetails);
    bool askRequestDeleteNimbCourse(QStringList &details, ErrResp &err, bool askInstructorDetails);
    QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool secure);
    QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool secure);
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text, bool flag,
                                                   ErrResp &err, bool secure);
    QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err, bool secure);
    QString sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &err,
                            bool secure);
    QString createWebCourse(WebServerCourse &course, ErrResp &err);
    bool deleteWebCourse(const QString &courseId);
    bool registerInstructor(const QString &text);
    // Every web source's list, joined.
    QStringList askUnivList(const QString &postalCode, BallotixZuSettings *zuSettings);
    // Only the wait cursor, once per web source; always an empty list.
    QStringList waitCursorPulse();
    bool getRegisteredForWebClickerId(const QString &webClickerId, QString &first, QString &second,
                                      QString &third, QString &fourth, BallotixZuSettings *zuSettings);
    QString instructorAccountCreation(const QString &firstName, const QString &lastName, const QString &email,
                                      const QString &password, const QString &institution,
                                      const QString &discipline, const QString &role, ErrResp &err);
    QString passwordReset(QJsonObject &request, ErrResp &err);
    QString updatePassword(QJsonObject &request, ErrResp &err);
    QString getInstructorProfile(QJsonObject &request, ErrResp &err);
    QString setInstructorProfile(QJsonObject &profile, ErrResp &err);
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err);
    QJsonArray getCourseDisciplines(ErrResp &err);
    // The roles' display names; roleIds receives their IDs in the same order.
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err);
    QString sendCorrectAnswer(const QString &answer, const unsigned int &voteSessionId, QUuid uuid,
                              NimbQuestion *question, bool set);
    QString sendDeleteQuestion(NimbQuestion *question, ErrResp &err);
    QString sendDeleteSession(QUuid uuid, ErrResp &err);
    // The object the cloud source's protocol layer holds; null without one.
    QObject *getNimbProtocolObject();

    bool getSession() const { return session; }
    void setSession(bool value) { session = value; }
    bool getPolling() const { return polling; }
    void setPolling(bool value) { polling = value; }

    QMap<int, BallotixInterface *> getSources() const { return sources; }
    BallotixSettings *getSettings() const { return settings; }
    // The cloud service's manager; null when none was given.
    IServiceManager *getNimbManager() const { return nimbManager; }
    SessionsParameters *getParameters() const { return parameters; }
    int getSppQuizId() const { return sppQuizId; }
    int getSppQuestionCount() const { return sppQuestionCount; }
    bool isSppPending() const { return sppPending; }
    int getScanTime() const { return scanTime; }
    // Between openSession and closeSession.
    bool isClassSessionOpen() const { return classSessionOpen; }
    int getStationState() const { return stationState; }
    int getCloudState() const { return cloudState; }
    bool isZuEnabled() const { return zuEnabled; }
    bool isNimbEnabled() const { return nimbEnabled; }
    // Whether the cloud service may be asked about the course: true when
    // built; the cloud source's base-found and base-connected reports set
    // it, the base check clears it while it leaves the online sources out.
    bool isCloudPresent() const { return cloudPresent; }
    void setCloudPresent(bool present) { cloudPresent = present; }
    QString getAnswerKeyPath() const { return answerKeyPath; }
    // Number of the course's session files plus 1, as updateSessionNumber
    // counted them.
    int getSessionNumber() const { return sessionNumber; }
    void updateSessionNumber();
    bool getShowProgressAfterEnd() const { return showProgressAfterEnd; }
    void setShowProgressAfterEnd(bool value) { showProgressAfterEnd = value; }

    QString lastErrorDescription;
    int lastErrorCode = 0;
    // Network checks of a service source before giving up.
    static constexpr int networkCheckAttempts = 3;

public slots:
    void openConnections();
    void stopVoteSession();
    void updateConfigBases();
    void remoteBaseFirmwareNotSupported();
    void webBaseConnectionErrorSessionCancelled();
    void nimbBaseConnectionErrorSessionCancelled();
    void nimbBaseErrorCreateCourseSession();
    void passBaseFirmwareAndNetworkChecking();
    void remoteBaseFound();
    void remoteBaseConnected();
    void remoteBaseDisconnected();
    void remoteBaseFrequenciesFree();
    void remoteBaseFrequenciesOccupied();
    void webBaseFound();
    void webBaseConnected();
    void webBaseDisconnected();
    void webBasePingFailed();
    void webBaseFrequenciesFree();
    void nimbBaseFound();
    void nimbBaseConnected();
    void nimbBaseDisconnected();
    void nimbBasePingFailed();
    void nimbBaseFrequenciesFree();
    // Finishes the current session, as a delayed stop would.
    void asyncFinish();
    void sendKeepConnectionAliveRequest();

signals:
    void oneBaseFound();
    void oneBaseConnected();
    void oneBaseDisconnected();
    void oneBaseFrequenciesFree();
    void oneBaseFrequenciesOccupied();
    void oneBaseFirmwareNotSupported();
    void webBaseFoundSignal();
    void webBaseConnectedSignal();
    void webBaseDisconnectedSignal();
    void webBaseFrequenciesFreeSignal();
    void webBaseFrequenciesOccupiedSignal();
    void webBaseFirmwareNotSupportedSignal();
    void nimbBaseFoundSignal();
    void nimbBaseConnectedSignal();
    void nimbBaseDisconnectedSignal();
    void nimbBaseFrequenciesFreeSignal();
    void nimbBaseFrequenciesOccupiedSignal();
    void nimbBaseFirmwareNotSupportedSignal();
    void remoteBaseFoundSignal();
    void remoteBaseConnectedSignal();
    void remoteBaseDisconnectedSignal();
    void remoteBaseFrequenciesFreeSignal();
    void remoteBaseFrequenciesOccupiedSignal();
    void remoteBaseFirmwareNotSupportedSignal();
    void zuServerConnectionErrorSessionCancelled();
    void createCourseSessionFailed();
    void checkBaseFirmwareAndNetworkPassed();
    void sppDurationUpdatedSignal(int duration);
    // A roll call has no countdown: the vote timer counts up while this
    // says true, and the course's Timer setting is never touched.
    void rollCallTimerOverrideSignal(bool active);

private:
    bool hasUnfinishedSession() const;
    void fillParameters(const QString &label);
    void emitBaseState(int state, bool quietWhenStationConnected);
    // Finishes the stopped session itself once the delay is over, unless it
    // is gone or finished already; never whichever session is current then.
    // awaitCollections: the finish waits for the online sources' final
    // fetches too, at most finalFetchLimit ms after the stop.
    // sinceStop: started at the stop request (else now).
    void scheduleFinish(int delay, bool awaitCollections = false, QElapsedTimer sinceStop = {});
    void finishSession(IVoteSession *stopped, bool awaitCollections, const QElapsedTimer &sinceStop);
    bool collectingVotes() const;
    bool isAlive(IVoteSession *session) const;
    void triggerAction(int id);
    BallotixInterface *firstOfType(int type) const;
    bool checkNetwork(int type, bool onlyIfEnabled);
    bool askCourseLists(const QMap<int, BallotixInterface *> &typeSources, QList<WebServerCourse> &courses,
                        QStringList &instructorDetails, bool askInstructorDetails, bool dumpLog);

    BallotixSettings *settings;
    VoteSessionStack *stack;
    SessionsParameters *parameters;
    IServiceManager *zuManager;
    IServiceManager *nimbManager;
    ActionList *actions;
    ISppProgress *sppProgress = nullptr;
    QMap<int, BallotixInterface *> sources;
    QMap<int, BallotixInterface *> stationSources;
    QMap<int, BallotixInterface *> webSources;
    QMap<int, BallotixInterface *> cloudSources;
    QMap<int, BallotixInterface *> otherSources;
    bool session = false;
    bool polling = false;
    int stationState = Disconnected;
    int webState = Disconnected;
    int cloudState = Disconnected;
    bool zuEnabled = false;
    bool nimbEnabled = false;
    bool cloudPresent = true;
    int lastSourceId = -1;
    int scanTime = 0;
    bool webPingFailed = false;
    bool cloudPingFailed = false;
    std::unique_ptr<SleeperBoost> sleeper;
    QTimer *keepAliveTimer;
    QString cloudEmail;
    bool sppPending = false;
    int sppQuestionCount = 0;
    int sppQuizId = 255;
    QString answerKeyPath;
    int sppDuration = 0;
    bool classSessionOpen = false;
    int rollCallFinish = rollCallFinishDelay;
    int finalFetchBound = finalFetchLimit;
    int sessionNumber = 0;
    bool showProgressAfterEnd = false;
};
