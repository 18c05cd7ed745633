/*
 * Configures the inherited client with Sakai's paths, CSV roster templates and log-in rejection,
 * and words its failure replies.
 */
#include "lms/sakaiintegrator.h"

#include "core/lmstype.h"

SakaiIntegrator::SakaiIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                                 QObject *parent)
    : MoodleIntegrator(gradebook, std::move(config), lmsIndex, parent,
                       {QStringLiteral("ballotix/rest/authenticate"), QStringLiteral("ballotix/rest/courses"),
                        QStringLiteral("ballotix/rest/students/"), QStringLiteral("ballotix/rest/gradebook/"),
                        lmsRosterFile(LMSSakai), QStringLiteral("Student ID,Student Name,Internal ID"),
                        QStringLiteral(":studentid:,\":last:,:first:\""), QStringLiteral(",\"%1\""), true,
                        QStringLiteral("Unauthorized"), QStringLiteral(" : encoded shared key")})
{
}

const QString SakaiIntegrator::processResponse(QString reply)
{
    // Tested before the shared table: a reply that begins with 401, leading blanks aside, gives
    // this text whatever else it holds.
    if (reply.trimmed().startsWith(QLatin1String("401")))
        return notRecognizedText;
    // An empty message means no failure was found, so the reply passes through unchanged.
    const QString message = pluginError(reply, true);
    return message.isEmpty() ? reply : message;
}
