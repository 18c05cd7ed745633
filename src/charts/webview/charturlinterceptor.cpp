/*
 * Decides by the URL's scheme alone which requests of a chart page may go through, and blocks the
 * others.
 */
#include "charts/webview/charturlinterceptor.h"

#include "charts/webview/chartwebview.h"

#include <QUrl>

bool ChartUrlInterceptor::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme();
    // data: and about: carry the page shown from memory.
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
           scheme == QLatin1String("about");
}

void ChartUrlInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (isAllowed(info.requestUrl()))
        return;
    // Only the scheme is logged, so no path or page content reaches the log.
    qCWarning(chartViewLog) << "chart page request blocked:" << info.requestUrl().scheme();
    info.block(true);
}
