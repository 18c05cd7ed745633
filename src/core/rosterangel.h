#pragma once

#include "core/iroster.h"

// The Angel layout (no roster file of its own): a header naming Name and
// Login Name, then one student a line with the name quoted as "Last, First",
// which takes two cells once its quotes go. Cells: last name, first name,
// login.
class RosterAngel : public IRoster
{
    Q_OBJECT
public:
    explicit RosterAngel(QObject *parent = nullptr);
    QStringList parseLine(const QString &line) override;

private:
    bool headerFound = false;
    const QString nameTitle;
    const QString loginTitle;
    int lastNameColumn = -1;
    int firstNameColumn = -1;
    int loginColumn = -1;
};
