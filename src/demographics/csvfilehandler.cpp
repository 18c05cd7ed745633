#include "demographics/csvfilehandler.h"

#include <QFile>

bool CsvFileHandler::readData(const QString &path, QMap<int, QStringList> &data)
{
    data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        data.insert(data.size(), line.split(QLatin1Char(','), Qt::SkipEmptyParts));
    return true;
}
