#pragma once

#include <QObject>
#include <QString>

class BallotixSettings;

// Every URL of the cloud services, from the NIMB section of
// "global_config.xml". The REST and search hosts are read once, by the
// constructor (one copy for the program); the instructor-registration and
// beacon hosts at every call. Requests go over https; a secure flag set
// false gives plain http only to this machine, since log-ins carry the
// password.
class ServerPath : public QObject
{
    Q_OBJECT
public:
    explicit ServerPath(BallotixSettings *settings, QObject *parent = nullptr);

    static QString getRestUrlV1();
    static QString getRestUrlV2();
    static QString getRestUrlV3();
    static QString getRestUrlV4();
    static QString getRestUrlV6();
    static QString getRestUrlV7();
    static QString getRestUrlV9();
    static QString getRestUrlV10();
    static QString getSearchUrl();
    static QString getInstructorRegistrationUrl();
    static QString getEventBeaconUrl();

    // "https://" unless secure is false and host is this machine.
    static QString scheme(const QString &host, bool secure);

private:
    static QString restUrl(const char *path);

    static QString restHost;
    static bool restSecure;
    static QString searchHost;
    static bool searchSecure;
};
