#pragma once

#include "engine/qt/errresp.h"

#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class BallotixSettings;
class BallotixVariables;
class ICloudRosterSource;
class IWebClickerRegistrations;
class QNetworkAccessManager;

// Looks up which student registered an ID, one ID at a time: a remote ID (1
// to 8 characters) over HTTPS at the lookup service (JSON) or at the course's
// own lookup URL (text lines), a web-voting ID (12) through the web-voting
// manager, a cloud ID (36) in the cloud course roster. Every lookup ends with
// one downloadRegistrationDone: 0 complete (found or not), -1 failed; an
// aborted one ends with none. GUI thread only.
class ClsRegistrationDownload : public QObject
{
    Q_OBJECT
public:
    ClsRegistrationDownload(IWebClickerRegistrations *zuManager, ICloudRosterSource *controller,
                            BallotixSettings *settings, BallotixVariables *variables,
                            QObject *parent = nullptr);
    ~ClsRegistrationDownload() override;

    // Set by the gradebook's synchronisation, cleared by the LMS sync: which of
    // the two roster slots handles the cloud roster reply.
    bool m_syncFromGradebook = false;

    virtual void downloadRegistration(QString id);
    virtual void sendRequest(QUrl url);
    virtual void abortDownload();
    virtual QStringList getClickerIds() const { return m_clickerIds; }
    virtual QStringList getStudentIds() const { return m_studentIds; }
    virtual QStringList getLastNames() const { return m_lastNames; }
    virtual QStringList getFirstNames() const { return m_firstNames; }
    virtual QStringList getPrefixedIds() const { return m_prefixedIds; }

    // Empties the cloud roster cache, so that the next cloud ID fetches it again.
    void clearRegistrations();
    void getEnrollmentsForClass();
    void processReturnData(QString json, ErrResp eResp);
    void checkForNimbStudent(QString id);

    // The TLS set-up of every request (trusted authorities); the system's by default.
    void setSslConfiguration(const QSslConfiguration &configuration) { sslConfiguration = configuration; }
    // A request that moves no data for this long fails the lookup.
    void setTransferTimeout(int milliseconds) { transferTimeout = milliseconds; }
    static constexpr int defaultTransferTimeout = 30000;
    static constexpr int maximumRedirects = 5;
    static constexpr int maximumErrorRetries = 3;
    static constexpr int maximumHrefReplies = 7;

    QUrl requestUrl() const { return m_requestUrl; }
    // The URL fit for a log: no user info, no query.
    static QString loggableUrl(const QUrl &url);
    // Whether a request may go there: https, or plain http to this machine.
    static bool isAllowedUrl(const QUrl &url);

signals:
    void downloadRegistrationDone(int result);

public slots:
    void downloadFinished(QNetworkReply *reply);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void error(QNetworkReply::NetworkError networkError);
    void sslErrors(const QList<QSslError> &errors);
    void courseRosterReceived(QString json, ErrResp eResp);
    void courseRosterReceivedForLMS(QString json, ErrResp eResp);

private:
    void buildUrlPrefix();
    QUrl buildRequestUrl(const QString &id) const;
    void lookUpCloudId(const QString &queryId);
    void lookUpWebClickerId(const QString &queryId);
    void processJsonResponse(const QString &body);
    void processTextResponse(const QString &body, QNetworkReply *reply);
    void processLines(const QStringList &lines, bool beforeDoctype, int bodyLength);
    void addEntry(const QString &id, const QString &studentId, const QString &lastName,
                  const QString &firstName);
    void clearLists();
    void finish(int result);

    IWebClickerRegistrations *zuManager;
    ICloudRosterSource *controller;
    BallotixSettings *settings;
    BallotixVariables *variables;
    QNetworkAccessManager *network;
    QNetworkReply *m_reply = nullptr;
    QString m_connectToURL;
    bool m_useLookupService = true;
    int m_redirectCount = 0;
    int m_errorRetries = 0;
    QString m_queryID;
    QUrl m_requestUrl;
    QStringList m_clickerIds;
    QStringList m_studentIds;
    QStringList m_lastNames;
    QStringList m_firstNames;
    QStringList m_prefixedIds;

    bool m_rosterUnavailable = false;
    bool m_hideBlockedStudents = true;
    QMap<QString, QStringList> m_nimbRoster;
    // This instance asked for the roster and waits for the reply.
    bool rosterRequested = false;

    // Unset: the default configuration, read when a request is sent (it
    // loads OpenSSL, which a start that never looks a registration up skips).
    std::optional<QSslConfiguration> sslConfiguration;
    int transferTimeout = defaultTransferTimeout;
};
