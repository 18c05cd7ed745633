// Stands in for the user's browser in the D2L log-in tests: it takes the
// https addresses the program opens (QDesktopServices), follows the token
// page to the call-back and keeps what the call-back answered.
#pragma once

#include <QByteArray>
#include <QDesktopServices>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

class TestBrowser : public QObject
{
    Q_OBJECT
public:
    explicit TestBrowser(const QSslConfiguration &tls) : tls(tls)
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }
    ~TestBrowser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;
    bool follow = true;
    // Asks the call-back port for an icon first, as browsers do.
    bool askIconFirst = false;
    int callbackStatus = 0;
    QByteArray callbackBody;
    QByteArray callbackType;
    QNetworkReply::NetworkError callbackError = QNetworkReply::NoError;

public slots:
    void openUrl(const QUrl &url)
    {
        opened << url;
        if (!follow)
            return;
        QNetworkRequest request(url);
        request.setSslConfiguration(tls);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *page = manager.get(request);
        connect(page, &QNetworkReply::finished, this, [this, page] {
            page->deleteLater();
            const QUrl callback(QString::fromUtf8(page->rawHeader("Location")));
            if (askIconFirst) {
                QUrl icon = callback;
                icon.setPath(QStringLiteral("/favicon.ico"));
                icon.setQuery(QString());
                manager.get(QNetworkRequest(icon));
            }
            QNetworkReply *answer = manager.get(QNetworkRequest(callback));
            connect(answer, &QNetworkReply::finished, this, [this, answer] {
                answer->deleteLater();
                callbackError = answer->error();
                callbackStatus = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                callbackType = answer->rawHeader("Content-Type");
                callbackBody = answer->readAll();
            });
        });
    }

private:
    QSslConfiguration tls;
    QNetworkAccessManager manager;
};
