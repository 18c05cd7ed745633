#pragma once

#include "core/iroster.h"

// "sakaigradebook.csv": a header naming Student Name, Student ID and
// Internal ID, then one student a line with the name as "Last,First".
// Cells: last name, first name, student ID, internal ID.
class RosterSakai : public IRoster
{
    Q_OBJECT
public:
    explicit RosterSakai(QObject *parent = nullptr);
    QStringList parseLine(const QString &line) override;

private:
    bool headerFound = false;
    const QString nameTitle;
    const QString studentIdTitle;
    const QString internalIdTitle;
    int nameColumn = -1;
    // A blank title: recorded, never returned.
    int blankColumn = -1;
    int studentIdColumn = -1;
    int internalIdColumn = -1;
};
