/*
 * Carries the user interface's cloud requests to the Controller and the account store, and keeps a
 * cached flag, courseEnabled, for whether the current course is a cloud course.
 * isNimbCourseEnabled works the flag out by a log-in and a course request, registerInstructor and
 * a successful deleteWebCourse overwrite it, and isCourseEnabled only reads it. setController must
 * come first: until then the forwarding methods answer with an empty text, an empty list or false
 * and leave err as the caller passed it.
 */
#include "cloud/ballotixnimbmanager.h"

#include "cloud/credentials.h"
#include "cloud/nimbconfigmanager.h"
#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "polling/controller/controller.h"

#include <QJsonObject>

// settings is kept as a plain pointer and may be null; it is not deleted here, so it must outlive
// this object. The account store is created at once, so configManager is used below without a null
// test.
BallotixNimbManager::BallotixNimbManager(BallotixSettings *settings, QObject *parent)
    : QObject(parent), settings(settings), configManager(std::make_unique<NimbConfigManager>())
{
}

// Defined here and not in the header because the unique_ptr member must see the whole
// NimbConfigManager type to delete it, and the header only declares that class.
BallotixNimbManager::~BallotixNimbManager() = default;

void BallotixNimbManager::setController(Controller *value)
{
    controller = value;
}

// Walks a chain of tests and ends in one assignment, so a failed step also clears a true left by
// an earlier call. It logs in through the controller each time it gets that far; isCourseEnabled
// gives the last answer without that.
bool BallotixNimbManager::isNimbCourseEnabled()
{
    // The id only shows that a course is chosen, and null settings count as none; it is not handed
    // to the course request below.
    const QString courseId = settings ? settings->getCourseId() : QString();
    bool enabled = false;
    // The log gets the outcome only: never the account, the course or a reply.
    if (courseId.isEmpty() || !controller || !controller->isCloudPresent()) {
        BXDEBUG << "isNimbCourseEnabled: no course id or no cloud presence";
    } else if (!configManager->settFileExists()) {
        BXDEBUG << "isNimbCourseEnabled: no account store";
    } else {
        const QString email = QString::fromStdString(configManager->getNodeValue("email", false));
        const QString password = QString::fromStdString(configManager->getNodeValue("pwd", true));
        ErrResp err;
        const QString reply = controller->login(email, password, err);
        if (err.bErr) {
            BXDEBUG << "isNimbCourseEnabled: log-in failed, code" << err.errCode;
        } else if (!Credentials::isAccountReply(reply)) {
            BXDEBUG << "isNimbCourseEnabled: the log-in reply holds no account";
        } else {
            // Saved before the course request, so the account details are kept even when that
            // request fails. isAccountReply has passed the reply by now, which keeps an error-free
            // reply without an account out of the store.
            configManager->storeUserInfo(configManager->getConvertInfoToMAP(reply.trimmed(), password));
            QList<WebServerCourse> courses;
            QStringList ids;
            controller->askOneNimbCourseInfo(courses, ids, err, false);
            // Both tests count: no error with 0 courses gives false, and so does an error with 1
            // course in the list.
            enabled = !err.bErr && !courses.isEmpty();
            BXDEBUG << "isNimbCourseEnabled: courses" << courses.size() << "error" << err.bErr;
        }
    }
    courseEnabled = enabled;
    return courseEnabled;
}

bool BallotixNimbManager::isCourseEnabled()
{
    // An unreadable file hides the flag without clearing it: a true courseEnabled answers false
    // now and true again once the file can be read.
    if (!configManager->isConfigFileReadable())
        return false;
    return courseEnabled;
}

void BallotixNimbManager::loadData()
{
    // The return value can be dropped because the call also leaves it in courseEnabled.
    isNimbCourseEnabled();
}

void BallotixNimbManager::loadDataForOneCourse()
{
    isNimbCourseEnabled();
}

bool BallotixNimbManager::deleteWebCourse(const QString &courseName)
{
    if (!controller)
        return false;
    const bool deleted = controller->deleteWebCourse(courseName);
    if (deleted)
        courseEnabled = false;
    return deleted;
}

void BallotixNimbManager::getClickerNimbInfoInstr(QString &email, QString &password, QString &firstName,
                                                  QString &middleName, QString &lastName)
{
    configManager->getClickerNimbInfoInstr(email, password, firstName, middleName, lastName);
}

void BallotixNimbManager::getClickerNimbInfo(QString &firstName, QString &middleName, QString &lastName)
{
    configManager->getClickerNimbInfo(firstName, middleName, lastName);
}

void BallotixNimbManager::getEncodedCredentials(std::string &email, std::string &password)
{
    configManager->getEncodedCredentials(email, password);
}

void BallotixNimbManager::getInstructorName(QString &firstName, QString &lastName)
{
    firstName = instructorFirstName;
    lastName = instructorLastName;
}

void BallotixNimbManager::getSchoolInfo(QString &outPostalCode, QString &outUniversity) const
{
    outPostalCode = postalCode;
    outUniversity = university;
}

void BallotixNimbManager::storeUserInfo(const QString &email, const QString &password)
{
    configManager->storeUserInfo(email, password);
}

bool BallotixNimbManager::registerInstructor(const QString &, const QString &, const QString &,
                                             const QString &, const QString &, const QString &newPostalCode,
                                             const QString &newUniversity)
{
    // Kept before the controller is tested and whatever the registration answers, so getSchoolInfo
    // returns these values even after a failed attempt.
    postalCode = newPostalCode;
    university = newUniversity;
    if (!controller)
        return false;
    // A refusal overwrites an earlier true, while the early return above leaves the flag alone.
    courseEnabled = controller->registerInstructor(settings ? settings->getCourseName() : QString());
    return courseEnabled;
}

QStringList BallotixNimbManager::askCourseList()
{
    QStringList names;
    if (!controller)
        return names;
    QList<WebServerCourse> courses;
    QStringList details;
    controller->askListNimbCourses(courses, details, false);
    for (const WebServerCourse &course : qAsConst(courses))
        names << course.m_name;
    return names;
}

QStringList BallotixNimbManager::askUnivList(const QString &)
{
    return controller ? controller->waitCursorPulse() : QStringList();
}

QString BallotixNimbManager::createWebCourse(WebServerCourse &course, ErrResp &err)
{
    return controller ? controller->createWebCourse(course, err) : QString();
}

QString BallotixNimbManager::createInstructorRegistrationRecord(const QJsonObject &record,
                                                                const QString &text, bool flag, ErrResp &err,
                                                                bool secure)
{
    return controller ? controller->createInstructorRegistrationRecord(record, text, flag, err, secure)
                      : QString();
}

QString BallotixNimbManager::updateInstructorRegistrationRecord(const QJsonObject &record,
                                                                const QString &text, bool flag, ErrResp &err,
                                                                bool secure)
{
    return controller ? controller->updateInstructorRegistrationRecord(record, text, flag, err, secure)
                      : QString();
}

QString BallotixNimbManager::instructorRegistrationRecordUponLaunch(const QJsonObject &record,
                                                                    const QString &text, bool flag,
                                                                    ErrResp &err, bool secure)
{
    return controller ? controller->instructorRegistrationRecordUponLaunch(record, text, flag, err, secure)
                      : QString();
}

QString BallotixNimbManager::getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err,
                                                                 bool secure)
{
    return controller ? controller->getInstructorRegistrationServerTime(result, flag, err, secure)
                      : QString();
}

bool BallotixNimbManager::searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err)
{
    return controller ? controller->searchInstitutions(result, text, err) : false;
}

QString BallotixNimbManager::sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag,
                                             ErrResp &err, bool secure)
{
    return controller ? controller->sendEventBeacon(beacon, text, flag, err, secure) : QString();
}
