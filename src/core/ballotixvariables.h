#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// The application's identity constants. Created once by main; readers use the
// fields directly and nothing but main writes one after construction.
class BallotixVariables : public QObject
{
    Q_OBJECT
public:
    explicit BallotixVariables(QObject *parent = nullptr);

    QString productName;
    QString applicationName;
    QString webProductName;
    QString gradebookProgramName;
    QString shortName;
    QString executableName;
    QString organizationName;
    QString organizationKey;
    QString webSiteHost;
    QString webSiteUrl;
    QString versionMajor;
    QString versionShort;
    QString versionFull;
    QString buildDate;
    QString buildYear;
    QString buildNumber;
    QString qtVersion;
    QString displayVersion;
    QString releaseVersion;
    QString updateFileStem;
    QString channel;
    QString osId;
    QString osName;
    // Free space of the working folder in units of 1000 bytes, measured once
    // at start-up. 64 bits wide: a 32-bit count wraps above about 4.3 TB.
    std::uint64_t freeSpaceKB = 0;
};
