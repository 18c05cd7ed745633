/*
 * Feeds the shared course dialog from the web-voting manager and hands deletions back to that
 * manager.
 */
#include "webvoting/allcoursesclickerzusettings.h"

#include "core/ballotixsettings.h"
#include "webvoting/ballotixzumanager.h"

AllCoursesClickerZuSettings::AllCoursesClickerZuSettings(BallotixSettings *settings,
                                                         BallotixZuManager *manager, QWidget *parent)
    : OtherCoursesDialog(QStringLiteral("AllCoursesClickerZuSettings"), parent), manager(manager)
{
    // Settings may be null, which gives an empty current course name; the manager may not.
    listCourses(manager->getWebCourseNames(), settings ? settings->getCourseName() : QString());
}

void AllCoursesClickerZuSettings::deleteCourse(const QString &name)
{
    manager->deleteWebCourse(name);
}
