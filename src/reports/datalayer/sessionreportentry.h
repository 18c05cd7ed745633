#pragma once

#include <QString>

// One report a run made: the session it is of (0 for a student report), the
// report's file name (".xlsx" or ".htm") and its data file's (".xml").
struct SessionReportEntry
{
    int sessionIndex = 0;
    QString reportFileName;
    QString dataFileName;
};
