#include "cloudui/instructorregistration.h"

#include "core/ballotixsettings.h"
#include "core/buildswitches.h"

InstructorRegistration::InstructorRegistration(BallotixNimbManager *nimbManager, Controller *controller,
                                               BallotixSettings *settings, BallotixVariables *variables,
                                               QWidget *parent)
    : QDialog(parent), nimbManager(nimbManager), controller(controller), settings(settings),
      variables(variables)
{
    if (settings)
        settings->setInstructorRegistration(this, this);
    connect(this, &QDialog::finished, this, &InstructorRegistration::uiClosed);
}

void InstructorRegistration::onCourseListChanged(QString courseName)
{
    Q_UNUSED(courseName)
    updateCourseAndLmsLists(true);
}

void InstructorRegistration::updateCourseAndLmsLists(bool send)
{
    Q_UNUSED(send)
    if (!BuildSwitches::instructorRegistrationAtStart)
        return;
    // The course, LMS and remote lists come from the start window, which
    // attaches here once it exists.
}
