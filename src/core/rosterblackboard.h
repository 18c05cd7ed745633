#pragma once

#include "core/iroster.h"

#include <QPair>
#include <QVector>

// "gb_export.csv": the first line naming Last Name, First Name or Username
// is the header, every later line a student. Cells: last name, first name,
// username (the student ID); a title missing from the header gives an
// empty cell.
class RosterBlackBoard : public IRoster
{
    Q_OBJECT
public:
    explicit RosterBlackBoard(QObject *parent = nullptr);
    QStringList parseLine(const QString &line) override;

private:
    bool headerFound = false;
    // In the order of the returned cells.
    QVector<QPair<QString, int>> columns;
};
