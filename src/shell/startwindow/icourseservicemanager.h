#pragma once

#include <QString>

// What the start window asks of the web-voting and cloud managers, which are
// built above the shell: refreshing their account and course data.
class ICourseServiceManager
{
public:
    virtual ~ICourseServiceManager();

    // The stored account, the course list and whether the current course is
    // enabled on the service.
    virtual void loadData() = 0;
    // The same for the current course only.
    virtual void loadDataForOneCourse() = 0;
    // The cached answer: the current course is enabled on the service.
    virtual bool isCourseEnabled() = 0;
    // Asks the service anew (logging in with the stored account) whether the
    // current course is on it.
    virtual bool isNimbCourseEnabled() = 0;
    // Asks the service to delete the course; true on success.
    virtual bool deleteWebCourse(const QString &courseName) = 0;
};
