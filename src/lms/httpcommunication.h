#pragma once

#include "core/replysizelimit.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

class LMSIntegrator;
class QNetworkAccessManager;
class QNetworkRequest;

// Refuses a reply larger than limit bytes: aborted once its Content-Length
// or the bytes read pass it, and then replyTooLarge says so. Both HTTP
// clients, this layer's and the cloud's, guard their replies with it.
void guardReplySize(QNetworkReply *reply, qint64 limit);
bool replyTooLarge(const QNetworkReply *reply, qint64 limit);

// The HTTP client of the LMS clients and of the registration search.
//
// A synchronous call waits for its own reply in a local event loop, at most
// waitLimit() ms, and returns "OK" for every 2xx status, whatever its reason
// phrase says, with the body in replyBody; any other outcome (no connection,
// an untrusted certificate, a time-out, an error status, a 3xx, which is not
// followed) returns a non-empty failure text, leaves replyBody empty and
// emits onRequestFinishedWithErr. An asynchronous call returns "504" at once and its
// outcome reaches the receiver's two reply slots.
//
// Requests go over https only, plain http only to this machine. A reply over
// replySizeLimit() bytes is refused (by its Content-Length before it is read,
// else by the bytes read) as a failure. Logs hold the method, the host and
// the status only: paths carry course and user ids.
class HttpCommunication : public QObject
{
    // What every client may count on: every call, asynchronous ones too,
    // ends within waitLimit() (60 s by default) with a reply or a failure,
    // which an asynchronous caller gets in its error slot; nothing of a
    // reply over replySizeLimit() (defaultReplySizeLimit, 32 MB) is kept.
    // Form fields and query items are percent-encoded here, so callers pass
    // them plain; a JSON body goes out as jsonContentType. Peer texts for a
    // roster cell lose their control characters through PeerText
    // (lms/peertext.h). The log never holds a path, a query, a header
    // value or a body.
    Q_OBJECT
public:
    explicit HttpCommunication(QObject *parent = nullptr);

    // A token that is not blank goes as "Authorization: Bearer" (GET, form
    // POST and PUT alike), never into the address.
    QString get(QString url, QString contentType, QString headerName, QString token = QString());
    // The query items, in ascending key order, replace url's query.
    QString get(QString url, QString contentType, QMap<QString, QString> query, QString headerName,
                QString token = QString());
    // A form POST: rawBody when it is not blank, else the fields
    // percent-encoded, in ascending name order. Waits when receiver is null.
    QString post(QString url, QMap<QString, QString> params, QString contentType, LMSIntegrator *receiver,
                 QString rawBody, QString token = QString());
    // The registration search of remote IDs, on the registration host of the
    // global settings.
    QString post(QString lmsUrl, QStringList ids, QString clientVersion, LMSIntegrator *receiver);
    // Never waits. "Authorization: Bearer" and "Host" only with a token.
    QString put(QString url, QString token, QMap<QString, QString> params, QString contentType,
                LMSIntegrator *receiver, QString rawBody);

    // The address's host (with its port) after "https://" and "http://".
    static QString hostFromUrl(QString url);
    // The form body: name=value pairs, both percent-encoded ("+" too).
    static QByteArray formBody(const QMap<QString, QString> &params);

    // The text of a reply body: by its byte-order mark, else by the encoding
    // its XML declaration names, else by contentType's charset, else UTF-8.
    static QString decodedBody(const QByteArray &bytes, const QString &contentType);
    // The bytes an XML parser reads for such a text: its UTF-8, with an
    // encoding its declaration names changed to UTF-8 to match.
    static QByteArray xmlForParser(const QString &text);

    static constexpr qint64 defaultReplySizeLimit = httpReplySizeLimit;
    qint64 replySizeLimit() const { return replySizeLimitBytes; }
    void setReplySizeLimit(qint64 bytes) { replySizeLimitBytes = bytes; }
    int waitLimit() const { return waitLimitMs; }
    void setWaitLimit(int ms) { waitLimitMs = ms; }
    void setSslConfiguration(const QSslConfiguration &configuration);
    // The limits and TLS set-up of other, for a request object of its own.
    void copySettingsFrom(const HttpCommunication &other);

    static const QString networkErrorMessage;
    static const QString formContentType;
    static const QString jsonContentType;
    static const QString registrationContentType;
    static const QString registrationPath;
    static const QString builtInRegistrationToken;

    QString returnData;
    int httpStatus = 0;
    QString replyBody;
    QStringList headerValues;
    // Of the last reply of any method: its status (0 when no HTTP reply
    // came), its "Retry-After" value, and for a status that is not 2xx the
    // start of its body (at most errorBodyLimit bytes, never logged).
    int replyStatus = 0;
    QString retryAfter;
    QString errorBody;
    static constexpr qint64 errorBodyLimit = 4096;

signals:
    void onRequestFinished(QString body);
    void onRequestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message);

private:
    enum class Verb { Get, Post, Put };
    QString send(Verb verb, QNetworkRequest request, const QByteArray &body, LMSIntegrator *receiver,
                 bool wait, const QString &headerName = QString());
    void complete(QNetworkReply *reply, Verb verb, bool async);
    void fail(QNetworkReply::NetworkError code, const QString &detail, bool async);
    void connectReceiver(LMSIntegrator *receiver);

    QNetworkAccessManager *manager = nullptr;
    QPointer<LMSIntegrator> receiver;
    int waitLimitMs = 60000;
    qint64 replySizeLimitBytes = defaultReplySizeLimit;
    QSslConfiguration sslConfiguration;
    bool ownSslConfiguration = false;
};
