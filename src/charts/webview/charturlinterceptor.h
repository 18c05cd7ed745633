#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Chart pages load only built-in resources: every request for another scheme
// (files, the network) is blocked.
class ChartUrlInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    static bool isAllowed(const QUrl &url);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
