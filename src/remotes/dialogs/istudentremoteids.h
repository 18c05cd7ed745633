#pragma once

#include <QString>

// What the add-remote-ID dialog needs of the gradebook's student details
// dialog that opens it.
class IStudentRemoteIDs
{
public:
    virtual ~IStudentRemoteIDs();
    // True when the ID is listed for this student or registered to anyone.
    virtual bool isRemoteIDAssigned(const QString &remoteId) = 0;
    // Lists the ID for the student.
    virtual void addRemoteIDToList(const QString &remoteId) = 0;
};
