#include "polling/idemographicssettings.h"

IDemographicsSettings::~IDemographicsSettings() = default;
