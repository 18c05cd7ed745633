/*
 * Gives the demographics settings interface its out-of-line virtual destructor.
 */
#include "polling/demographicsquestion.h"

IDemographicsSettings::~IDemographicsSettings() = default;
