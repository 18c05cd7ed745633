/*
 * Defines the destructors of the two interfaces in one place.
 */
#include "shell/icourseservicemanager.h"

ICourseServiceManager::~ICourseServiceManager() = default;

IPreviousRegistrations::~IPreviousRegistrations() = default;
