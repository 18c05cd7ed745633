#include "core/iinstructorregistration.h"

IInstructorRegistration::~IInstructorRegistration() = default;
