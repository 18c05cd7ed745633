/*
 * Turns gradebook lines into last name, first name, student ID and internal ID. Until a line names
 * a known title each line returns an empty list; after that the stored column numbers apply to
 * each line, so an object is good for one file.
 */
#include "core/rostersakai.h"

#include "core/csvfields.h"

RosterSakai::RosterSakai(QObject *parent)
    : IRoster(parent), nameTitle(QStringLiteral("Student Name")),
      studentIdTitle(QStringLiteral("Student ID")), internalIdTitle(QStringLiteral("Internal ID"))
{
}

QStringList RosterSakai::parseLine(const QString &line)
{
    if (!headerFound) {
        const QStringList cells = splitCsvFields(line);
        for (int i = 0; i < cells.size(); ++i) {
            const QString cell = cells.at(i).trimmed();
            if (cell == nameTitle) {
                nameColumn = i;
                headerFound = true;
            } else if (cell.isEmpty()) {
                // A blank row above the header is no header.
                blankColumn = i;
            } else if (cell == studentIdTitle) {
                studentIdColumn = i;
                headerFound = true;
            } else if (cell == internalIdTitle) {
                internalIdColumn = i;
                headerFound = true;
            }
        }
        return {};
    }
    const QStringList cells = splitCsvFields(line.trimmed());
    QStringList out;
    // The one name column gives the first two cells of the result, so positions in out differ from
    // those in cells.
    appendName(out, cellAt(cells, nameColumn));
    out << cellAt(cells, studentIdColumn) << cellAt(cells, internalIdColumn);
    return out;
}
