/*
 * Turns grade export lines into last name, first name, username and identifier. The first line
 * with a known title fixes the column numbers, and later lines are read by them, so one object
 * takes one file's lines in order.
 */
#include "core/rosterdesire2learn.h"

#include "core/csvfields.h"

RosterDesire2Learn::RosterDesire2Learn(QObject *parent)
    : IRoster(parent), firstNameTitle(QStringLiteral("First Name")),
      lastNameTitle(QStringLiteral("Last Name")), usernameTitle(QStringLiteral("Username")),
      identifierTitle(QStringLiteral("Identifier"))
{
}

QStringList RosterDesire2Learn::parseLine(const QString &line)
{
    const QStringList cells = splitCsvFields(line);
    if (!headerFound) {
        for (int i = 0; i < cells.size(); ++i) {
            const QString cell = cells.at(i).trimmed();
            // Picks the member to fill by exact, case-sensitive title. The header "Username,Last
            // Name,First Name,Identifier" gives 0, 1, 2 and 3, and the line "jdoe,Doe,Jane,17"
            // then returns Doe, Jane, jdoe, 17.
            int *column = cell == firstNameTitle    ? &firstNameColumn
                          : cell == lastNameTitle   ? &lastNameColumn
                          : cell == usernameTitle   ? &usernameColumn
                          : cell == identifierTitle ? &identifierColumn
                                                    : nullptr;
            if (column) {
                *column = i;
                // One title is enough; columns not named on this line keep -1, as later lines
                // count as students.
                headerFound = true;
            }
        }
        return {};
    }
    return {cellAt(cells, lastNameColumn), cellAt(cells, firstNameColumn), cellAt(cells, usernameColumn),
            cellAt(cells, identifierColumn)};
}
