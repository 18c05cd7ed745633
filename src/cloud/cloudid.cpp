/*
 * Converts UUIDs to the cloud service's text form and checks texts against it, by parsing a text
 * and comparing it with the parsed id written out again.
 */
#include "cloud/cloudid.h"

#include "core/logs.h"

QString cloudIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

bool canonicalCloudId(const QString &text, QString &canonical, ErrResp &err)
{
    // QUuid reads a valid prefix and ignores what follows, so the text must
    // be the id and nothing else.
    const QUuid id(text);
    if (!id.isNull() && (text.compare(cloudIdText(id), Qt::CaseInsensitive) == 0 ||
                         text.compare(id.toString(QUuid::WithBraces), Qt::CaseInsensitive) == 0)) {
        canonical = cloudIdText(id);
        return true;
    }
    // canonical keeps its old value on this path.
    err.bErr = true;
    err.errCode = -1;
    err.errStr = QStringLiteral("Invalid identifier");
    err.httpStatus = -1;
    BXDEBUG << "cloud request refused: the identifier is no UUID";
    return false;
}

QUuid cloudIdOf(const QJsonValue &value)
{
    if (!value.isString())
        return QUuid();
    const QString text = value.toString();
    const QUuid id(text);
    // A text that does not parse gives the null id, whose zeros it cannot match.
    if (text.size() != 36 || text.compare(cloudIdText(id), Qt::CaseInsensitive) != 0)
        return QUuid();
    return id;
}
