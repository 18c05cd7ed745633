#include "lmssync/lmsclientfactory.h"

#include "lms/bbintegrator.h"
#include "lms/canvasintegrator.h"
#include "lms/d2lintegrator.h"
#include "lms/moodleintegrator.h"
#include "lms/sakaiintegrator.h"

LMSIntegrator *makeLmsClient(const QString &type, const AdminWizardConfig &config, int lmsIndex,
                             QObject *parent, CourseGradebook *gradebook)
{
    const QString code = type.trimmed().toUpper();
    if (code == QLatin1String("MOODLE"))
        return new MoodleIntegrator(gradebook, config, lmsIndex, parent);
    if (code == QLatin1String("SAKAI"))
        return new SakaiIntegrator(gradebook, config, lmsIndex, parent);
    if (code == QLatin1String("D2L"))
        return new D2LIntegrator(gradebook, config, lmsIndex, parent);
    if (code == QLatin1String("CANVAS"))
        return new CanvasIntegrator(gradebook, config, lmsIndex, parent);
    if (code == QLatin1String("BB"))
        return new BBIntegrator(gradebook, config, lmsIndex, parent);
    return nullptr;
}

int lmsTypeOf(const QString &type)
{
    const QString code = type.trimmed().toUpper();
    if (code == QLatin1String("BB"))
        return 2;
    if (code == QLatin1String("D2L"))
        return 3;
    if (code == QLatin1String("CANVAS"))
        return 4;
    if (code == QLatin1String("MOODLE"))
        return 5;
    if (code == QLatin1String("SAKAI"))
        return 6;
    return 0;
}
