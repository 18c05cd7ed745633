/*
 * Lets polling control drive a USB base station through the same calls as an online source.
 * Operations go down through the voting API pointer, while the bridge turns the base's callbacks
 * into Qt signals for receivers to connect to. The object keeps raw pointers to these
 * collaborators and a session counter of its own; the source ID, base type and bridge pointer live
 * in the base class. What an operation reports comes back as its return value, through reference
 * parameters or as a signal of the bridge.
 */
#pragma once

#include "engine/qt/ballotixinterface.h"

// Forward declarations are enough here because the class only holds or passes pointers to these
// types; code that calls through them needs their full headers.
class IBallotixAPI;
class IBaseManagement;
class IBaseManagementEvents;
class QSplashScreen;

// The base-station vote source: forwards the base-station operations to the
// voting API and answers the web services' operations with fixed values.
// Called on the GUI thread only.
class BallotixHID : public BallotixInterface
{
    Q_OBJECT
public:
    // None is owned; the splash screen is kept but not used.
    BallotixHID(IBallotixAPI *api, BaseManagementEventsQt *bridge, IBaseManagementEvents *events,
                QSplashScreen *splash, QObject *parent = nullptr);
    // Whatever was passed to the constructor stays with its owner, so those objects have to remain
    // alive for as long as this one may use them.
    ~BallotixHID() override;

    BaseManagementEventsQt *getBaseManagementEventsQt() override;
    void reInit() override;
    // The sourceId parameter hides the inherited member of the same name. That member is separate:
    // it stays -1 until setSourceId() is called.
    bool startVotes(IVoteSessionMutators *session, const int &sourceId,
                    SessionsParameters *parameters) override;
    bool sendScreenshot(IVoteSessionMutators *session, const int &sourceId,
                        SessionsParameters *parameters) override;
    // isCollectingVotes() is not overridden, so it still answers false after this call and a
    // stopped question has no late answers to wait for.
    bool stopVotes(IVoteSessionMutators *session, const int &sourceId,
                   SessionsParameters *parameters) override;
    bool startCaptureBaseCode(IVoteSessionMutators *session, const int &sourceId) override;
    bool stopCaptureBaseCode() override;
    // The base station leaves the error record untouched. A record reused after a failed cloud
    // request would still have bErr true here, so call reset() on it first.
    void closeSession(ErrResp &error) override;
    void printToScreenDevice(const QString &text, const int &line) override;
    bool setInstructorRemoteId(std::string remoteId) override;
    bool setWelcomeMessage(std::string text) override;
    // Each frequency travels in one unsigned char, so a larger integer is silently reduced modulo
    // 256 on the way in: 300 arrives as 44.
    bool changeFrequencies(unsigned char frequency1, unsigned char frequency2, std::string text) override;
    QString login(const QString &email, const QString &password, ErrResp &error) override;
    void run() override;
    QString keepConnectionAlive(const QString &email, const QString &password, ErrResp &error) override;
    QString instructorAccountCreation(const QString &firstName, const QString &lastName, const QString &email,
                                      const QString &password, const QString &institution,
                                      const QString &discipline, const QString &role,
                                      ErrResp &error) override;
    // Only the plain form is overridden. The inherited form with an ErrResp calls back into this
    // one, but the override hides it by name, so call it through a BallotixInterface pointer. The
    // same holds for getPrimaryRoles().
    QJsonArray getCourseDisciplines() override;
    QJsonArray getPrimaryRoles() override;
    void stopRFActivity() override;
    // The two overloads differ only in the constness of the four strings. Four modifiable QString
    // variables choose this one; a single const string or temporary among them makes the call go
    // to the read-only form below.
    bool getRegisteredForWebClickerId(const QString &webClickerId, QString &first, QString &second,
                                      QString &third, QString &fourth, BallotixZuSettings *settings) override;
    bool getRegisteredForWebClickerId(const QString &webClickerId, const QString &first,
                                      const QString &second, const QString &third, const QString &fourth,
                                      BallotixZuSettings *settings) override;
    // The forward-declared WebServerCourse suffices to declare this return type, but the
    // definition and every caller need the full class, since they instantiate the list.
    QList<WebServerCourse> askCourseList(const QString &text, QStringList &messages, bool flag) override;
    QList<WebServerCourse> askOneCourseInfo(const QString &text, QStringList &messages, bool flag,
                                            ErrResp &error) override;
    QString askOneCourseRoster(const QString &courseId, QStringList &messages, bool flag,
                               ErrResp &error) override;
    QString askOneInstitutionPrivacyInfo(const QString &text, QStringList &messages, bool flag,
                                         ErrResp &error) override;
    // Null for a station, as the interface says of sources other than the cloud, so callers must
    // test the result before connecting to it.
    QObject *getNimbProtocolObject() override;
    QObject *getNimbProtocolAuxObject() override;
    bool isNimbSessionReady() override;
    bool askRequestArchiveNimbCourse(const QString &courseId, QStringList &messages, bool flag,
                                     ErrResp &error) override;
    bool askRequestDeleteNimbCourse(const QString &courseId, QStringList &messages, bool flag,
                                    ErrResp &error) override;
    QStringList askInstrDetails() override;
    QStringList askUnivList(const QString &postalCode, BallotixZuSettings *settings) override;
    bool RegisterInstructor(const QString &text) override;
    bool deleteWebCourse(const QString &courseId) override;
    bool renameWebCourse(const QString &courseId, const QString &name) override;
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
    bool checkNetworkConnectionWithServer(const QString &address, bool flag) override;
    bool checkZuSession(const QString &text) override;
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
    // The session counter as decimal text, then one more.
    std::string openSession(const QString &courseName, const QString &courseId, const QUuid &sessionUuid,
                            ErrResp &error) override;
    // With check false the frequencies are reported free at once, nothing is
    // sent to the base.
    void soundFrequencies(unsigned int scanSeconds, unsigned char frequency1, unsigned char frequency2,
                          bool noStation, bool check) override;

public slots:
    // Having no parameters, this slot can be the target of a timer or of a signal with any
    // arguments.
    void fireBaseFrequencyFreeSignal();

private:
    // BaseManagementEventsQt implements this interface, so one object can serve as both bridge and
    // events. This pointer reaches only the callbacks, the inherited bridge pointer also the
    // signals.
    IBaseManagementEvents *events;
    IBallotixAPI *api;
    QSplashScreen *splash;
    // Neither initialized here nor received as a constructor parameter, so the constructor has to
    // set it before anything reads it.
    IBaseManagement *baseManagement;
    QObject *pendingSingleShot = nullptr;
    // Starts at 0 for each new object, so session texts are unique only within one instance: "0"
    // first, then "1".
    unsigned int sessionCounter = 0;
};
