/*
 * Hands out chart page views and their shared web profile through the factory interface, so
 * callers need not know ChartWebView.
 */
#include "charts/webview/chartviewplugin.h"

#include "charts/webview/chartwebview.h"

#include <QWebEngineProfile>

IChartPageView *ChartViewPlugin::createView(QWidget *parent, QObject *callback,
                                            std::function<void(bool)> loaded)
{
    return new ChartWebView(parent, callback, std::move(loaded));
}

QObject *ChartViewPlugin::profile()
{
    return ChartWebView::chartProfile();
}
