/*
 * Supplies the interface's destructor and an import that ignores its folder and does nothing.
 */
#include "polling/idemographicssettings.h"

IDemographicsSettings::~IDemographicsSettings() = default;

void IDemographicsSettings::portFromXmlToDatabase(const QString &) {}
