/*
 * Turns roster lines into last name, first name and login by column numbers kept from the header.
 * Lines up to and including the header return an empty list. Nothing clears headerFound, so an
 * object serves one file.
 */
#include "core/rosterangel.h"

#include <QRegularExpression>

RosterAngel::RosterAngel(QObject *parent)
    : IRoster(parent), nameTitle(QStringLiteral("Name")), loginTitle(QStringLiteral("Login Name"))
{
}

QStringList RosterAngel::parseLine(const QString &line)
{
    if (!headerFound) {
        const QStringList cells = line.split(QLatin1Char(','));
        for (int i = 0; i < cells.size(); ++i) {
            const QString cell = cells.at(i).trimmed();
            if (cell == nameTitle) {
                // Positions count the cells of an unquoted student line: the header "Name,Login
                // Name" gives 0 and 1 for the names and 1 + 1 = 2 for the login.
                lastNameColumn = i;
                firstNameColumn = i + 1;
                headerFound = true;
            } else if (cell == loginTitle) {
                // The quoted name before it spans two cells once unquoted.
                loginColumn = i + 1;
                headerFound = true;
            }
        }
        return {};
    }
    // Drops the quotes but keeps the comma: "Doe, Jane",jdoe then splits into three cells.
    static const QRegularExpression quotedName(QStringLiteral("\"(.*),(.*)\""));
    const QStringList cells =
        line.trimmed().replace(quotedName, QStringLiteral("\\1,\\2")).split(QLatin1Char(','));
    return {cellAt(cells, lastNameColumn), cellAt(cells, firstNameColumn),
            cellAt(cells, loginColumn).remove(QLatin1Char('"'))};
}
