#pragma once

#include "charts/chartpageview.h"

#include <QLoggingCategory>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

// The module logs under the program's category name, so its messages take
// the same handler and filter rules.
Q_DECLARE_LOGGING_CATEGORY(chartViewLog)

// A chart page's web view with its page on the chart profile and its web
// channel.
class ChartWebView : public IChartPageView
{
public:
    ChartWebView(QWidget *parent, QObject *callback, std::function<void(bool)> loaded);
    ~ChartWebView() override;
    Q_DISABLE_COPY(ChartWebView)

    QWidget *widget() override;
    void loadPage(const QUrl &url) override;
    void setHtml(const QString &html, const QUrl &baseUrl) override;
    void runJavaScript(const QString &script) override;
    void stop() override;

    // Created on first use, owned by the application object.
    static QWebEngineProfile *chartProfile();

private:
    QWebEngineView *view;
    QWebChannel *channel;
};
