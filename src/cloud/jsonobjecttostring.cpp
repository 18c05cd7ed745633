/*
 * Turns a JSON object into a QString by way of QJsonDocument's UTF-8 output.
 */
#include "cloud/jsonobjecttostring.h"

#include <QJsonDocument>

QString jsonObjectToString(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson());
}
