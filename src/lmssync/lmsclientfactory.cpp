/*
 * Maps an LMS type to a newly made client, passing the set-up, index, parent and gradebook on
 * unchanged.
 */
#include "lmssync/lmsclientfactory.h"

#include "lms/bbintegrator.h"
#include "lms/canvasintegrator.h"
#include "lms/d2lintegrator.h"
#include "lms/moodleintegrator.h"
#include "lms/sakaiintegrator.h"

LMSIntegrator *makeLmsClient(LMSType type, const AdminWizardConfig &config, int lmsIndex, QObject *parent,
                             CourseGradebook *gradebook)
{
    switch (type) {
    case LMSBlackboard:
        return new BBIntegrator(gradebook, config, lmsIndex, parent);
    case LMSD2L:
        return new D2LIntegrator(gradebook, config, lmsIndex, parent);
    case LMSCanvas:
        return new CanvasIntegrator(gradebook, config, lmsIndex, parent);
    case LMSMoodle:
        return new MoodleIntegrator(gradebook, config, lmsIndex, parent);
    case LMSSakai:
        return new SakaiIntegrator(gradebook, config, lmsIndex, parent);
    // Named instead of covered by a default, so a compiler that checks switches can report a new
    // enumerator. Both end in null, which the caller must test for.
    case LMSGeneral:
    case LMSAngel:
        break;
    }
    return nullptr;
}
