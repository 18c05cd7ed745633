#pragma once

#include "core/adminwizardconfig.h"
#include "core/lmstype.h"

class CourseGradebook;
class LMSIntegrator;
class QObject;

// The one place the LMS dialogs make an LMS client: by the set-up's type
// (AdminWizardConfig::clientType). A log-in only checks credentials and
// lists courses, so it gives no gradebook; the sync dialog gives the
// course's. Null for a type this build has no client of.
LMSIntegrator *makeLmsClient(LMSType type, const AdminWizardConfig &config, int lmsIndex, QObject *parent,
                             CourseGradebook *gradebook = nullptr);
