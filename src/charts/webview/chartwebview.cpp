/*
 * Wraps a web engine view that shows a chart page and connects the page's script to a callback
 * object over a web channel. The views share one profile, made on first use, whose interceptor
 * filters their requests. The constructor sets up page, channel and callback before anything is
 * loaded, and the other methods act on that page.
 */
#include "charts/webview/chartwebview.h"

#include "charts/webview/charturlinterceptor.h"

#include <QCoreApplication>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(chartViewLog, "bx7Category")

QWebEngineProfile *ChartWebView::chartProfile()
{
    // The application object owns the profile, so it must exist before the first call.
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings *settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // The resource scheme may read local files whatever the two settings
        // say: only built-in resources are let through.
        profile->setUrlRequestInterceptor(new ChartUrlInterceptor(profile));
    }
    return profile;
}

ChartWebView::ChartWebView(QWidget *parent, QObject *callback, std::function<void(bool)> loaded)
    : view(new QWebEngineView(parent)), channel(new QWebChannel)
{
    view->setPage(new QWebEnginePage(chartProfile(), view));
    view->page()->setWebChannel(channel);
    // Page scripts find the object under this name, so the two must stay the same.
    channel->registerObject(QStringLiteral("callback"), callback);
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, view, std::move(loaded));
}

ChartWebView::~ChartWebView()
{
    // The page goes before the channel it uses.
    delete view;
    delete channel;
}

QWidget *ChartWebView::widget()
{
    return view;
}

void ChartWebView::loadPage(const QUrl &url)
{
    view->page()->load(url);
}

void ChartWebView::setHtml(const QString &html, const QUrl &baseUrl)
{
    view->page()->setHtml(html, baseUrl);
}

void ChartWebView::runJavaScript(const QString &script)
{
    // The main world is where the page's own scripts run, so their functions can be called.
    view->page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

void ChartWebView::stop()
{
    view->stop();
}
