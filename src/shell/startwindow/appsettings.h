#pragma once

#include <QSettings>

// The user-scope settings of the application in the platform's native
// format (here the INI file "<organisation>/<application>.conf" under the
// user's configuration folder): "lastCourseUsed", "language", geometries.
class AppSettings : public QSettings
{
    Q_OBJECT
public:
    AppSettings(const QString &organisation, const QString &application, QObject *parent = nullptr);
};
