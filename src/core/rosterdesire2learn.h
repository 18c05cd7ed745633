#pragma once

#include "core/iroster.h"

// "gradesexport.csv": a header naming First Name, Last Name, Username and
// Identifier in any order. Cells: last name, first name, username (the
// student ID), identifier.
class RosterDesire2Learn : public IRoster
{
    Q_OBJECT
public:
    explicit RosterDesire2Learn(QObject *parent = nullptr);
    QStringList parseLine(const QString &line) override;

private:
    bool headerFound = false;
    const QString firstNameTitle;
    const QString lastNameTitle;
    const QString usernameTitle;
    const QString identifierTitle;
    int firstNameColumn = -1;
    int lastNameColumn = -1;
    int usernameColumn = -1;
    int identifierColumn = -1;
};
