#pragma once

#include "core/adminwizardconfig.h"
#include "core/lmstype.h"

#include <QString>

class CourseGradebook;
class LMSIntegrator;
class QObject;

// The one place the LMS dialogs make an LMS client: by the set-up's type
// code (a code of lmsTypeNames whose type has a client, in any case and
// with blanks). A log-in only checks credentials and lists courses, so it
// gives no gradebook; the sync dialog gives the course's. Null for a type
// this build has no client of.
LMSIntegrator *makeLmsClient(const QString &type, const AdminWizardConfig &config, int lmsIndex,
                             QObject *parent, CourseGradebook *gradebook = nullptr);

// The LMSType of a type code as the course list is given it, for a type
// with a client; 0 for any other code.
int lmsTypeOf(const QString &type);
