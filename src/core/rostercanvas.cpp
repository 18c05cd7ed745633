#include "core/rostercanvas.h"

#include "core/clsglobalsettingsxml.h"
#include "core/csvfields.h"

RosterCanvas::RosterCanvas(QObject *parent)
    : IRoster(parent), fillSisId(clsGlobalSettingsXml::getFillSISID()),
      studentTitle(QStringLiteral("Student")), loginTitle(QStringLiteral("SIS Login ID")),
      sisUserTitle(QStringLiteral("SIS User ID")), idTitle(QStringLiteral("ID"))
{
}

QStringList RosterCanvas::parseLine(const QString &line)
{
    if (!headerFound) {
        const QStringList cells = splitCsvFields(line);
        for (int i = 0; i < cells.size(); ++i) {
            const QString cell = cells.at(i).trimmed();
            if (cell.compare(studentTitle, Qt::CaseInsensitive) == 0) {
                nameColumn = i;
                headerFound = true;
            } else if (cell.isEmpty()) {
                // A blank row above the header is no header.
                blankColumn = i;
            } else if (cell == loginTitle) {
                loginColumn = i;
                headerFound = true;
            } else if (cell.compare(sisUserTitle, Qt::CaseInsensitive) == 0) {
                sisUserColumn = i;
                headerFound = true;
            } else if (cell == idTitle) {
                idColumn = i;
                headerFound = true;
            }
        }
        return {};
    }
    // Canvas puts the points-possible row, led by a blank, under the header.
    if (line.startsWith(QLatin1Char(' ')))
        return {};
    const QStringList cells = splitCsvFields(line.trimmed());
    QStringList out;
    appendName(out, cellAt(cells, nameColumn));
    // Canvas's own user ID is the LMS user ID, the one its grade import
    // matches on; the SIS user ID is kept only with fillSISID.
    out << cellAt(cells, loginColumn) << cellAt(cells, idColumn);
    if (fillSisId)
        out << cellAt(cells, sisUserColumn);
    return out;
}
