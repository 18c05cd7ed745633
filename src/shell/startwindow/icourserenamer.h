#pragma once

#include <QString>

// What the General settings page asks of the start window when the course is
// renamed. The start window implements it; the page only calls it.
class ICourseRenamer
{
public:
    virtual ~ICourseRenamer();

    // Renames the course folder: 0 success, -1 failure, -2 a course folder of
    // the new name exists.
    virtual int safeRename(const QString &oldName, const QString &newName) = 0;
    // Brings the course list and its selection into line after a rename.
    virtual int renameCourseInCourseList(const QString &oldName, const QString &newName) = 0;
};
