#pragma once

#include "lms/moodleintegrator.h"

// The client of a Sakai site with the Ballotix plug-in: the Moodle client's
// protocol on the plug-in's own paths, with its roster file
// "sakaigradebook.csv" and its own table of failure messages.
class SakaiIntegrator : public MoodleIntegrator
{
    Q_OBJECT
public:
    SakaiIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                    QObject *parent = nullptr);

    const QString processResponse(QString reply) override;
};
