/*
 * Turns the public request calls into HTTP exchanges through a single network manager. The signed,
 * unsigned and service routes differ only in the headers and body they prepare; they meet in
 * complete, which either connects a handler and returns or blocks in wait until the reply, the
 * timer or a cut ends a local event loop. Both ways finish in readReply, which translates the
 * reply into an ErrResp and a text. The atomics waiting, waitNumber and refusing let another
 * thread ask for a cut, while currentLoop and cutNow are touched on the transport's own thread.
 */
#include "cloud/asynchhttprequest.h"

#include "cloud/credentials.h"
#include "cloud/iprotocolnimbclicker.h"
#include "core/logs.h"
#include "lms/httpcommunication.h"
#include "remotes/sync/clsregistrationdownload.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

const QString AsynchHttpRequest::timeoutText = QStringLiteral("Network connection timed out");
// No loop reports this here: refuseWhileWaiting puts it into err before a second loop could be
// started.
const QString AsynchHttpRequest::busyText =
    QStringLiteral("QEventLoop::exec: instance has already called exec()");
const QString AsynchHttpRequest::cutShortText = QStringLiteral("The wait for the reply was cut short");
// Goes into the signed text as well as the header, so both change together when it is edited.
const QByteArray AsynchHttpRequest::defaultContentType = QByteArrayLiteral("text/json;charset=UTF-8");
// The trailing space belongs to the header's form, "SRVN <user id>:<signature>", and must stay.
const QByteArray AsynchHttpRequest::schemeWord = QByteArrayLiteral("SRVN ");

namespace {

const QByteArray contentTypeHeader = QByteArrayLiteral("Content-Type");
const QByteArray digestHeader = QByteArrayLiteral("Content-MD5");
const QByteArray dateHeader = QByteArrayLiteral("Date");
const QByteArray authorizationHeader = QByteArrayLiteral("Authorization");
const QByteArray clientTagHeader = QByteArrayLiteral("Client-Tag");

// Raw bytes first; an object only when it holds something.
QByteArray bodyBytes(const QJsonObject *body, const QByteArray *raw)
{
    // A given raw array wins even when it is empty; the object is then not looked at.
    if (raw)
        return *raw;
    if (body && !body->isEmpty())
        return QJsonDocument(*body).toJson();
    return QByteArray();
}

// The URLs logged in this source pass through here, so how they appear in the log is decided in
// one place.
QString loggable(const QUrl &url)
{
    return ClsRegistrationDownload::loggableUrl(url);
}

// Sets the values readReply gives a success, except that httpStatus is -1 because no reply has
// been seen yet.
void clearTransportFields(ErrResp &err)
{
    err.bErr = false;
    err.errCode = -1;
    err.errStr.clear();
    err.httpStatus = -1;
}

// A request the transport itself failed: no status from the service.
void failTransport(ErrResp &err, int code, const QString &text)
{
    err.bErr = true;
    err.errCode = code;
    err.errStr = text;
    err.httpStatus = -1;
}

} // namespace

// The network manager is a child of the transport, so it goes with it and needs no delete. A null
// protocol is accepted: clientTag then yields an empty text and no tag header is set.
AsynchHttpRequest::AsynchHttpRequest(IProtocolNimbClicker *protocol, QObject *parent)
    : QObject(parent), m_networkManager(new QNetworkAccessManager(this)), m_protocol(protocol)
{
    // The asynchronous reply's record crosses threads and signal spies.
    qRegisterMetaType<ErrResp>("ErrResp");
}

AsynchHttpRequest::~AsynchHttpRequest() = default;

// The C locale keeps day and month names English, and the day has no leading zero: 5 March 2026,
// 09:07:03 UTC gives "Thu Mar 5 09:07:03 2026 GMT". The same text is signed and sent as the Date
// header, so the two cannot differ.
QString AsynchHttpRequest::dateText(const QDateTime &utc)
{
    return QLocale::c().toString(utc.toUTC(), QStringLiteral("ddd MMM d hh:mm:ss yyyy")) +
           QStringLiteral(" GMT");
}

// The name is part of the signed text. DELETE is the default here while PUT is the default in
// send, so a new Method value needs its own case in both.
QByteArray AsynchHttpRequest::methodText(int method)
{
    switch (method) {
    case Get:
        return "GET";
    case Post:
        return "POST";
    case Put:
        return "PUT";
    default:
        return "DELETE";
    }
}

// Passes waitLimit as it stands at the call; a later setWaitLimit does not change a wait already
// running.
QString AsynchHttpRequest::getRequest(QNetworkRequest request, Credentials *account, QJsonObject *body,
                                      ErrResp &err, bool asynchronous, QByteArray *raw)
{
    return httpRequest(Get, request, account, body, err, asynchronous, raw, waitLimit);
}

QString AsynchHttpRequest::postRequest(QNetworkRequest request, Credentials *account, QJsonObject *body,
                                       ErrResp &err, bool asynchronous, QByteArray *raw)
{
    return httpRequest(Post, request, account, body, err, asynchronous, raw, waitLimit);
}

QString AsynchHttpRequest::putRequest(QNetworkRequest request, Credentials *account, QJsonObject *body,
                                      ErrResp &err, bool asynchronous, QByteArray *raw)
{
    return httpRequest(Put, request, account, body, err, asynchronous, raw, waitLimit);
}

// Hands on the caller's own bound in place of waitLimit.
QString AsynchHttpRequest::deleteRequest(QNetworkRequest request, Credentials *account, QJsonObject *body,
                                         ErrResp &err, int waitLimitMs, bool asynchronous, QByteArray *raw)
{
    return httpRequest(Delete, request, account, body, err, asynchronous, raw, waitLimitMs);
}

// The account is ignored: this call goes past httpRequest straight to the service route, so
// nothing is signed.
QString AsynchHttpRequest::getRequestForInstructorRegistration(QNetworkRequest request, Credentials *,
                                                               QJsonObject *body, ErrResp &err,
                                                               bool asynchronous, QByteArray *raw)
{
    return serviceHttpRequest(Get, request, body, err, asynchronous, raw);
}

QString AsynchHttpRequest::postRequestForInstructorRegistration(QNetworkRequest request, Credentials *,
                                                                QJsonObject *body, ErrResp &err,
                                                                bool asynchronous, QByteArray *raw)
{
    return serviceHttpRequest(Post, request, body, err, asynchronous, raw);
}

QString AsynchHttpRequest::putRequestForInstructorRegistration(QNetworkRequest request, Credentials *,
                                                               QJsonObject *body, ErrResp &err,
                                                               bool asynchronous, QByteArray *raw)
{
    return serviceHttpRequest(Put, request, body, err, asynchronous, raw);
}

// Shares the service route with the registration calls and differs from their POST in name only.
QString AsynchHttpRequest::postRequestLogEventBeacon(QNetworkRequest request, Credentials *,
                                                     QJsonObject *body, ErrResp &err, bool asynchronous,
                                                     QByteArray *raw)
{
    return serviceHttpRequest(Post, request, body, err, asynchronous, raw);
}

QString AsynchHttpRequest::httpRequest(int method, QNetworkRequest request, Credentials *account,
                                       QJsonObject *body, ErrResp &err, bool asynchronous, QByteArray *raw,
                                       int limit)
{
    // Log-in and account creation have no account yet: they go unsigned.
    if (!account)
        return unsignedHttpRequest(method, request, body, err, waitLimit);
    // With an account at hand, a request without a body object is signed in any case. One with a
    // body is signed only once both the user id and the key are set, and goes unsigned until then.
    if (!body || (!account->getUserId().isNull() && !account->getSecKey().isNull()))
        return signHttpRequest(method, request, account, body, err, asynchronous, raw, limit);
    return unsignedHttpRequest(method, request, body, err, limit);
}

// Computes the digest, type, length and date once and uses the same values for the signed text and
// for the headers, since the signature covers them. The request is taken by value, so the headers
// added here do not reach the caller's copy.
QString AsynchHttpRequest::signHttpRequest(int method, QNetworkRequest request, Credentials *account,
                                           QJsonObject *body, ErrResp &err, bool asynchronous,
                                           QByteArray *raw, int limit)
{
    // The bytes are fixed before anything is computed from them; the digest and the length must
    // describe exactly this array.
    const QByteArray bytes = bodyBytes(body, raw);
    const int length = bytes.size();
    // Remembered before any header is set, because the check further down must know whether the
    // type came from the caller.
    const bool callerType = request.hasRawHeader(contentTypeHeader);
    const QString date = dateText(QDateTime::currentDateTimeUtc());

    QByteArray type = callerType ? request.rawHeader(contentTypeHeader) : defaultContentType;
    // An empty PUT is signed with an empty type and the length "0", while an empty GET, POST or
    // DELETE keeps its type and has an empty length.
    if (length == 0 && method == Put)
        type.clear();
    const QByteArray digest =
        length > 0 ? QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64() : QByteArray();
    const QByteArray lengthText =
        length > 0 ? QByteArray::number(length) : (method == Put ? QByteArray("0") : QByteArray());

    // The order and the commas are fixed, and empty fields keep their place. An empty GET gives
    // "GET,,text/json;charset=UTF-8,,<date>", an empty PUT "PUT,,,0,<date>".
    const QByteArray toSign =
        methodText(method) + ',' + digest + ',' + type + ',' + lengthText + ',' + date.toUtf8();
    // The key is the 16 raw bytes of the UUID, not its text. The 20-byte HMAC-SHA1 result becomes
    // 28 Base64 characters.
    const QByteArray signature =
        QMessageAuthenticationCode::hash(toSign, account->getSecKey().toRfc4122(), QCryptographicHash::Sha1)
            .toBase64();
    // The user id also travels as Base64 of its 16 raw bytes, 24 characters, followed by a colon
    // and the signature.
    const QByteArray authorization =
        schemeWord + account->getUserId().toRfc4122().toBase64() + ':' + signature;

    if (length > 0)
        request.setRawHeader(digestHeader, digest);
    // Leaves a caller's type as it is, and adds none to an empty PUT, whose signed type is empty
    // too.
    if ((length > 0 || method != Put) && !callerType)
        request.setRawHeader(contentTypeHeader, defaultContentType);
    request.setRawHeader(dateHeader, date.toUtf8());
    request.setRawHeader(authorizationHeader, authorization);
    // The tag is added after signing and is not covered by the signature.
    const QString tag = clientTag();
    if (!tag.isEmpty())
        request.setRawHeader(clientTagHeader, tag.toUtf8());

    BXDEBUG << "AsynchHttpRequest: signed" << methodText(method) << loggable(request.url()) << "bytes"
            << length;
    return complete(method, request, bytes, err, asynchronous, limit);
}

// Has no asynchronous form: it passes false to complete, so the caller waits for the reply. It
// sets no content type either; that is left to the request as the caller built it.
QString AsynchHttpRequest::unsignedHttpRequest(int method, QNetworkRequest request, QJsonObject *body,
                                               ErrResp &err, int limit)
{
    // With a null body nothing goes out, and err keeps whatever the caller had in it.
    if (!body) {
        BXDEBUG << "AsynchHttpRequest: nothing to send to" << loggable(request.url());
        return QString();
    }
    // An empty object is sent as "{}" here, unlike on the signed route.
    const QByteArray bytes = QJsonDocument(*body).toJson();
    const QString tag = clientTag();
    if (!tag.isEmpty())
        request.setRawHeader(clientTagHeader, tag.toUtf8());
    BXDEBUG << "AsynchHttpRequest: unsigned" << methodText(method) << loggable(request.url()) << "bytes"
            << bytes.size();
    return complete(method, request, bytes, err, false, limit);
}

// Fills in the default content type even for an empty body, unless the caller set one, and adds
// neither signature nor client tag.
QString AsynchHttpRequest::serviceHttpRequest(int method, QNetworkRequest request, QJsonObject *body,
                                              ErrResp &err, bool asynchronous, QByteArray *raw)
{
    const QByteArray bytes = bodyBytes(body, raw);
    if (!request.hasRawHeader(contentTypeHeader))
        request.setRawHeader(contentTypeHeader, defaultContentType);
    BXDEBUG << "AsynchHttpRequest: service" << methodText(method) << loggable(request.url()) << "bytes"
            << bytes.size();
    return complete(method, request, bytes, err, asynchronous, waitLimit);
}

// Only POST and PUT hand the bytes to the manager. The returned reply belongs to this class until
// wait or readReply schedules its deletion.
QNetworkReply *AsynchHttpRequest::send(int method, const QNetworkRequest &request, const QByteArray &bytes)
{
    QNetworkReply *reply = nullptr;
    switch (method) {
    case Get:
        reply = m_networkManager->get(request);
        break;
    case Post:
        reply = m_networkManager->post(request, bytes);
        break;
    case Delete:
        reply = m_networkManager->deleteResource(request);
        break;
    default:
        reply = m_networkManager->put(request, bytes);
        break;
    }
    // The limit is put on the reply before it is handed back, so before an event loop has
    // delivered any of its data.
    guardReplySize(reply, replySizeLimit);
    return reply;
}

// Guards against re-entry: the local loop in wait keeps delivering events, and one of them may ask
// this same transport for another synchronous request.
bool AsynchHttpRequest::refuseWhileWaiting(ErrResp &err)
{
    if (!waiting)
        return false;
    failTransport(err, busyCode, busyText);
    BXDEBUG << "AsynchHttpRequest: refused, the transport waits for another reply";
    return true;
}

QString AsynchHttpRequest::complete(int method, const QNetworkRequest &request, const QByteArray &bytes,
                                    ErrResp &err, bool asynchronous, int limit)
{
    // An asynchronous request skips both refusals below; it may start while another request is
    // being waited for.
    if (asynchronous) {
        QNetworkReply *reply = send(method, request, bytes);
        // The request's own URL is copied as text, because emitRequestFinishedSignal decides by it
        // whether to signal.
        const QString url = request.url().toString();
        // With the transport as context object, the handler is dropped if the transport is
        // destroyed first.
        connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
            ErrResp result;
            const QString text = readReply(reply, result);
            emitRequestFinishedSignal(url, text, result);
        });
        // This only says that the request was handed over; its real outcome comes with the signal,
        // in another record.
        clearTransportFields(err);
        return QString();
    }
    // Both checks run before send, so a refused request never reaches the network. If both apply,
    // the busy code is the one reported.
    if (refuseWhileWaiting(err) || refuseWhenCut(err))
        return QString();
    return wait(send(method, request, bytes), err, limit);
}

bool AsynchHttpRequest::refuseWhenCut(ErrResp &err)
{
    if (!refusing)
        return false;
    failTransport(err, cutShortCode, cutShortText);
    BXDEBUG << "AsynchHttpRequest: refused, the transport was cut short";
    return true;
}

// Touches only atomics and posts a queued call, which is what lets another thread use it; the loop
// itself is ended by endWait on the transport's thread.
void AsynchHttpRequest::cutShort(bool refuseLater)
{
    // Set before the two reads below. A wait that starts too late to be seen by them then finds
    // the flag itself and ends without entering its loop.
    if (refuseLater)
        refusing = true;
    // The number first: a wait that began after it is not the one meant.
    const quint64 number = waitNumber;
    // Queued, so the running local loop delivers it. If wait 4 was read and wait 5 has begun by
    // then, endWait(4) finds the number changed and does nothing.
    if (waiting)
        QMetaObject::invokeMethod(this, "endWait", Qt::QueuedConnection, Q_ARG(quint64, number));
}

void AsynchHttpRequest::endWait(quint64 wait)
{
    // The wait may have ended while the call was queued: currentLoop is then null, or points to
    // the loop of a later wait with another number.
    if (!currentLoop || waitNumber != wait)
        return;
    // Tells a cut from a time-out, as both leave the loop by quit.
    cutNow = true;
    currentLoop->quit();
}

// Blocks the caller but not the thread, whose events go on being handled in the local loop. It
// takes over the reply and leaves it scheduled for deletion on either way out.
QString AsynchHttpRequest::wait(QNetworkReply *reply, ErrResp &err, int limit)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The number goes up before waiting becomes true, so a cut from another thread that sees the
    // wait and then its own older number cannot end it by mistake.
    ++waitNumber;
    currentLoop = &loop;
    // Cleared for each wait; a cut of an earlier one must not end this one.
    cutNow = false;
    waiting = true;
    timer.start(limit);
    // A cut for good asked while the request was being sent.
    if (refusing)
        cutNow = true;
    else if (!reply->isFinished())
        loop.exec();
    waiting = false;
    // The loop lives on this stack frame, so the pointer must be gone before the method returns.
    currentLoop = nullptr;
    timer.stop();

    // The reply's state decides, not the signal that ended the loop: a reply that finished just as
    // the timer fired is still read. A cut wins even over a finished reply.
    if (cutNow || !reply->isFinished()) {
        // Abandoned: whatever it brings later must not reach anyone.
        reply->disconnect();
        // Disconnected first because abort itself emits finished.
        reply->abort();
        reply->deleteLater();
        // The reply can still be asked for its URL: deleteLater frees it only once control is back
        // in an event loop.
        if (cutNow) {
            failTransport(err, cutShortCode, cutShortText);
            BXDEBUG << "AsynchHttpRequest: the wait for" << loggable(reply->url()) << "was cut short";
        } else {
            failTransport(err, timeoutCode, timeoutText);
            BXDEBUG << "AsynchHttpRequest: no reply within" << limit << "ms from" << loggable(reply->url());
        }
        return QString();
    }
    return readReply(reply, err);
}

// Serves both the waiting and the asynchronous way. For example, 200 gives errCode -1 and the
// body; 404 gives Qt's error 203 with its body kept; 302 gives refusedReplyCode, 299, and an empty
// text.
QString AsynchHttpRequest::readReply(QNetworkReply *reply, ErrResp &err) const
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // -1 stands for no HTTP answer at all, such as a failed connection.
    err.httpStatus = status.isValid() ? status.toInt() : -1;
    // Tested before the network error, since a reply stopped for its size may carry one too, and
    // that would hide the cause.
    const bool tooLarge = replyTooLarge(reply, replySizeLimit);
    const bool outside2xx = status.isValid() && (err.httpStatus < 200 || err.httpStatus >= 300);
    QByteArray body;
    if (tooLarge) {
        err.bErr = true;
        err.errCode = refusedReplyCode;
        err.errStr = QStringLiteral("The reply is larger than %1 bytes; it was not read").arg(replySizeLimit);
    } else if (reply->error() != QNetworkReply::NoError) {
        err.bErr = true;
        err.errCode = reply->error();
        err.errStr = reply->errorString();
        body = reply->readAll();
    } else if (outside2xx) {
        // A redirect is not followed, and its body is not the answer.
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        err.bErr = true;
        err.errCode = refusedReplyCode;
        err.errStr = reason.isEmpty() ? QStringLiteral("HTTP %1").arg(err.httpStatus) : reason;
    } else {
        err.bErr = false;
        err.errCode = -1;
        err.errStr.clear();
        body = reply->readAll();
    }
    BXDEBUG << "AsynchHttpRequest: reply from" << loggable(reply->url()) << "status" << err.httpStatus
            << "error" << err.errCode << "bytes" << body.size() << "too large" << tooLarge;
    // Deferred because this may run inside the reply's own finished signal, where a direct delete
    // would destroy the sender.
    reply->deleteLater();
    return QString::fromUtf8(body);
}

void AsynchHttpRequest::emitRequestFinishedSignal(const QString &url, const QString &reply,
                                                  const ErrResp &err)
{
    // These replies are dropped without a signal, failed ones too; whoever sends such a request
    // asynchronously gets no notice of its end.
    if (url.contains(QLatin1String("/question/")) || url.contains(QLatin1String("/attachment/")))
        return;
    BXDEBUG << "AsynchHttpRequest: emit on_courseRosterReceived for" << loggable(QUrl(url));
    emit on_courseRosterReceived(reply, err);
}

QString AsynchHttpRequest::clientTag() const
{
    return m_protocol ? m_protocol->getClientTag() : QString();
}
