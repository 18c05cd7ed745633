/*
 * Feeds the shared course dialog from the cloud manager and hands deletions back to that manager.
 */
#include "webvoting/allcoursesclickernimbsettings.h"

#include "cloud/ballotixnimbmanager.h"
#include "core/ballotixsettings.h"

AllCoursesClickerNimbSettings::AllCoursesClickerNimbSettings(BallotixSettings *settings,
                                                             BallotixNimbManager *manager, QWidget *parent)
    : OtherCoursesDialog(QStringLiteral("AllCoursesClickerNimbSettings"), parent), manager(manager)
{
    // The manager is used unchecked and must not be null; without settings the current course name
    // is empty.
    listCourses(manager->askCourseList(), settings ? settings->getCourseName() : QString());
}

void AllCoursesClickerNimbSettings::deleteCourse(const QString &name)
{
    manager->deleteWebCourse(name);
}
