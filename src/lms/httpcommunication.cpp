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

const QString HttpCommunication::networkErrorMessage =
    QStringLiteral("Your Ballotix grades could not be uploaded to your LMS. Check to make sure you have an "
                   "internet connection "
                   "and your LMS credentials have been entered correctly. Click the Sync Roster button and "
                   "try again. If you "
                   "continue to have problems, please contact your administrator or Ballotix support.");
const QString HttpCommunication::formContentType = QStringLiteral("application/x-www-form-urlencoded");
const QString HttpCommunication::registrationContentType = QStringLiteral("application/json; charset=utf-8");
const QString HttpCommunication::registrationPath = QStringLiteral("/v1/registration/info/clicker/search");
const QString HttpCommunication::builtInRegistrationToken = clsGlobalSettingsXml::defaultRegistrationToken();

namespace {

const char *const timedOutProperty = "ballotixTimedOut";

// Qt's error texts quote the whole address; the query may hold a token.
QString withoutSecrets(QString text, const QUrl &url)
{
    const QString safe = ClsRegistrationDownload::loggableUrl(url);
    for (const QString &form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        if (!form.isEmpty())
            text.replace(form, safe);
    return text;
}

QString decodedBody(QNetworkReply *reply)
{
    const QByteArray bytes = reply->readAll();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    QTextCodec *codec = nullptr;
    const int at = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString name = type.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        codec = QTextCodec::codecForName(name.toLatin1());
    }
    return codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

void logRequest(const char *verb, const QNetworkRequest &request)
{
    BXDEBUG << verb << "- request.url()=" << ClsRegistrationDownload::loggableUrl(request.url());
    BXDEBUG << verb << "- request.rawHeaderList()=" << request.rawHeaderList();
}

} // namespace

HttpCommunication::HttpCommunication(QObject *parent)
    : QObject(parent), manager(new QNetworkAccessManager(this))
{
}

void HttpCommunication::setSslConfiguration(const QSslConfiguration &configuration)
{
    sslConfiguration = configuration;
    ownSslConfiguration = true;
}

void HttpCommunication::copySettingsFrom(const HttpCommunication &other)
{
    waitLimitMs = other.waitLimitMs;
    sslConfiguration = other.sslConfiguration;
    ownSslConfiguration = other.ownSslConfiguration;
}

QString HttpCommunication::hostFromUrl(QString url)
{
    url.remove(QStringLiteral("https://"));
    url.remove(QStringLiteral("http://"));
    return url.split(QLatin1Char('/')).value(0);
}

QByteArray HttpCommunication::formBody(const QMap<QString, QString> &params)
{
    QByteArrayList pairs;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        pairs << QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    return pairs.join('&');
}

QString HttpCommunication::get(QString url, QString contentType, QString headerName)
{
    QNetworkRequest request{QUrl(url)};
    if (!contentType.trimmed().isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType.trimmed());
    return send(Verb::Get, request, QByteArray(), nullptr, true, headerName);
}

QString HttpCommunication::get(QString url, QString contentType, QMap<QString, QString> query,
                               QString headerName)
{
    QUrl address(url);
    QUrlQuery items;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        items.addQueryItem(it.key(), it.value());
    address.setQuery(items);
    return get(address.toString(), contentType, headerName);
}

QString HttpCommunication::post(QString url, QMap<QString, QString> params, QString contentType,
                                LMSIntegrator *receiver, QString rawBody)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      contentType.trimmed().isEmpty() ? formContentType : contentType);
    const QByteArray body = rawBody.trimmed().isEmpty() ? formBody(params) : rawBody.toUtf8();
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    return send(Verb::Post, request, body, receiver, receiver == nullptr);
}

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

QString HttpCommunication::put(QString url, QString token, QMap<QString, QString> params, QString contentType,
                               LMSIntegrator *receiver, QString rawBody)
{
    QNetworkRequest request{QUrl(url)};
    if (!token.trimmed().isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("Host", hostFromUrl(url).toUtf8());
    }
    request.setRawHeader(
        "Content-Type", (contentType.trimmed().isEmpty() ? formContentType : contentType.trimmed()).toUtf8());
    const QByteArray body = rawBody.trimmed().isEmpty() ? formBody(params) : rawBody.toUtf8();
    return send(Verb::Put, request, body, receiver, false);
}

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
    if (verb == Verb::Get)
        headerValues.clear();
    replyBody.clear();
    returnData = wait ? QString() : QStringLiteral("504");
    connectReceiver(newReceiver);

    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (ownSslConfiguration)
        request.setSslConfiguration(sslConfiguration);
    const char *name = verb == Verb::Get ? "get" : verb == Verb::Post ? "post" : "put";
    logRequest(name, request);

    // Credentials travel in every request: plain http only to this machine.
    if (!ClsRegistrationDownload::isAllowedUrl(request.url())) {
        const QString detail = QStringLiteral("Refused %1 (HTTPS only, HTTP to this machine only)")
                                   .arg(ClsRegistrationDownload::loggableUrl(request.url()));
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
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    });
    limit->start(waitLimitMs);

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
    if (!reply->isFinished())
        loop.exec();
    complete(reply, verb, false);
    if (!headerName.trimmed().isEmpty())
        headerValues =
            QString::fromUtf8(reply->rawHeader(headerName.trimmed().toUtf8())).split(QLatin1Char(','));
    reply->deleteLater();
    return returnData;
}

void HttpCommunication::complete(QNetworkReply *reply, Verb verb, bool async)
{
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const bool timedOut = reply->property(timedOutProperty).toBool();
    if (verb != Verb::Get && !timedOut)
        httpStatus = status;

    if (!timedOut && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        replyBody = decodedBody(reply);
        returnData = reason.isEmpty() ? QStringLiteral("OK") : reason;
        if (async)
            emit onRequestFinished(replyBody);
        return;
    }

    QNetworkReply::NetworkError code = reply->error();
    QString detail;
    if (timedOut) {
        code = QNetworkReply::TimeoutError;
        detail = QStringLiteral("No reply within %1 ms").arg(waitLimitMs);
    } else if (status > 0) {
        if (code == QNetworkReply::NoError)
            code = QNetworkReply::UnknownContentError; // a 1xx or 3xx that is not followed
        detail = reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason;
    } else {
        detail = withoutSecrets(reply->errorString(), reply->url());
        if (detail.trimmed().isEmpty())
            detail = QStringLiteral("Network error %1").arg(int(code));
    }
    BXDEBUG << "request failed" << code << withoutSecrets(reply->errorString(), reply->url());
    fail(code, detail, async);
}

void HttpCommunication::fail(QNetworkReply::NetworkError code, const QString &detail, bool async)
{
    replyBody.clear();
    if (!async)
        returnData = detail;
    writeErrorLog(QtWarningMsg,
                  QStringLiteral("HttpCommunication::RequestFinished: errorCode=%1, errorStr=%2 at %3 %4")
                      .arg(int(code))
                      .arg(detail, QDate::currentDate().toString(),
                           QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
    emit onRequestFinishedWithErr(code, networkErrorMessage);
}
