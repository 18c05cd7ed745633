#pragma once

#include "core/iroster.h"

// "MoodleRoster.txt": TAB-separated, a header naming First name, Surname
// (or Lastname), Email address and Internal ID, each possibly in double
// quotes. Cells: last name, first name, email address (the student ID),
// internal ID.
class RosterMoodle : public IRoster
{
    Q_OBJECT
public:
    explicit RosterMoodle(QObject *parent = nullptr);
    QStringList parseLine(const QString &line) override;

private:
    bool headerFound = false;
    const QString firstNameTitle;
    const QString surnameTitle;
    const QString lastnameTitle;
    const QString emailTitle;
    const QString internalIdTitle;
    int firstNameColumn = -1;
    int lastNameColumn = -1;
    int emailColumn = -1;
    int internalIdColumn = -1;
};
