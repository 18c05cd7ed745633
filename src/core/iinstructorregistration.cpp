#include "core/iinstructorregistration.h"

IInstructorRegistration::~IInstructorRegistration() = default;

void IInstructorRegistration::sendRegistrationInfoInBackground(bool, bool) {}

bool IInstructorRegistration::isShowInstructorRegistration()
{
    return false;
}

// A registration without a record of its own has no institution and sends
// nothing: a choice can never be registered through it.
QString IInstructorRegistration::getInstitutionName() const
{
    return QString();
}

bool IInstructorRegistration::sendAndSave(const QUuid &, const QString &)
{
    return false;
}
