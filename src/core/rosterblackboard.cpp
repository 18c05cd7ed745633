/*
 * Turns gradebook lines into last name, first name and username, looking each title up in the
 * header once and reading later lines at the positions found. Feed the lines in file order to one
 * object per file, as headerFound is not reset.
 */
#include "core/rosterblackboard.h"

#include "core/csvfields.h"

RosterBlackBoard::RosterBlackBoard(QObject *parent)
    : IRoster(parent), columns{{QStringLiteral("Last Name"), -1},
                               {QStringLiteral("First Name"), -1},
                               {QStringLiteral("Username"), -1}}
{
}

QStringList RosterBlackBoard::parseLine(const QString &line)
{
    if (line.trimmed().isEmpty())
        return {};
    QStringList cells = splitCsvFields(line);
    if (!headerFound) {
        for (QString &cell : cells)
            cell = cell.trimmed().remove(QLatin1Char('"'));
        bool named = false;
        // Each line tried as the header sets all three positions anew; -1 marks a title it does
        // not name, and the first of two equal titles counts.
        for (auto &column : columns) {
            column.second = cells.indexOf(column.first);
            named = named || column.second >= 0;
        }
        // Rows above the header (a blank ",,," row among them) name nothing.
        headerFound = named;
        return {};
    }
    QStringList out;
    for (const auto &column : qAsConst(columns)) {
        QString cell = cellAt(cells, column.second);
        // Takes at most one quote off each end, so quotes inside a cell stay. A cell that is a
        // single quote is empty after the first step and passes the second untouched.
        if (cell.startsWith(QLatin1Char('"')))
            cell.remove(0, 1);
        if (cell.endsWith(QLatin1Char('"')))
            cell.chop(1);
        out << cell;
    }
    return out;
}
