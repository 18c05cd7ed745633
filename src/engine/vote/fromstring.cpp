/*
 * Compares trimmed text as characters, not as numbers: " 555.3 " matches, "555.30" does not.
 */
#include "engine/vote/fromstring.h"

bool FromString::isSpecialAnswerCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed == QLatin1String("555.3") || trimmed == QLatin1String("555.8") ||
           trimmed == QLatin1String("666.3") || trimmed == QLatin1String("666.8");
}
