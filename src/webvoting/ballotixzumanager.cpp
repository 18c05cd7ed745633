/*
 * Holds the instructor's account and the current course's flag in memory and turns account and
 * course requests into calls on the Controller. load refreshes the names, flag and school from the
 * service's answer, while registerInstructor sets them from the values it is given; the getters
 * then copy out whatever was stored last. The credentials kept by the configuration manager are
 * separate from the email and password fields here. setController has to come before the requests,
 * which otherwise end early with false or an empty list.
 */
#include "webvoting/ballotixzumanager.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/webservercourse.h"
#include "polling/controller/controller.h"
#include "webvoting/ballotixzusettings.h"
#include "webvoting/webconfigmanager.h"

BallotixZuManager::BallotixZuManager(BallotixSettings *settings, QObject *parent)
    : QObject(parent), settings(settings), configManager(std::make_unique<WebConfigManager>())
{
}

BallotixZuManager::~BallotixZuManager() = default;

void BallotixZuManager::setController(Controller *value)
{
    controller = value;
}

// The configuration file is asked about on each call, but the flag is the one left by the last
// load, registration or deletion, so the answer is false until one of these has set it.
bool BallotixZuManager::isCourseEnabled()
{
    return configManager->isSettFile() && courseEnabled;
}

bool BallotixZuManager::isNimbCourseEnabled()
{
    return isCourseEnabled();
}

void BallotixZuManager::loadData()
{
    load(false);
}

void BallotixZuManager::loadDataForOneCourse()
{
    load(true);
}

void BallotixZuManager::load(bool oneCourse)
{
    const bool configured = configManager->isSettFile();
    BXDEBUG << "webConfigManager->isSettFile() && controller != NULL" << configured
            << (controller != nullptr);
    // Leaving here keeps all earlier values, the course flag included.
    if (!configured || !controller)
        return;
    // The answer read below brings only names and courses, so after a load getUserInfo hands out
    // an empty email and password until registerInstructor sets them again.
    email.clear();
    password.clear();

    QList<WebServerCourse> courses;
    QStringList names;
    courseEnabled = oneCourse ? controller->askOneCourseInfo(courses, names, true)
                              : controller->askListCourses(courses, names, true);
    // The instructor's names are theirs: the log gets their count only.
    BXDEBUG << "retrieved info: names" << names.size();
    BXDEBUG << "current course enabled:" << courseEnabled;
    // The list is read by position: first name, middle initial, last name. With fewer than three
    // entries the earlier names stay as they were.
    if (names.size() >= 3) {
        firstName = names.at(0);
        middleInitial = names.at(1);
        lastName = names.at(2);
    }
    // The flag is already updated at this point; only the school fields keep their earlier values
    // when the course is not enabled.
    if (!courseEnabled)
        return;
    const QString current = settings ? settings->getCourseName() : QString();
    for (const WebServerCourse &course : qAsConst(courses)) {
        BXDEBUG << "course" << course.m_name << "Settings course name" << current;
        // The match is exact, including case. The loop runs on after a match, so of two courses
        // with the same name the later one supplies the school.
        if (course.m_name == current) {
            postalCode = course.m_postalCode;
            institution = course.m_universityName;
        }
    }
}

bool BallotixZuManager::registerInstructor(const QString &newEmail, const QString &newPassword,
                                           const QString &newFirstName, const QString &newMiddleInitial,
                                           const QString &newLastName, const QString &newPostalCode,
                                           const QString &newInstitution)
{
    // The values are stored before the request and stay even when it is refused or no Controller
    // is set, so a settings dialog opened afterwards is filled with them again.
    email = newEmail;
    password = newPassword;
    firstName = newFirstName;
    middleInitial = newMiddleInitial;
    lastName = newLastName;
    postalCode = newPostalCode;
    institution = newInstitution;
    if (!controller)
        return false;
    courseEnabled = controller->registerInstructor(settings ? settings->getCourseName() : QString());
    return courseEnabled;
}

bool BallotixZuManager::deleteWebCourse(const QString &courseName)
{
    if (!controller)
        return false;
    const bool deleted = controller->deleteWebCourse(courseName);
    // A refused or failed deletion leaves the flag alone, so the course still counts as enabled.
    if (deleted)
        courseEnabled = false;
    return deleted;
}

void BallotixZuManager::getUserInfo(QString &outEmail, QString &outPassword, QString &outFirstName,
                                    QString &outMiddleInitial, QString &outLastName) const
{
    outEmail = email;
    outPassword = password;
    getInstructorName(outFirstName, outMiddleInitial, outLastName);
}

void BallotixZuManager::getInstructorName(QString &outFirstName, QString &outMiddleInitial,
                                          QString &outLastName) const
{
    outFirstName = firstName;
    outMiddleInitial = middleInitial;
    outLastName = lastName;
}

void BallotixZuManager::getSchoolInfo(QString &outPostalCode, QString &outInstitution) const
{
    outPostalCode = postalCode;
    outInstitution = institution;
}

// These come from the configuration manager, not from the email and password fields, so the
// clearing done in load does not affect them.
void BallotixZuManager::getCredentials(std::string &outEmail, std::string &outPassword) const
{
    configManager->getCredentials(outEmail, outPassword);
}

// Only the configuration manager is written here; the fields behind getUserInfo change through
// registerInstructor.
void BallotixZuManager::storeUserInfo(const QString &newEmail, const QString &newPassword)
{
    configManager->storeUserInfo(newEmail.toStdString(), newPassword.toStdString());
}

QStringList BallotixZuManager::getWebCourseNames()
{
    QStringList names;
    if (!controller)
        return names;
    QList<WebServerCourse> courses;
    QStringList unused;
    // The success result is not looked at: the names are those of whatever courses were filled in,
    // and an empty list can also mean that the request failed.
    controller->askListCourses(courses, unused, false);
    for (const WebServerCourse &course : qAsConst(courses))
        names << course.m_name;
    return names;
}

QStringList BallotixZuManager::askUnivList(const QString &code, BallotixZuSettings *dialog)
{
    if (!controller)
        return QStringList();
    return controller->askUnivList(code, dialog);
}

bool BallotixZuManager::getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId,
                                                     QString &outLastName, QString &outFirstName,
                                                     QString &middleName, BallotixZuSettings *dialog)
{
    if (!controller)
        return false;
    return controller->getRegisteredForWebClickerId(webClickerId, studentId, outLastName, outFirstName,
                                                    middleName, dialog);
}

bool BallotixZuManager::getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId,
                                                     QString &outLastName, QString &outFirstName,
                                                     QString &middleName)
{
    return getRegisteredForWebClickerId(webClickerId, studentId, outLastName, outFirstName, middleName,
                                        nullptr);
}

bool BallotixZuManager::showSettings(BallotixZuPage *page)
{
    // The page is the dialog's parent, so without the delete below each closed dialog would live
    // on until the page itself is destroyed. exec blocks until the user closes it, which makes the
    // delete safe to place right after.
    auto *dialog = new BallotixZuSettings(this, settings, controller, page);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    BXDEBUG << (accepted ? "Submit clicked" : "Cancel clicked");
    delete dialog;
    return accepted;
}
