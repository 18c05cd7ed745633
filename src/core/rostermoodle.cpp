/*
 * Turns TAB-separated roster lines into last name, first name, email address and internal ID.
 * Lines are passed over until one names a known title; that line fixes the column numbers for the
 * rest of the object's life, so each file needs a new object.
 */
#include "core/rostermoodle.h"

namespace {

// True for the title bare or in one pair of double quotes. Surname has 7 characters, so the quoted
// form must have 9, and the 7 from position 1 must equal it.
bool isTitle(const QString &cell, const QString &title)
{
    if (cell == title)
        return true;
    return cell.size() == title.size() + 2 && cell.startsWith(QLatin1Char('"')) &&
           cell.endsWith(QLatin1Char('"')) && cell.midRef(1, title.size()) == title;
}

} // namespace

RosterMoodle::RosterMoodle(QObject *parent)
    : IRoster(parent), firstNameTitle(QStringLiteral("First name")), surnameTitle(QStringLiteral("Surname")),
      lastnameTitle(QStringLiteral("Lastname")), emailTitle(QStringLiteral("Email address")),
      internalIdTitle(QStringLiteral("Internal ID"))
{
}

QStringList RosterMoodle::parseLine(const QString &line)
{
    // Split keeps empty cells, so a student line with a gap still matches the header's positions.
    const QStringList cells = line.split(QLatin1Char('\t'));
    if (!headerFound) {
        for (int i = 0; i < cells.size(); ++i) {
            const QString cell = cells.at(i).trimmed();
            // Surname and Lastname fill the same column; if a header has both, the one further
            // right wins.
            int *column = isTitle(cell, firstNameTitle)                                 ? &firstNameColumn
                          : isTitle(cell, surnameTitle) || isTitle(cell, lastnameTitle) ? &lastNameColumn
                          : isTitle(cell, emailTitle)                                   ? &emailColumn
                          : isTitle(cell, internalIdTitle)                              ? &internalIdColumn
                                                                                        : nullptr;
            if (column) {
                *column = i;
                headerFound = true;
            }
        }
        return {};
    }
    return {cellAt(cells, lastNameColumn), cellAt(cells, firstNameColumn), cellAt(cells, emailColumn),
            cellAt(cells, internalIdColumn)};
}
