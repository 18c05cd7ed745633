/*
 * Fills every text field in the constructor. The tr() texts are translated at that moment, so a
 * translator has to be installed before the object is created; a later language change does not
 * reach them.
 */
#include "core/ballotixvariables.h"

BallotixVariables::BallotixVariables(QObject *parent) : QObject(parent)
{
    productName = tr("Ballotix Vintaro");
    applicationName = tr("Ballotix Vintaro");
    webProductName = tr("Ballotix Zu");
    gradebookProgramName = tr("Tabulon");
    shortName = QStringLiteral("ballotix");
    executableName = QStringLiteral("ballotix");
    organizationKey = QStringLiteral("orvelle");
    organizationName = QStringLiteral("Orvelle");
    webSiteHost = tr("www.orvelle.example");
    // The scheme is fixed in code; only the host may vary with a translation.
    webSiteUrl = QStringLiteral("https://") + webSiteHost;
    versionMajor = QStringLiteral("7");
    versionShort = QStringLiteral("7.28");
    versionFull = QStringLiteral("7.28.0");
    buildDate = QStringLiteral("Tue Dec 12 19:28:07 2023");
    buildYear = QStringLiteral("2023");
    // clsGlobalSettingsXml compares this with the number in its file and rewrites the file when
    // they differ.
    buildNumber = QStringLiteral("133");
    qtVersion = QStringLiteral("5.12.0");
    displayVersion = QStringLiteral("7.28.0");
    releaseVersion = QStringLiteral("7.28.0");
    channel = QStringLiteral("QA");
    // Needs the three fields set above; here it gives "ballotix-QA-133".
    updateFileStem = QStringLiteral("%1-%2-%3").arg(shortName, channel, buildNumber);
    osId = QStringLiteral("win");
    osName = QStringLiteral("Windows");
}
