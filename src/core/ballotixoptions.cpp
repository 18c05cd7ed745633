#include "core/ballotixoptions.h"

#include <QFile>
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
    QFile file(folderPrefix + QStringLiteral("Classes/") + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!courseName.isEmpty()) {
        QString text;
        exportCSVText(text);
        // Shared with other installations: CR LF line ends, UTF-8.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size())
            return false;
    }
    file.close();
    return true;
}

QString BallotixOptions::exportCSVText(QString &out) const
{
    QTextStream stream(&out);
    for (auto it = optionMap.constBegin(); it != optionMap.constEnd(); ++it)
        stream << '"' << it.key() << "\",\"" << it.value() << "\"\n";
    stream.flush();
    return out;
}
