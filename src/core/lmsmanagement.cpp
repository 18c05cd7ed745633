#include "core/lmsmanagement.h"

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
