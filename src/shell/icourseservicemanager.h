#pragma once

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
};

// The gradebook's once-per-course flag: the first registration clear in a
// course archives the remote-ID file, later ones delete it. The gradebook is
// built above the shell.
class IPreviousRegistrations
{
public:
    virtual ~IPreviousRegistrations();

    virtual void clearPreviousRegistrationsFlag() = 0;
};
