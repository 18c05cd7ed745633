#pragma once

#include <QMap>
#include <QString>

// Between student logins and LMS user ids, shared by the gradebook (which
// fills them from the roster it loads) and the LMS clients (which refill
// them from a roster download and read them for an upload). GUI thread only.

// Student login in lower case to LMS user id.
extern QMap<QString, QString> lmsStudentIdMap;
// LMS user id to student login in lower case.
extern QMap<QString, QString> lmsStudentLoginMap;
