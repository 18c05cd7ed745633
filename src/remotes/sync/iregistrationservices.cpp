/*
 * Defines the virtual destructors that deleting an implementation through either interface relies
 * on.
 */
#include "remotes/sync/iregistrationservices.h"

IWebClickerRegistrations::~IWebClickerRegistrations() = default;
ICloudRosterSource::~ICloudRosterSource() = default;
