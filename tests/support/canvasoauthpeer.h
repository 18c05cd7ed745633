// The Canvas peer with its OAuth2 side, over plain HTTP on 127.0.0.1 so that
// a real web view (which trusts no test CA) can show its pages: the
// authorisation page is a log-in form whose answer sends the browser to the
// landing address with a code (or an error), and the token endpoint checks
// each field of the code exchange.
#pragma once

#include "support/canvaspeer.h"

#include <QByteArray>
#include <QString>

class CanvasOAuthPeer : public CanvasPeer
{
    Q_OBJECT
public:
    explicit CanvasOAuthPeer(QObject *parent = nullptr);

    bool startPlain();

    QString clientId = QStringLiteral("170000000000042");
    QString clientSecret = QStringLiteral("s3cr3t+/=&Key");
    QString code = QStringLiteral("code+/=&1");
    // Where the log-in form sends the browser: this peer's origin unless set
    // ("http://127.0.0.1:4321").
    QString landingOrigin;
    // The landing address's query instead of the code: "error=access_denied".
    QString landingQuery;
    // The token reply's body; {"access_token": accessToken} unless set.
    QByteArray tokenReply;

    int tokenRequests = 0;
    // Why the last token request was refused; empty when it was accepted.
    QString tokenRefusal;

private:
    LoopbackAnswer handleOAuth(const LoopbackRequest &request);
};
