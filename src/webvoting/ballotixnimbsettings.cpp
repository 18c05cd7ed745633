/*
 * Connects the shared web account form to the cloud manager. The stored account is loaded into the
 * fields on construction and handed over again as the reload after the course list was managed.
 * The overridden hooks pass what the form collects straight to the manager, which is used
 * unchecked and must not be null; settings and controller may be.
 */
#include "webvoting/ballotixnimbsettings.h"

#include "cloud/ballotixnimbmanager.h"
#include "core/ballotixsettings.h"
#include "polling/controller/controller.h"
#include "webvoting/allcoursesclickernimbsettings.h"

#include <QComboBox>

BallotixNimbSettings::BallotixNimbSettings(BallotixSettings *settings, BallotixNimbManager *manager,
                                           Controller *controller, BallotixZuPage *page, QWidget *parent)
    : WebAccountDialog({tr("Ballotix NIMB Settings"), tr("Ballotix NIMB Registration"),
                        tr("Ballotix NIMB participation in this course"),
                        tr("Students using Ballotix NIMB will not see this course in their list of available "
                           "courses."),
                        tr("Ballotix NIMB participation in your other courses"),
                        tr("Ballotix NIMB Network Connection Error")},
                       page, parent),
      settings(settings), manager(manager), controller(controller)
{
    loadStoredAccount();
}

void BallotixNimbSettings::loadStoredAccount()
{
    QString mail, password, first, middle, last, postalCode, university;
    manager->getClickerNimbInfoInstr(mail, password, first, middle, last);
    manager->getSchoolInfo(postalCode, university);
    // The postal code read just above serves both the field and the university lookup, so the
    // school has to be read before this.
    fillFields(manager->isCourseEnabled(), mail, password, first, middle, last, postalCode);
    // Added to what the list holds, as a reload after managing does too.
    univList->addItems(manager->askUnivList(postalCode));
    // Runs after the list has been filled, so that the stored university can be found in it; upper
    // and lower case must agree.
    selectUniversity(university, Qt::CaseSensitive);
}

bool BallotixNimbSettings::networkReachable(bool pureCheck)
{
    // Without a controller there is nothing to ask, and the network counts as reachable.
    return !controller || controller->checkNetworkConnectionWithNimbServer(pureCheck);
}

QStringList BallotixNimbSettings::universities(const QString &postalCode)
{
    return manager->askUnivList(postalCode);
}

void BallotixNimbSettings::storeUserInfo(const QString &mail, const QString &password)
{
    manager->storeUserInfo(mail, password);
}

void BallotixNimbSettings::registerInstructor(const QString &mail, const QString &password,
                                              const QString &first, const QString &middle,
                                              const QString &last, const QString &postalCode,
                                              const QString &university)
{
    manager->registerInstructor(mail, password, first, middle, last, postalCode, university);
}

void BallotixNimbSettings::deleteCurrentCourse()
{
    // Without settings the manager gets an empty course name.
    manager->deleteWebCourse(settings ? settings->getCourseName() : QString());
}

void BallotixNimbSettings::manageClicked()
{
    AllCoursesClickerNimbSettings courses(settings, manager, this);
    // The dialog lives on the stack, so it is gone when this method returns.
    manageCourses(courses, [this] { loadStoredAccount(); });
}
