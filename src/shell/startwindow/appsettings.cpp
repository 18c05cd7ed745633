/*
 * Passes both names and the parent straight on to QSettings, adding nothing.
 */
#include "shell/startwindow/appsettings.h"

AppSettings::AppSettings(const QString &organisation, const QString &application, QObject *parent)
    : QSettings(organisation, application, parent)
{
}
