/*
 * Joins a scheme, a host and a fixed version path into the base addresses of the cloud requests.
 * The constructor copies the REST and search settings into static members, which the static
 * getters then read; until one object has been built, the empty hosts lead to the built-in ones.
 * The registration and beacon getters ask clsGlobalSettingsXml afresh instead and keep nothing.
 */
#include "cloud/serverpath.h"

#include "core/clsglobalsettingsxml.h"
#include "remotes/sync/clsregistrationdownload.h"

#include <QUrl>

QString ServerPath::restHost;
bool ServerPath::restSecure = true;
QString ServerPath::searchHost;
bool ServerPath::searchSecure = true;

namespace {

// An empty host gives the built-in one, always over https.
QString baseOf(const QString &host, bool secure, const QString &builtIn)
{
    if (host.isEmpty())
        return QStringLiteral("https://") + builtIn;
    return ServerPath::scheme(host, secure) + host;
}

} // namespace

ServerPath::ServerPath(BallotixSettings *settings, QObject *parent) : QObject(parent)
{
    // Must come before the four reads below, which get their values through clsGlobalSettingsXml.
    clsGlobalSettingsXml::setSettings(settings);
    restHost = clsGlobalSettingsXml::getWsHost();
    restSecure = clsGlobalSettingsXml::getWsSecure();
    searchHost = clsGlobalSettingsXml::getSearchHost();
    searchSecure = clsGlobalSettingsXml::getSearchSecure();
}

QString ServerPath::scheme(const QString &host, bool secure)
{
    // A cleared secure flag is not enough for plain http: the http form of the host must also pass
    // isAllowedUrl, otherwise the result is still https.
    if (!secure && ClsRegistrationDownload::isAllowedUrl(QUrl(QStringLiteral("http://") + host)))
        return QStringLiteral("http://");
    return QStringLiteral("https://");
}

QString ServerPath::restUrl(const char *path)
{
    return baseOf(restHost, restSecure, clsGlobalSettingsXml::defaultWsHost()) + QLatin1String(path);
}

QString ServerPath::getRestUrlV1()
{
    return restUrl("/sarvon/v1");
}

QString ServerPath::getRestUrlV2()
{
    return restUrl("/sarvon/v2");
}

QString ServerPath::getRestUrlV3()
{
    return restUrl("/sarvon/v3");
}

QString ServerPath::getRestUrlV4()
{
    return restUrl("/sarvon/v4");
}

QString ServerPath::getRestUrlV6()
{
    return restUrl("/sarvon/v6");
}

QString ServerPath::getRestUrlV7()
{
    return restUrl("/sarvon/v7");
}

QString ServerPath::getRestUrlV9()
{
    return restUrl("/sarvon/v9");
}

QString ServerPath::getRestUrlV10()
{
    return restUrl("/sarvon/v10");
}

QString ServerPath::getSearchUrl()
{
    return baseOf(searchHost, searchSecure, clsGlobalSettingsXml::defaultSearchHost()) +
           QStringLiteral("/sarvon/v1");
}

QString ServerPath::getInstructorRegistrationUrl()
{
    return baseOf(clsGlobalSettingsXml::getInstructorRegistrationHost(),
                  clsGlobalSettingsXml::getInstructorRegistrationSecure(),
                  clsGlobalSettingsXml::defaultRegistrationHost());
}

QString ServerPath::getEventBeaconUrl()
{
    return baseOf(clsGlobalSettingsXml::getEventBeaconHost(), clsGlobalSettingsXml::getEventBeaconSecure(),
                  clsGlobalSettingsXml::defaultEventBeaconHost());
}
