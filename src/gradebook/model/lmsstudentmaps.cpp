/*
 * Defines the two shared lookup maps, which both start out empty.
 */
#include "gradebook/model/lmsstudentmaps.h"

QMap<QString, QString> lmsStudentIdMap;
QMap<QString, QString> lmsStudentLoginMap;
