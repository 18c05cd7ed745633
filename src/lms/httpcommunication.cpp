/*
 * Sends HTTP requests to learning systems and to the registration service and turns each reply
 * into success or failure. The get, post and put methods build address, headers and body, then
 * hand over to send, which either waits in a local event loop or returns at once. When the reply
 * ends, complete judges it, and fail records and signals what went wrong. The latest outcome
 * stands in shared members such as returnData, replyBody and errorBody; send resets them, so a
 * caller must read them before the next request.
 */
#include "lms/httpcommunication.h"

#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "lms/lmsintegrator.h"
#include "remotes/sync/clsregistrationdownload.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QTimer>
#include <QUrlQuery>

// Goes out with every failure signal, whatever the cause; the specific reason is found only in
// returnData and the log.
const QString HttpCommunication::networkErrorMessage =
    QStringLiteral("Your Ballotix grades could not be uploaded to your LMS. Check to make sure you have an "
                   "internet connection "
                   "and your LMS credentials have been entered correctly. Click the Sync Roster button and "
                   "try again. If you "
                   "continue to have problems, please contact your administrator or Ballotix support.");
const QString HttpCommunication::formContentType = QStringLiteral("application/x-www-form-urlencoded");
const QString HttpCommunication::jsonContentType = QStringLiteral("application/json; charset=utf-8");
// Must stay below jsonContentType: statics in one file are initialised from top to bottom, so a
// copy made earlier would read a string not yet constructed.
const QString HttpCommunication::registrationContentType = HttpCommunication::jsonContentType;
const QString HttpCommunication::registrationPath = QStringLiteral("/v1/registration/info/clicker/search");
const QString HttpCommunication::builtInRegistrationToken = clsGlobalSettingsXml::defaultRegistrationToken();

namespace {

// Marks set on the reply object before it is aborted. An abort by itself looks the same whatever
// led to it, so complete reads these to tell a time-out from an oversized reply.
const char *const timedOutProperty = "ballotixTimedOut";
const char *const tooLargeProperty = "ballotixTooLarge";

// What a log may say of an address: its scheme and host. Paths hold course
// and user ids, queries signatures and tokens.
QString loggableHost(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                               QUrl::RemoveFragment);
}

// Qt's error texts quote the whole address.
QString withoutAddress(QString text, const QUrl &url)
{
    const QString safe = loggableHost(url);
    // Whole addresses go first, in each spelling Qt may quote; taking out the path first would
    // leave the query behind, since the full forms would no longer match.
    for (const QString &form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString(),
                                ClsRegistrationDownload::loggableUrl(url)})
        if (!form.isEmpty())
            text.replace(form, safe);
    // Catches texts that quote the path alone. A path of just "/" is skipped, as replacing it
    // would strip every slash from the message.
    for (const QString &path : {url.path(QUrl::FullyEncoded), url.path()})
        if (path.size() > 1)
            text.replace(path, QString());
    return text;
}

// The encoding an XML declaration at the start of bytes names; empty when
// there is none.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    int start = 0;
    while (start < bytes.size() && QByteArrayLiteral(" \t\r\n").contains(bytes.at(start)))
        ++start;
    if (!bytes.mid(start, 5).startsWith("<?xml"))
        return QByteArray();
    const int end = bytes.indexOf("?>", start);
    // Without a closing "?>" only the first 200 bytes are searched, so an "encoding" further down
    // in the document is not taken for the declaration's.
    const QByteArray declaration = bytes.mid(start, end < 0 ? 200 : end - start);
    const int at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    int i = declaration.indexOf('=', at);
    if (i < 0)
        return QByteArray();
    ++i;
    while (i < declaration.size() && (declaration.at(i) == ' ' || declaration.at(i) == '\t'))
        ++i;
    if (i >= declaration.size() || (declaration.at(i) != '"' && declaration.at(i) != '\''))
        return QByteArray();
    // The value ends at the same kind of quote that opened it: encoding='ISO-8859-1' gives
    // ISO-8859-1. An unclosed quote counts as no declaration.
    const int close = declaration.indexOf(declaration.at(i), i + 1);
    return close < 0 ? QByteArray() : declaration.mid(i + 1, close - i - 1).trimmed();
}

// A blank token leaves the Authorization header out altogether instead of sending an empty
// "Bearer".
void setBearer(QNetworkRequest &request, const QString &token)
{
    if (!token.trimmed().isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
}

void logRequest(const char *verb, const QNetworkRequest &request)
{
    BXDEBUG << verb << "request to" << loggableHost(request.url());
}

} // namespace

HttpCommunication::HttpCommunication(QObject *parent)
    : QObject(parent), manager(new QNetworkAccessManager(this))
{
}

// Until this is called, requests keep Qt's default TLS configuration; ownSslConfiguration records
// that send must apply the one given here.
void HttpCommunication::setSslConfiguration(const QSslConfiguration &configuration)
{
    sslConfiguration = configuration;
    ownSslConfiguration = true;
}

// Carries over the limits and the TLS set-up only. The receiver and the results of earlier
// requests stay with the other object.
void HttpCommunication::copySettingsFrom(const HttpCommunication &other)
{
    waitLimitMs = other.waitLimitMs;
    replySizeLimitBytes = other.replySizeLimitBytes;
    sslConfiguration = other.sslConfiguration;
    ownSslConfiguration = other.ownSslConfiguration;
}

// Picks the codec in order: a byte order mark, the XML declaration, the header's charset, then
// UTF-8. A name Qt has no codec for yields null, so the next source gets its turn.
QString HttpCommunication::decodedBody(const QByteArray &bytes, const QString &contentType)
{
    // An XML reply names its own encoding; a header's charset stands in
    // only where the declaration names none.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    if (!codec) {
        const QByteArray declared = declaredEncoding(bytes);
        if (!declared.isEmpty())
            codec = QTextCodec::codecForName(declared);
    }
    if (!codec) {
        const int at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            // For "text/html; charset=ISO-8859-1; x" the match is at 11, the text from 19 on is
            // cut at the next semicolon, and ISO-8859-1 remains. Quotes around the name are
            // dropped.
            QString name = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
            name.remove(QLatin1Char('"'));
            codec = QTextCodec::codecForName(name.toLatin1());
        }
    }
    return codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

// The text is already decoded and is written out again as UTF-8, so a declaration still naming
// ISO-8859-1 would make the parser misread every non-ASCII letter. The name is therefore replaced
// by UTF-8; text without a declared encoding passes unchanged.
QByteArray HttpCommunication::xmlForParser(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const QByteArray declared = declaredEncoding(bytes);
    if (!declared.isEmpty()) {
        const int at = bytes.indexOf(declared, bytes.indexOf("encoding"));
        bytes.replace(at, declared.size(), "UTF-8");
    }
    return bytes;
}

// Keeps what stands before the first slash once the scheme is gone, so a port stays in:
// "host:8443/a" gives "host:8443".
QString HttpCommunication::hostFromUrl(QString url)
{
    url.remove(QStringLiteral("https://"));
    url.remove(QStringLiteral("http://"));
    return url.split(QLatin1Char('/')).value(0);
}

// Pairs come in key order, as QMap sorts them, with both sides percent-encoded so that a value
// cannot split a pair: a = "1 2", b = "x&y" becomes "a=1%202&b=x%26y". An empty map gives an empty
// body.
QByteArray HttpCommunication::formBody(const QMap<QString, QString> &params)
{
    QByteArrayList pairs;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        pairs << QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    return pairs.join('&');
}

// Always waits, and returns "OK" or the failure text, not the page; the page is left in replyBody.
// A headerName asks send to keep that reply header in headerValues.
QString HttpCommunication::get(QString url, QString contentType, QString headerName, QString token)
{
    QNetworkRequest request{QUrl(url)};
    if (!contentType.trimmed().isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType.trimmed());
    setBearer(request, token);
    return send(Verb::Get, request, QByteArray(), nullptr, true, headerName);
}

QString HttpCommunication::get(QString url, QString contentType, QMap<QString, QString> query,
                               QString headerName, QString token)
{
    QUrl address(url);
    QUrlQuery items;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        items.addQueryItem(it.key(), it.value());
    // Replaces any query the address already carried, so a signed address must not be passed
    // through this overload.
    address.setQuery(items);
    return get(address.toString(), contentType, headerName, token);
}

// The receiver decides the mode: with none the call waits and returns the outcome, with one it
// returns at once and the receiver's slots get the result. A rawBody that is not blank takes the
// place of params.
QString HttpCommunication::post(QString url, QMap<QString, QString> params, QString contentType,
                                LMSIntegrator *receiver, QString rawBody, QString token)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      contentType.trimmed().isEmpty() ? formContentType : contentType);
    setBearer(request, token);
    const QByteArray body = rawBody.trimmed().isEmpty() ? formBody(params) : rawBody.toUtf8();
    // Counts the encoded bytes, not the characters: "é" is one character but two bytes in UTF-8.
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    return send(Verb::Post, request, body, receiver, receiver == nullptr);
}

// Looks up registrations for a list of student ids. The token travels inside the JSON body, not in
// an Authorization header, and the criteria not used are sent as null.
QString HttpCommunication::post(QString lmsUrl, QStringList ids, QString clientVersion,
                                LMSIntegrator *receiver)
{
    QString host = clsGlobalSettingsXml::getRegistrationHost().trimmed();
    if (host.isEmpty())
        host = clsGlobalSettingsXml::defaultRegistrationHost();
    const QString scheme = clsGlobalSettingsXml::getRegistrationSecure() ? QStringLiteral("https://")
                                                                         : QStringLiteral("http://");
    QString token =
        clsGlobalSettingsXml::getNodeValue(QStringLiteral("NIMB"), QStringLiteral("registrationToken"))
            .trimmed();
    // Both an empty setting and "-1" count as no token configured and select the built-in one.
    if (token.isEmpty() || token == QLatin1String("-1"))
        token = builtInRegistrationToken;

    QJsonArray idList;
    for (const QString &id : ids)
        idList.append(id.trimmed());
    QJsonObject search;
    search.insert(QStringLiteral("authentication"), token);
    search.insert(QStringLiteral("lastName"), QJsonValue::Null);
    search.insert(QStringLiteral("studentId"), QJsonValue::Null);
    search.insert(QStringLiteral("studentIdList"), idList);
    search.insert(QStringLiteral("email"), QJsonValue::Null);
    search.insert(QStringLiteral("addURL"), lmsUrl.trimmed());

    QNetworkRequest request{QUrl(scheme + host + registrationPath)};
    request.setRawHeader("User-Agent", "ballotix " + clientVersion.trimmed().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, registrationContentType);
    return send(Verb::Post, request, QJsonDocument(search).toJson(QJsonDocument::Compact), receiver,
                receiver == nullptr);
}

// Never waits, even without a receiver, so the returned text is not the outcome; that comes later
// through the signals and returnData.
QString HttpCommunication::put(QString url, QString token, QMap<QString, QString> params, QString contentType,
                               LMSIntegrator *receiver, QString rawBody)
{
    QNetworkRequest request{QUrl(url)};
    if (!token.trimmed().isEmpty()) {
        setBearer(request, token);
        request.setRawHeader("Host", hostFromUrl(url).toUtf8());
    }
    request.setRawHeader(
        "Content-Type", (contentType.trimmed().isEmpty() ? formContentType : contentType.trimmed()).toUtf8());
    const QByteArray body = rawBody.trimmed().isEmpty() ? formBody(params) : rawBody.toUtf8();
    return send(Verb::Put, request, body, receiver, false);
}

// Skips a receiver that is already connected, since a second connection would run its slots twice
// for one reply. Passing null keeps the earlier receiver, which then also hears failures of
// waiting calls.
void HttpCommunication::connectReceiver(LMSIntegrator *newReceiver)
{
    if (!newReceiver || newReceiver == receiver)
        return;
    receiver = newReceiver;
    connect(this, &HttpCommunication::onRequestFinished, receiver, &LMSIntegrator::requestFinished);
    connect(this, &HttpCommunication::onRequestFinishedWithErr, receiver,
            &LMSIntegrator::requestFinishedWithErr);
}

QString HttpCommunication::send(Verb verb, QNetworkRequest request, const QByteArray &body,
                                LMSIntegrator *newReceiver, bool wait, const QString &headerName)
{
    // Only a get resets these, so header values read by a get survive the posts and puts that
    // follow it.
    if (verb == Verb::Get)
        headerValues.clear();
    replyBody.clear();
    replyStatus = 0;
    retryAfter.clear();
    errorBody.clear();
    // An asynchronous call hands back "504" before any reply exists; complete or fail overwrites
    // the member later.
    returnData = wait ? QString() : QStringLiteral("504");
    connectReceiver(newReceiver);

    // A followed redirect would go to an address that has not passed the isAllowedUrl check below.
    // With this policy a 3xx comes back as the reply, and complete reports it as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (ownSslConfiguration)
        request.setSslConfiguration(sslConfiguration);
    const char *name = verb == Verb::Get ? "get" : verb == Verb::Post ? "post" : "put";
    logRequest(name, request);

    // Credentials travel in every request: plain http only to this machine.
    if (!ClsRegistrationDownload::isAllowedUrl(request.url())) {
        const QString detail = QStringLiteral("Refused %1 (HTTPS only, HTTP to this machine only)")
                                   .arg(loggableHost(request.url()));
        if (wait) {
            fail(QNetworkReply::ProtocolUnknownError, detail, false);
        } else {
            // Asynchronous outcomes arrive after the call, as a reply's would.
            QTimer::singleShot(0, this,
                               [this, detail] { fail(QNetworkReply::ProtocolUnknownError, detail, true); });
        }
        return returnData;
    }

    QNetworkReply *reply = verb == Verb::Get    ? manager->get(request)
                           : verb == Verb::Post ? manager->post(request, body)
                                                : manager->put(request, body);
    // Limits the whole request, not just a silent spell. As the reply's child the timer goes when
    // the reply does, and the abort raises finished, so a time-out still passes through complete.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    });
    limit->start(waitLimitMs);
    // A reply too large to keep is refused before, or while, it is read.
    guardReplySize(reply, replySizeLimitBytes);

    if (!wait) {
        connect(reply, &QNetworkReply::finished, this, [this, reply, verb] {
            complete(reply, verb, true);
            reply->deleteLater();
        });
        return returnData;
    }

    // Its own loop: no other reply ends this wait.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would then never end.
    if (!reply->isFinished())
        loop.exec();
    complete(reply, verb, false);
    // Split at commas with spaces kept; a header the reply lacks leaves one empty entry, not an
    // empty list.
    if (!headerName.trimmed().isEmpty())
        headerValues =
            QString::fromUtf8(reply->rawHeader(headerName.trimmed().toUtf8())).split(QLatin1Char(','));
    reply->deleteLater();
    return returnData;
}

// Checks the announced length as soon as the headers arrive, then the bytes received, as a reply
// may announce none. With a limit of 1000, 1000 bytes pass and 1001 are refused; the mark ensures
// that the abort is queued only once.
void guardReplySize(QNetworkReply *reply, qint64 limit)
{
    auto refuseOver = [reply, limit](qint64 bytes) {
        if (bytes <= limit || reply->property(tooLargeProperty).toBool())
            return;
        reply->setProperty(tooLargeProperty, true);
        // Not from inside the reply's own signal: the failure's handlers may
        // open a message box.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseOver] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseOver(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [refuseOver](qint64 received, qint64) { refuseOver(received); });
}

// Also looks at the bytes waiting, and the mark still counts if the reply finished before the
// queued abort ran.
bool replyTooLarge(const QNetworkReply *reply, qint64 limit)
{
    return reply->property(tooLargeProperty).toBool() || reply->bytesAvailable() > limit;
}

void HttpCommunication::complete(QNetworkReply *reply, Verb verb, bool async)
{
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const bool timedOut = reply->property(timedOutProperty).toBool();
    const bool tooLarge = replyTooLarge(reply, replySizeLimitBytes);
    // A get or a time-out leaves httpStatus at the value of the last post or put that ended
    // otherwise, while replyStatus follows every request.
    if (verb != Verb::Get && !timedOut)
        httpStatus = status;
    replyStatus = timedOut ? 0 : status;
    retryAfter = QString::fromLatin1(reply->rawHeader("Retry-After")).trimmed();
    const char *name = verb == Verb::Get ? "get" : verb == Verb::Post ? "post" : "put";
    BXDEBUG << name << "reply from" << loggableHost(reply->url()) << "status" << status;

    if (!timedOut && !tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        replyBody =
            decodedBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
        // The status decides: a server may send any phrase with a 2xx.
        returnData = QStringLiteral("OK");
        if (async)
            emit onRequestFinished(replyBody);
        return;
    }

    QNetworkReply::NetworkError code = reply->error();
    QString detail;
    // The time-out is tested first, so a reply that is both late and too large is reported as
    // late. Both cases replace the code that the abort left on the reply.
    if (timedOut) {
        code = QNetworkReply::TimeoutError;
        detail = QStringLiteral("No reply within %1 ms").arg(waitLimitMs);
    } else if (tooLarge) {
        code = QNetworkReply::UnknownContentError;
        detail =
            QStringLiteral("The reply is larger than %1 bytes; it was not read").arg(replySizeLimitBytes);
    } else if (status > 0) {
        // Reads at most errorBodyLimit bytes of the server's explanation, which stays apart from
        // replyBody so that it is not taken for a result.
        errorBody = decodedBody(reply->read(errorBodyLimit),
                                reply->header(QNetworkRequest::ContentTypeHeader).toString());
        if (code == QNetworkReply::NoError)
            code = QNetworkReply::UnknownContentError; // a 1xx or 3xx that is not followed
        // A 404 with the phrase "Not Found" gives that phrase; one without, as in HTTP/2, gives
        // "HTTP 404".
        detail = reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason;
    } else {
        detail = withoutAddress(reply->errorString(), reply->url());
        if (detail.trimmed().isEmpty())
            detail = QStringLiteral("Network error %1").arg(int(code));
    }
    BXDEBUG << "request failed" << code << detail;
    fail(code, detail, async);
}

// Sets returnData before it signals, so that slots can read the reason. The signal is sent for
// waiting calls too, which means a connected receiver's error slot runs before such a call
// returns.
void HttpCommunication::fail(QNetworkReply::NetworkError code, const QString &detail, bool async)
{
    replyBody.clear();
    // An asynchronous caller reads it in its error slot.
    returnData = detail;
    // The last three values go in through one arg call, so a "%3" inside a server's phrase is not
    // mistaken for a placeholder.
    writeErrorLog(QtWarningMsg,
                  QStringLiteral("HttpCommunication::RequestFinished: errorCode=%1, errorStr=%2 at %3 %4")
                      .arg(int(code))
                      .arg(detail, QDate::currentDate().toString(),
                           QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
    emit onRequestFinishedWithErr(code, networkErrorMessage);
}
