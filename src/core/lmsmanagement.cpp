#include "core/lmsmanagement.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

// Same category name as the application's, without linking the core.
const QLoggingCategory &logCategory()
{
    static const QLoggingCategory category("bx7Category");
    return category;
}

const QString &typeCode(int index)
{
    static const QString table[] = {QStringLiteral("General"),
                                    QStringLiteral("BB"),
                                    QStringLiteral("D2L"),
                                    QStringLiteral("CANVAS"),
                                    QStringLiteral("MOODLE"),
                                    QStringLiteral("SAKAI"),
                                    QString(),
                                    QString(),
                                    QString()};
    return table[index];
}

constexpr int typeCount = 9;
// Brightspace is what an unknown code has always meant.
constexpr unsigned unknownType = 3;

} // namespace

unsigned LMSManagement::computeType(const QString &code)
{
    qCDebug(logCategory) << "compute type" << code;
    for (int i = 0; i < typeCount; ++i) {
        qCDebug(logCategory) << typeCode(i);
        if (typeCode(i) == code)
            return unsigned(i + 1);
    }
    return unknownType;
}

QString LMSManagement::convertToQString(const unsigned int &type)
{
    QString code;
    if (type >= 1 && type <= unsigned(typeCount))
        code = typeCode(int(type - 1));
    qCDebug(logCategory) << "convert type" << type << code;
    return code;
}

QString LMSManagement::getFileName(unsigned type)
{
    switch (type) {
    case 1:
        return QStringLiteral("roster.txt");
    case 2:
        return QStringLiteral("gb_export.csv");
    case 3:
        return QStringLiteral("gradesexport.csv");
    case 4:
        return QStringLiteral("roster_canvas.csv");
    case 5:
        return QStringLiteral("MoodleRoster.txt");
    case 6:
        return QStringLiteral("sakaigradebook.csv");
    default:
        return QString();
    }
}

bool LMSManagement::isRosterFileMissing(unsigned type, const QString &coursePath)
{
    const QString name = getFileName(type);
    return name.isEmpty() || !QFileInfo(coursePath + QLatin1Char('/') + name).isFile();
}
