/*
 * Gives the registration interface its defaults: nothing is sent and no dialog is due.
 */
#include "core/iinstructorregistration.h"

IInstructorRegistration::~IInstructorRegistration() = default;

void IInstructorRegistration::sendRegistrationInfoInBackground(bool, bool) {}

bool IInstructorRegistration::isShowInstructorRegistration()
{
    return false;
}
