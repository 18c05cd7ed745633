#pragma once

#include <QJsonObject>
#include <QString>

// The object as indented JSON text, as QJsonDocument writes it.
QString jsonObjectToString(const QJsonObject &object);
