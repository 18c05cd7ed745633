#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

// The web view that shows one chart page. The web engine is large to load,
// so the view lives in a module of its own that the program loads on its
// first chart, not at start. Every virtual is defined in the header: the
// module shares no symbol of the program.
class IChartPageView
{
public:
    virtual ~IChartPageView() = default;

    // The view widget, a child of the parent it was made with.
    virtual QWidget *widget() = 0;
    virtual void loadPage(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    // Runs in the page's main world; the result is not awaited.
    virtual void runJavaScript(const QString &script) = 0;
    virtual void stop() = 0;
};

class IChartViewFactory
{
public:
    virtual ~IChartViewFactory() = default;

    // A view in parent whose page reaches callback as the web-channel object
    // "callback" and reports each finished load to loaded.
    virtual IChartPageView *createView(QWidget *parent, QObject *callback,
                                       std::function<void(bool)> loaded) = 0;
    // The one profile of all chart pages (a QWebEngineProfile): local pages
    // may read neither files nor remote URLs, and requests for anything but
    // built-in resources are blocked. Owned by the application object.
    virtual QObject *profile() = 0;
};

#define IChartViewFactory_iid "org.orvelle.ballotix.ChartViewFactory/1"
Q_DECLARE_INTERFACE(IChartViewFactory, IChartViewFactory_iid)

// The module's factory, loaded on the first call from the library paths
// (the application folder and its "plugins" folder) or else from the build
// tree. Null, with a Critical log entry, when the module cannot be loaded.
// Run as root, the web engine is told before it starts to do without its
// sandbox, which it refuses to start as root with (ending the whole
// program); every other user keeps the sandbox. GUI thread only.
IChartViewFactory *chartViewFactory();
