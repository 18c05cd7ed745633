/*
 * Adapts the general interface of a response source to a base station. Calls for votes,
 * frequencies, the instructor remote, the screen and the firmware go straight to the api object,
 * and its answer is returned where there is one. Calls for accounts, courses and web servers do no
 * work: they return a fixed true, false, null or empty value and leave their reference arguments,
 * error object included, as they were. The only other state is a session counter, the frequency
 * notifier and a pending single shot.
 */
#include "engine/qt/ballotixhid.h"

#include "engine/reports/basemanagement.h"
#include "engine/reports/iballotixapi.h"
#include "engine/vote/webservercourse.h"

// Only baseManagement is created here, around the same events object that is kept in the member.
BallotixHID::BallotixHID(IBallotixAPI *api, BaseManagementEventsQt *bridge, IBaseManagementEvents *events,
                         QSplashScreen *splash, QObject *parent)
    : BallotixInterface(BaseStation, bridge, parent), events(events), api(api), splash(splash),
      baseManagement(new BaseManagement(events))
{
}

BallotixHID::~BallotixHID()
{
    // The api, events and splash objects were passed in and are not deleted here.
    delete baseManagement;
}

// A session id is just the running counter as text: at 5 it returns "5" and leaves 6 for the next
// call. The arguments are ignored and no error is reported.
std::string BallotixHID::openSession(const QString &, const QString &, const QUuid &, ErrResp &)
{
    return std::to_string(sessionCounter++);
}

void BallotixHID::soundFrequencies(unsigned int scanSeconds, unsigned char frequency1,
                                   unsigned char frequency2, bool, bool check)
{
    // With check false no scan is requested: the frequencies are reported free at once, so the
    // listener gets its answer either way it is asked.
    if (check)
        api->soundFrequencies(scanSeconds, frequency1, frequency2);
    else
        fireBaseFrequencyFreeSignal();
}

void BallotixHID::fireBaseFrequencyFreeSignal()
{
    baseManagement->frequenciesAreFree();
    // Cleared after the delete, so a second call finds null and does not delete the same object
    // again.
    if (pendingSingleShot) {
        delete pendingSingleShot;
        pendingSingleShot = nullptr;
    }
}

BaseManagementEventsQt *BallotixHID::getBaseManagementEventsQt()
{
    return baseManagementEventsQt;
}

void BallotixHID::reInit()
{
    api->reInit();
}

// The session parameters are not used for a station; only the session and the source id reach the
// api. The same holds for sendScreenshot and stopVotes.
bool BallotixHID::startVotes(IVoteSessionMutators *session, const int &sourceId, SessionsParameters *)
{
    return api->startVotes(session, sourceId);
}

bool BallotixHID::sendScreenshot(IVoteSessionMutators *session, const int &sourceId, SessionsParameters *)
{
    return api->sendScreenshot(session, sourceId);
}

bool BallotixHID::stopVotes(IVoteSessionMutators *session, const int &sourceId, SessionsParameters *)
{
    return api->stopVotes(session, sourceId);
}

bool BallotixHID::startCaptureBaseCode(IVoteSessionMutators *session, const int &sourceId)
{
    return api->startCaptureBaseCode(session, sourceId);
}

bool BallotixHID::stopCaptureBaseCode()
{
    return api->stopCaptureBaseCode();
}

// Nothing to release: openSession only hands out a number and keeps no record of it.
void BallotixHID::closeSession(ErrResp &) {}

void BallotixHID::printToScreenDevice(const QString &text, const int &line)
{
    // The text goes out as UTF-8, so a character outside ASCII takes more than one byte: an e with
    // an acute accent takes two. Byte length and character count can therefore differ.
    api->printToScreenDevice(text.toUtf8().toStdString(), line);
}

bool BallotixHID::setInstructorRemoteId(std::string remoteId)
{
    return api->setInstructorRemoteId(remoteId);
}

bool BallotixHID::setWelcomeMessage(std::string text)
{
    return api->setWelcomeMessage(text);
}

bool BallotixHID::changeFrequencies(unsigned char frequency1, unsigned char frequency2, std::string text)
{
    return api->changeFrequencies(frequency1, frequency2, text);
}

// No login takes place. The empty string comes with an untouched error object, so neither tells
// the caller that anything was checked.
QString BallotixHID::login(const QString &, const QString &, ErrResp &)
{
    return QStringLiteral("");
}

// Runs on the calling thread and returns when the api's run returns.
void BallotixHID::run()
{
    api->run();
}

QString BallotixHID::keepConnectionAlive(const QString &, const QString &, ErrResp &)
{
    return QStringLiteral("");
}

QString BallotixHID::instructorAccountCreation(const QString &, const QString &, const QString &,
                                               const QString &, const QString &, const QString &,
                                               const QString &, ErrResp &)
{
    // A null string, unlike the empty one from login: isEmpty() is true for both, but isNull()
    // only for this one.
    return QString();
}

QJsonArray BallotixHID::getCourseDisciplines()
{
    return QJsonArray();
}

QJsonArray BallotixHID::getPrimaryRoles()
{
    return QJsonArray();
}

void BallotixHID::stopRFActivity()
{
    api->stopRFActivity();
}

// The four output strings are left as the caller passed them, so they carry no result after this
// false.
bool BallotixHID::getRegisteredForWebClickerId(const QString &, QString &, QString &, QString &, QString &,
                                               BallotixZuSettings *)
{
    return false;
}

bool BallotixHID::getRegisteredForWebClickerId(const QString &, const QString &, const QString &,
                                               const QString &, const QString &, BallotixZuSettings *)
{
    return false;
}

// The list is empty and the string list argument is not filled.
QList<WebServerCourse> BallotixHID::askCourseList(const QString &, QStringList &, bool)
{
    return QList<WebServerCourse>();
}

QList<WebServerCourse> BallotixHID::askOneCourseInfo(const QString &, QStringList &, bool, ErrResp &)
{
    return QList<WebServerCourse>();
}

QString BallotixHID::askOneCourseRoster(const QString &, QStringList &, bool, ErrResp &)
{
    return QStringLiteral("");
}

QString BallotixHID::askOneInstitutionPrivacyInfo(const QString &, QStringList &, bool, ErrResp &)
{
    return QStringLiteral("");
}

// Null here and in the auxiliary getter below, so callers must test before connecting to or
// calling the object.
QObject *BallotixHID::getNimbProtocolObject()
{
    return nullptr;
}

QObject *BallotixHID::getNimbProtocolAuxObject()
{
    return nullptr;
}

// Always true, although both protocol object getters return null: readiness here does not mean
// that such an object exists.
bool BallotixHID::isNimbSessionReady()
{
    return true;
}

// Archiving and deleting answer false, while deleteWebCourse and renameWebCourse answer true;
// neither pair does any work.
bool BallotixHID::askRequestArchiveNimbCourse(const QString &, QStringList &, bool, ErrResp &)
{
    return false;
}

bool BallotixHID::askRequestDeleteNimbCourse(const QString &, QStringList &, bool, ErrResp &)
{
    return false;
}

QStringList BallotixHID::askInstrDetails()
{
    return QStringList();
}

QStringList BallotixHID::askUnivList(const QString &, BallotixZuSettings *)
{
    return QStringList();
}

// True means only that nothing stands in the way; no registration is made.
bool BallotixHID::RegisterInstructor(const QString &)
{
    return true;
}

bool BallotixHID::deleteWebCourse(const QString &)
{
    return true;
}

bool BallotixHID::renameWebCourse(const QString &, const QString &)
{
    return true;
}

// The course object is not changed, so it gains no id or other data from this call.
QString BallotixHID::createWebCourse(WebServerCourse &, ErrResp &)
{
    return QStringLiteral("");
}

// True with the JSON object unchanged: a caller sees what it passed in, not search results.
bool BallotixHID::searchInstitutions(QJsonObject &, const QString &, ErrResp &)
{
    return true;
}

QString BallotixHID::getInstructorProfile(QJsonObject &, ErrResp &)
{
    return QStringLiteral("");
}

QString BallotixHID::setInstructorProfile(QJsonObject &, ErrResp &)
{
    return QStringLiteral("");
}

QString BallotixHID::passwordReset(QJsonObject &, ErrResp &)
{
    return QStringLiteral("");
}

QString BallotixHID::updatePassword(QJsonObject &, ErrResp &)
{
    return QStringLiteral("");
}

// The question pointer is never used, so null is accepted here and in sendDeleteQuestion.
QString BallotixHID::sendCorrectAnswer(const QString &, const unsigned int &, QUuid, NimbQuestion *, bool)
{
    return QString();
}

QString BallotixHID::sendDeleteQuestion(NimbQuestion *, ErrResp &)
{
    return QString();
}

QString BallotixHID::sendDeleteSession(QUuid, ErrResp &)
{
    return QString();
}

// Asks the api on each call; no version is cached in this class.
unsigned int BallotixHID::getBaseFirmwareVersion()
{
    return api->getBaseFirmwareVersion();
}

// False without any network access; checkZuSession answers the same way.
bool BallotixHID::checkNetworkConnectionWithServer(const QString &, bool)
{
    return false;
}

bool BallotixHID::checkZuSession(const QString &)
{
    return false;
}

// The record is neither stored nor sent. This and the next two registration calls share the same
// empty answer.
QString BallotixHID::createInstructorRegistrationRecord(const QJsonObject &, const QString &, bool, ErrResp &,
                                                        bool)
{
    return QStringLiteral("");
}

QString BallotixHID::updateInstructorRegistrationRecord(const QJsonObject &, const QString &, bool, ErrResp &,
                                                        bool)
{
    return QStringLiteral("");
}

QString BallotixHID::instructorRegistrationRecordUponLaunch(const QJsonObject &, const QString &, bool,
                                                            ErrResp &, bool)
{
    return QStringLiteral("");
}

// No time is written to the JSON object, so the caller must not expect one in it.
QString BallotixHID::getInstructorRegistrationServerTime(QJsonObject &, bool, ErrResp &, bool)
{
    return QStringLiteral("");
}

// The event is dropped, and the empty answer does not show that.
QString BallotixHID::sendEventBeacon(const QJsonObject &, const QString &, bool, ErrResp &, bool)
{
    return QStringLiteral("");
}
