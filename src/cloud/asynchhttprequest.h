#pragma once

#include "core/replysizelimit.h"
#include "engine/qt/errresp.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <atomic>

class Credentials;
class IProtocolNimbClicker;
class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;

// The one HTTP transport of the cloud client. It signs a request with the
// account's secret key (HMAC-SHA1 under the scheme word "SRVN"), sends it and
// waits for the reply in a local event loop bounded by a single-shot timer,
// or sends it asynchronously and reports the reply by on_courseRosterReceived.
// A transport belongs to the thread that made it and waits for one request
// at a time: a synchronous request made while it waits fails at once (702)
// and leaves the waiting one alone. Each request has its own reply; one that
// timed out is aborted and changes nothing when its answer comes late.
// A reply counts only with a 2xx status: a redirect (never followed) fails
// with its status and its body is not read; an error status keeps its body,
// which may carry the service's error object. A reply over the size limit
// fails too, refused by its Content-Length before it is read or by the
// bytes read, and nothing of it is returned. Another thread may cut the wait
// short (cutShort), the one thing of a transport it may touch.
class AsynchHttpRequest : public QObject
{
    Q_OBJECT
public:
    enum Method { Get = 0, Post = 1, Put = 2, Delete = 3 };

    static constexpr int defaultWaitLimit = 10000;
    static constexpr int timeoutCode = 701;
    static constexpr int busyCode = 702;
    static constexpr int cutShortCode = 703;
    static const QString timeoutText;
    static const QString busyText;
    static const QString cutShortText;
    // errCode of a reply that is no 2xx without a network error, and of one
    // over the size limit.
    static constexpr int refusedReplyCode = 299; // QNetworkReply::UnknownContentError
    static const QByteArray defaultContentType;
    static const QByteArray schemeWord;

    explicit AsynchHttpRequest(IProtocolNimbClicker *protocol, QObject *parent = nullptr);
    ~AsynchHttpRequest() override;

    // Each returns the reply body (also of a failed reply; empty after a
    // time-out or while asynchronous) and fills bErr, errCode, errStr and
    // httpStatus of err; appErrCode and appErrDesc are left alone. Raw bytes,
    // when given, are the body instead of the JSON object.
    QString getRequest(QNetworkRequest request, Credentials *account, QJsonObject *body, ErrResp &err,
                       bool asynchronous = false, QByteArray *raw = nullptr);
    QString postRequest(QNetworkRequest request, Credentials *account, QJsonObject *body, ErrResp &err,
                        bool asynchronous = false, QByteArray *raw = nullptr);
    QString putRequest(QNetworkRequest request, Credentials *account, QJsonObject *body, ErrResp &err,
                       bool asynchronous = false, QByteArray *raw = nullptr);
    QString deleteRequest(QNetworkRequest request, Credentials *account, QJsonObject *body, ErrResp &err,
                          int waitLimitMs, bool asynchronous = false, QByteArray *raw = nullptr);
    // Unsigned and without a client tag: the instructor-registration and
    // beacon services.
    QString getRequestForInstructorRegistration(QNetworkRequest request, Credentials *account,
                                                QJsonObject *body, ErrResp &err, bool asynchronous = false,
                                                QByteArray *raw = nullptr);
    QString postRequestForInstructorRegistration(QNetworkRequest request, Credentials *account,
                                                 QJsonObject *body, ErrResp &err, bool asynchronous = false,
                                                 QByteArray *raw = nullptr);
    QString putRequestForInstructorRegistration(QNetworkRequest request, Credentials *account,
                                                QJsonObject *body, ErrResp &err, bool asynchronous = false,
                                                QByteArray *raw = nullptr);
    QString postRequestLogEventBeacon(QNetworkRequest request, Credentials *account, QJsonObject *body,
                                      ErrResp &err, bool asynchronous = false, QByteArray *raw = nullptr);

    // The bound of every wait but a delete's, which its caller gives.
    void setWaitLimit(int milliseconds) { waitLimit = milliseconds; }
    int getWaitLimit() const { return waitLimit; }
    bool isWaiting() const { return waiting; }
    // From any thread: the wait under way, if any, ends at once and its
    // request fails with cutShortCode, as a time-out would. refuseLater:
    // every later synchronous request fails so at once, unsent (the
    // transport's user is done with it).
    void cutShort(bool refuseLater);
    // The largest reply body taken; tests make it small.
    void setReplySizeLimit(qint64 bytes) { replySizeLimit = bytes; }
    qint64 getReplySizeLimit() const { return replySizeLimit; }

    // The signing date: "Thu Dec 17 08:05:09 2026 GMT", English names in
    // every locale.
    static QString dateText(const QDateTime &utc);
    static QByteArray methodText(int method);

signals:
    // The reply of an asynchronous request, unless its URL is a question's
    // or an attachment's.
    void on_courseRosterReceived(QString reply, ErrResp err);

private:
    // On the transport's thread: ends the wait numbered `wait` if it still
    // runs.
    Q_INVOKABLE void endWait(quint64 wait);
    bool refuseWhenCut(ErrResp &err);
    QString httpRequest(int method, QNetworkRequest request, Credentials *account, QJsonObject *body,
                        ErrResp &err, bool asynchronous, QByteArray *raw, int limit);
    QString signHttpRequest(int method, QNetworkRequest request, Credentials *account, QJsonObject *body,
                            ErrResp &err, bool asynchronous, QByteArray *raw, int limit);
    QString unsignedHttpRequest(int method, QNetworkRequest request, QJsonObject *body, ErrResp &err,
                                int limit);
    QString serviceHttpRequest(int method, QNetworkRequest request, QJsonObject *body, ErrResp &err,
                               bool asynchronous, QByteArray *raw);
    QNetworkReply *send(int method, const QNetworkRequest &request, const QByteArray &bytes);
    // Sends, then waits or leaves the reply to the asynchronous handler.
    QString complete(int method, const QNetworkRequest &request, const QByteArray &bytes, ErrResp &err,
                     bool asynchronous, int limit);
    QString wait(QNetworkReply *reply, ErrResp &err, int limit);
    // Aborts the reply once its Content-Length or the bytes read pass the
    // size limit.
    QString readReply(QNetworkReply *reply, ErrResp &err) const;
    void emitRequestFinishedSignal(const QString &url, const QString &reply, const ErrResp &err);
    bool refuseWhileWaiting(ErrResp &err);
    QString clientTag() const;

    QNetworkAccessManager *m_networkManager;
    IProtocolNimbClicker *m_protocol; // not owned
    int waitLimit = defaultWaitLimit;
    qint64 replySizeLimit = httpReplySizeLimit;
    std::atomic<bool> waiting{false};
    // Counts the waits, so that a late cut leaves a newer wait alone.
    std::atomic<quint64> waitNumber{0};
    std::atomic<bool> refusing{false};
    QEventLoop *currentLoop = nullptr;
    bool cutNow = false;
};
