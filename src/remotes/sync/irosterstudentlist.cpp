#include "remotes/sync/irosterstudentlist.h"

#include "core/lmsmanagement.h"

#include <QFile>
#include <QTextStream>

IRosterStudentList::~IRosterStudentList() = default;

void GeneralRosterStudentList::updateLoanClickerStudentList(const QString &coursePath, unsigned type)
{
    entries.clear();
    if (type != 1)
        return;
    QFile file(coursePath + QLatin1Char('/') + LMSManagement::getFileName(type));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith(QLatin1Char('!')))
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3)
            continue;
        entries << LMSEntry(fields.at(1).trimmed(), fields.at(0).trimmed(), fields.at(2).trimmed());
    }
}
