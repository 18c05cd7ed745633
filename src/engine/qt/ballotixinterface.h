#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <string>

class BallotixZuSettings;
class BaseManagementEventsQt;
class ErrResp;
class IVoteSessionMutators;
class NimbQuestion;
class SessionsParameters;
class WebServerCourse;

// The one interface through which polling control drives a vote source: the
// USB base station, the legacy web-voting service or the cloud service. A
// source answers every operation; one it has no use for gives a fixed value.
class BallotixInterface : public QObject
{
    Q_OBJECT
public:
    enum BaseType { BaseStation = 0, LegacyWebVoting = 1, CloudPolling = 2 };

    BallotixInterface(int baseType, BaseManagementEventsQt *bridge, QObject *parent = nullptr);
    ~BallotixInterface() override;

    virtual BaseManagementEventsQt *getBaseManagementEventsQt() = 0;
    virtual int getBaseType();
    virtual int getSourceId();
    virtual void setSourceId(const int &id);
    virtual void reInit() = 0;
    virtual std::string openSession(const QString &courseName, const QString &courseId,
                                    const QUuid &sessionUuid, ErrResp &error) = 0;
    virtual bool startVotes(IVoteSessionMutators *session, const int &sourceId,
                            SessionsParameters *parameters) = 0;
    virtual bool sendScreenshot(IVoteSessionMutators *session, const int &sourceId,
                                SessionsParameters *parameters) = 0;
    virtual bool stopVotes(IVoteSessionMutators *session, const int &sourceId,
                           SessionsParameters *parameters) = 0;
    virtual bool startCaptureBaseCode(IVoteSessionMutators *session, const int &sourceId) = 0;
    virtual bool stopCaptureBaseCode() = 0;
    virtual void closeSession(ErrResp &error) = 0;
    // True when the station showed the text.
    virtual bool printToScreenDevice(const QString &text, const int &line) = 0;
    virtual bool setInstructorRemoteId(std::string remoteId) = 0;
    virtual bool setWelcomeMessage(std::string text) = 0;
    virtual bool changeFrequencies(unsigned char frequency1, unsigned char frequency2, std::string text) = 0;
    virtual void soundFrequencies(unsigned int scanSeconds, unsigned char frequency1,
                                  unsigned char frequency2, bool noStation, bool check) = 0;
    virtual QString login(const QString &email, const QString &password, ErrResp &error) = 0;
    virtual void run() = 0;
    virtual QString keepConnectionAlive(const QString &email, const QString &password, ErrResp &error) = 0;
    virtual QString instructorAccountCreation(const QString &firstName, const QString &lastName,
                                              const QString &email, const QString &password,
                                              const QString &institution, const QString &discipline,
                                              const QString &role, ErrResp &error) = 0;
    virtual QJsonArray getCourseDisciplines() = 0;
    virtual QJsonArray getPrimaryRoles() = 0;
    // The forms the account dialogs ask through the Controller: the error
    // record and, for the roles, the role IDs in the order of the names. A
    // source without them answers as the plain forms do.
    virtual QJsonArray getCourseDisciplines(ErrResp &error);
    virtual QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &error);
    virtual void stopRFActivity() = 0;
    virtual bool getRegisteredForWebClickerId(const QString &webClickerId, QString &first, QString &second,
                                              QString &third, QString &fourth,
                                              BallotixZuSettings *settings) = 0;
    virtual bool getRegisteredForWebClickerId(const QString &webClickerId, const QString &first,
                                              const QString &second, const QString &third,
                                              const QString &fourth, BallotixZuSettings *settings) = 0;
    virtual QList<WebServerCourse> askCourseList(const QString &text, QStringList &messages, bool flag) = 0;
    virtual QList<WebServerCourse> askOneCourseInfo(const QString &text, QStringList &messages, bool flag,
                                                    ErrResp &error) = 0;
    virtual QString askOneCourseRoster(const QString &courseId, QStringList &messages, bool flag,
                                       ErrResp &error) = 0;
    virtual QString askOneInstitutionPrivacyInfo(const QString &text, QStringList &messages, bool flag,
                                                 ErrResp &error) = 0;
    // The cloud source's protocol objects; other sources give null.
    virtual QObject *getNimbProtocolObject() = 0;
    virtual QObject *getNimbProtocolAuxObject() = 0;
    virtual bool isNimbSessionReady() = 0;
    // True while answers fetched for a stopped question may still arrive
    // (an online source's final fetch); the stopped question is finished
    // only after them, or when the wait for them has passed its bound. No
    // station has any.
    virtual bool isCollectingVotes() { return false; }
    // The wait has passed its bound: the collection's request under way is
    // cut short and no further one is made; returns at once.
    virtual void cutCollectionShort() {}
    virtual bool askRequestArchiveNimbCourse(const QString &courseId, QStringList &messages, bool flag,
                                             ErrResp &error) = 0;
    virtual bool askRequestDeleteNimbCourse(const QString &courseId, QStringList &messages, bool flag,
                                            ErrResp &error) = 0;
    virtual QStringList askInstrDetails() = 0;
    virtual QStringList askUnivList(const QString &postalCode, BallotixZuSettings *settings) = 0;
    virtual bool RegisterInstructor(const QString &text) = 0;
    virtual bool deleteWebCourse(const QString &courseId) = 0;
    virtual bool renameWebCourse(const QString &courseId, const QString &name) = 0;
    virtual QString createWebCourse(WebServerCourse &course, ErrResp &error) = 0;
    virtual bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &error) = 0;
    virtual QString getInstructorProfile(QJsonObject &profile, ErrResp &error) = 0;
    virtual QString setInstructorProfile(QJsonObject &profile, ErrResp &error) = 0;
    virtual QString passwordReset(QJsonObject &request, ErrResp &error) = 0;
    virtual QString updatePassword(QJsonObject &request, ErrResp &error) = 0;
    virtual QString sendCorrectAnswer(const QString &answer, const unsigned int &index, QUuid uuid,
                                      NimbQuestion *question, bool flag) = 0;
    virtual QString sendDeleteQuestion(NimbQuestion *question, ErrResp &error) = 0;
    virtual QString sendDeleteSession(QUuid uuid, ErrResp &error) = 0;
    virtual unsigned int getBaseFirmwareVersion() = 0;
    virtual bool checkNetworkConnectionWithServer(const QString &address, bool flag) = 0;
    virtual bool checkZuSession(const QString &text) = 0;
    virtual QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                       bool flag, ErrResp &error, bool secure) = 0;
    virtual QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                       bool flag, ErrResp &error, bool secure) = 0;
    virtual QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text,
                                                           bool flag, ErrResp &error, bool secure) = 0;
    virtual QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &error,
                                                        bool secure) = 0;
    virtual QString sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &error,
                                    bool secure) = 0;

protected:
    int baseType;
    int sourceId = -1;
    BaseManagementEventsQt *baseManagementEventsQt; // not owned
};
