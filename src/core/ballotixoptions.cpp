#include "core/ballotixoptions.h"

#include "core/savefilewrite.h"

#include <QSaveFile>
#include <QTextStream>

namespace {
const QString selectedClassKey = QStringLiteral("SelectedClass");
}

BallotixOptions::BallotixOptions(QObject *parent) : QObject(parent)
{
    optionMap.insert(selectedClassKey, QString());
}

bool BallotixOptions::setSelectedClass(const QString &folderPrefix, const QString &courseName)
{
    optionMap[selectedClassKey] = courseName;
    // Written aside and renamed into place: a full disk or a crash never
    // leaves the file empty or cut.
    QSaveFile file(folderPrefix + QStringLiteral("Classes/") + fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!courseName.isEmpty()) {
        QString text;
        exportCSVText(text);
        // Shared with other installations: CR LF line ends, UTF-8.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return writeAndCommit(file, text.toUtf8());
    }
    return file.commit();
}

QString BallotixOptions::exportCSVText(QString &out) const
{
    QTextStream stream(&out);
    for (auto it = optionMap.constBegin(); it != optionMap.constEnd(); ++it)
        stream << '"' << it.key() << "\",\"" << it.value() << "\"\n";
    stream.flush();
    return out;
}
