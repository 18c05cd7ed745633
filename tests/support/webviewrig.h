#pragma once

// A real web view under test: process set-up for the web engine, scripts
// evaluated in a page with their results, waits on page conditions, and
// pixels and screenshots of the rendered view.

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class ChartWebKit;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace WebViewRig {

// Waits until condition() holds, handling events as they come. The web
// engine serves a page through many hops on the GUI thread; QTest::qWaitFor
// sleeps 10 ms between its rounds of event handling, so each hop waited for
// the next round. This sleeps only until the next event (or a 50 ms tick,
// for conditions no event announces).
template <typename Condition> bool waitFor(Condition condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(50);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Before the application object: shared GL contexts, no GPU, software
// rendering. The engine's sandbox is the program's own decision.
void prepareProcess();

// The page of a chart's web view (ChartWebKit::webView()).
QWebEnginePage *pageOf(QWidget *view);

// The one profile of the chart pages, the chart view module's.
QWebEngineProfile *chartProfile();

// Runs script in the page's main world and returns its value; ok is false
// when no result came back in time.
QVariant evaluate(QWebEnginePage *page, const QString &script, bool *ok = nullptr);

// Waits until condition (a script) evaluates to true.
bool waitUntil(QWebEnginePage *page, const QString &condition, int timeoutMs = 20000);

// Centre of the first element the selector script returns, in widget
// coordinates of the view (a script giving an element, e.g.
// "document.querySelector('rect.bin')").
QPointF centreOf(QWebEnginePage *page, const QString &elementScript);

// The view's rendering as it is now.
QImage grab(QWidget *view);
bool nearColour(const QColor &a, const QColor &b, int tolerance = 12);
// Waits until the pixel at point of the view's rendering has colour.
bool waitForPixel(QWidget *view, const QPointF &point, const QColor &colour, int timeoutMs = 20000);

// Waits until the view's picture shows the elements that selector (a CSS
// selector) finds where the page has them now: just inside the top and the
// bottom edge of each one at least 8 pixels wide and high, the picture has
// its fill colour (true at once when there is none). The page may have settled while the picture still shows
// an earlier frame.
bool waitUntilDrawn(QWidget *view, QWebEnginePage *page, const QString &selector, int timeoutMs = 20000);

// Saves the view's rendering as name.png in $BALLOTIX_SCREENSHOT_DIR, else
// in "screenshots" under the working folder the test started in.
QString saveScreenshot(QWidget *view, const QString &name);

// Records every script a chart sends to its page.
class ScriptRecorder
{
public:
    explicit ScriptRecorder(ChartWebKit *chart);
    QStringList scripts;
    void clear() { scripts.clear(); }
};

} // namespace WebViewRig

// QTRY_VERIFY and QTRY_COMPARE on WebViewRig::waitFor: the same checks,
// without Qt Test's sleeps between rounds of event handling.
#define WEBVIEW_TRY_VERIFY(expr, timeoutMs)                                                                  \
    QVERIFY(WebViewRig::waitFor([&] { return bool(expr); }, timeoutMs))
#define WEBVIEW_TRY_COMPARE(actual, expected, timeoutMs)                                                     \
    do {                                                                                                     \
        WebViewRig::waitFor([&] { return (actual) == (expected); }, timeoutMs);                              \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)

// main() of a web-view test: the rig's process set-up, then the Qt Test run.
#define WEBVIEW_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        WebViewRig::prepareProcess();                                                                        \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
