/*
 * Fits the general account dialog to the web-voting service: the constructor passes the texts and
 * sets the input rules, and the overrides carry the form's requests to the manager, or to the
 * Controller for the network test. loadFields copies the manager's stored state into the form, at
 * construction and again after the courses were managed. The manager has to outlive the dialog.
 */
#include "webvoting/ballotixzusettings.h"

#include "core/ballotixsettings.h"
#include "polling/controller/controller.h"
#include "webvoting/allcoursesclickerzusettings.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/ballotixzupage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>

BallotixZuSettings::BallotixZuSettings(BallotixZuManager *manager, BallotixSettings *settings,
                                       Controller *controller, BallotixZuPage *page)
    : WebAccountDialog({tr("Ballotix Zu Settings"), tr("Ballotix Zu Registration"),
                        tr("Ballotix Zu participation in this course"),
                        tr("Students using Ballotix Zu will not see this course in their list of available "
                           "courses."),
                        tr("Ballotix Zu participation in your other courses"),
                        tr("Ballotix Zu Network Connection Error")},
                       page, page),
      manager(manager), settings(settings), controller(controller)
{
    // Inside the first set ".-_" is a range, so "-" itself is refused.
    const QRegExp address(QStringLiteral("[\\w\\.-_]+@[\\w-_]+\\.\\w+"), Qt::CaseSensitive, QRegExp::RegExp);
    email->setValidator(new QRegExpValidator(address, email));
    confirmEmail->setValidator(new QRegExpValidator(address, confirmEmail));
    // Accepts nothing, one or two word characters: "J" and "Jo" pass, and a third character cannot
    // be typed.
    middleName->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("\\w{0,2}"), Qt::CaseSensitive, QRegExp::RegExp), middleName));
    loadFields();
}

void BallotixZuSettings::loadFields()
{
    QString mail, password, first, middle, last, postalCode, institution;
    manager->getUserInfo(mail, password, first, middle, last);
    manager->getSchoolInfo(postalCode, institution);
    fillFields(manager->isCourseEnabled(), mail, password, first, middle, last, postalCode);
    // Emptied first because loadFields can run more than once and would otherwise list the schools
    // twice. The selection comes last, as it needs the filled list.
    univList->clear();
    univList->addItems(manager->askUnivList(postalCode, this));
    selectUniversity(institution, Qt::CaseInsensitive);
}

bool BallotixZuSettings::networkReachable(bool pureCheck)
{
    // Without a Controller no test is made and the network counts as reachable.
    return !controller || controller->checkNetworkConnectionWithZuServer(pureCheck);
}

QStringList BallotixZuSettings::universities(const QString &postalCode)
{
    return manager->askUnivList(postalCode, this);
}

void BallotixZuSettings::storeUserInfo(const QString &mail, const QString &password)
{
    manager->storeUserInfo(mail, password);
}

void BallotixZuSettings::registerInstructor(const QString &mail, const QString &password,
                                            const QString &first, const QString &middle, const QString &last,
                                            const QString &postalCode, const QString &university)
{
    // The result is dropped here; it stays in the manager as the course flag, which the page reads
    // in updateStatus.
    manager->registerInstructor(mail, password, first, middle, last, postalCode, university);
}

void BallotixZuSettings::deleteCurrentCourse()
{
    manager->deleteWebCourse(settings ? settings->getCourseName() : QString());
}

void BallotixZuSettings::manageClicked()
{
    AllCoursesClickerZuSettings courses(settings, manager, this);
    manageCourses(courses, [this] {
        // The order matters: loadFields reads only what the manager has stored, so without the
        // reload first the form would show the state from before the courses were managed.
        manager->loadData();
        loadFields();
    });
}
