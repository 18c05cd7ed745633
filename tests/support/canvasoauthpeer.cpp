/*
 * Plays the server side of an OAuth2 code exchange and hands what it doesn't answer to
 * CanvasPeer::handle. The authorisation path serves a form, the form posts to the log-in path, and
 * the redirect goes to the authorisation path again, now with the landing query. The token path
 * then compares the posted form with the public members. Requests answered here don't enter the
 * base's requests list; tokenRequests and tokenRefusal are their only trace.
 */
#include "support/canvasoauthpeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

CanvasOAuthPeer::CanvasOAuthPeer(QObject *parent) : CanvasPeer(parent)
{
    // The base constructor has already installed handle, so this must come after it for
    // handleOAuth to see requests first.
    server.setHandler([this](const LoopbackRequest &request) { return handleOAuth(request); });
}

bool CanvasOAuthPeer::startPlain()
{
    return server.start();
}

LoopbackAnswer CanvasOAuthPeer::handleOAuth(const LoopbackRequest &request)
{
    const QUrl target(QString::fromLatin1(request.target));
    const QUrlQuery query(target);
    const QString path = target.path();
    // response_type tells the client's opening request from the landing, which uses the same path
    // without it and is answered further down.
    if (path == QLatin1String("/login/oauth2/auth") && query.hasQueryItem(QStringLiteral("response_type"))) {
        const bool ok = query.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded) == clientId &&
                        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) ==
                            QLatin1String("urn:ietf:wg:oauth:2.0:oob");
        return LoopbackAnswer::ok(
            ok ? QByteArray("<html><body><h1>Canvas log-in</h1><form method=\"post\" "
                            "action=\"/login/oauth2/login\"><input name=\"user\" "
                            "value=\"teacher\"><button>Log in</button></form></body></html>")
               : QByteArray("<html><body>unknown client</body></html>"),
            "text/html; charset=utf-8");
    }
    if (path == QLatin1String("/login/oauth2/login") && request.method == "POST") {
        // The code is percent-encoded because it holds query delimiters: "code+/=&1" travels as
        // "code%2B%2F%3D%261", while a bare "&" would end the value early. landingQuery goes out
        // as it stands, so it must already be encoded.
        const QString origin = landingOrigin.isEmpty() ? server.baseUrl().toString() : landingOrigin;
        const QString landing =
            landingQuery.isEmpty()
                ? QStringLiteral("code=") + QString::fromLatin1(QUrl::toPercentEncoding(code))
                : landingQuery;
        return LoopbackAnswer::redirect((origin + QStringLiteral("/login/oauth2/auth?") + landing).toUtf8());
    }
    if (path == QLatin1String("/login/oauth2/auth"))
        return LoopbackAnswer::ok("<html><body><h1>Authorised</h1></body></html>",
                                  "text/html; charset=utf-8");
    if (path == QLatin1String("/login/oauth2/token") && request.method == "POST") {
        ++tokenRequests;
        // QUrlQuery leaves "+" alone, but in a form body it means a space. Replacing it before
        // parsing keeps a real plus, sent as "%2B", intact.
        const QUrlQuery form(
            QString::fromLatin1(request.body).replace(QLatin1Char('+'), QStringLiteral("%20")));
        const auto value = [&form](const char *name) {
            return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
        };
        tokenRefusal.clear();
        // The first mismatch wins, so tokenRefusal names one field even when several differ.
        if (!request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
            tokenRefusal = QStringLiteral("content type");
        else if (value("client_id") != clientId)
            tokenRefusal = QStringLiteral("client_id");
        else if (value("client_secret") != clientSecret)
            tokenRefusal = QStringLiteral("client_secret");
        else if (value("redirect_uri") != QLatin1String("urn:ietf:wg:oauth:2.0:oob"))
            tokenRefusal = QStringLiteral("redirect_uri");
        else if (value("code") != code)
            tokenRefusal = QStringLiteral("code");
        if (!tokenRefusal.isEmpty()) {
            // The client gets the same body for every mismatch; only tokenRefusal tells them
            // apart.
            LoopbackAnswer refused = LoopbackAnswer::ok("{\"error\":\"invalid_grant\"}", "application/json");
            refused.status = 400;
            refused.reason = "Bad Request";
            return refused;
        }
        return LoopbackAnswer::ok(
            tokenReply.isEmpty()
                ? QJsonDocument(QJsonObject{{"access_token", accessToken}, {"token_type", "Bearer"}})
                      .toJson(QJsonDocument::Compact)
                : tokenReply,
            "application/json");
    }
    return handle(request);
}
