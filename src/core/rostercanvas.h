#pragma once

#include "core/iroster.h"

// "roster_canvas.csv": a header naming Student, SIS Login ID, SIS User ID
// (and ID), then one student a line with the name as "Last, First".
// Cells: last name, first name, SIS login ID (the student ID), the Canvas
// user ID (the LMS user ID), and the SIS user ID when the fillSISID setting
// is on.
class RosterCanvas : public IRoster
{
    Q_OBJECT
public:
    explicit RosterCanvas(QObject *parent = nullptr);
    QStringList parseLine(const QString &line) override;

private:
    bool headerFound = false;
    bool fillSisId;
    const QString studentTitle;
    const QString loginTitle;
    const QString sisUserTitle;
    const QString idTitle;
    int nameColumn = -1;
    // A blank title: recorded, never returned.
    int blankColumn = -1;
    int loginColumn = -1;
    int sisUserColumn = -1;
    int idColumn = -1;
};
