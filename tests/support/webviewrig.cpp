/*
 * Drives a web view from the test's own thread: it turns the engine's asynchronous answers into
 * plain return values and checks what the view has painted. Scripts go through evaluate(), on
 * which waitUntil(), centreOf() and waitUntilDrawn() build; pixel checks go through grab(). The
 * waits run the event loop, so other slots and timers can fire inside these calls.
 * prepareProcess() comes first and also stores the folder that saveScreenshot() falls back on.
 */
#include "webviewrig.h"

#include "charts/chartpageview.h"
#include "charts/chartwebkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace WebViewRig {

namespace {
// The working folder at start: tests move into temporary folders later.
QString startFolder;
} // namespace

void prepareProcess()
{
    startFolder = QDir::currentPath();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The sandbox is left to the program, which decides it before the
    // engine starts (as root: without).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

QWebEnginePage *pageOf(QWidget *view)
{
    auto *webView = qobject_cast<QWebEngineView *>(view);
    return webView ? webView->page() : nullptr;
}

QWebEngineProfile *chartProfile()
{
    IChartViewFactory *factory = chartViewFactory();
    return factory ? qobject_cast<QWebEngineProfile *>(factory->profile()) : nullptr;
}

QVariant evaluate(QWebEnginePage *page, const QString &script, bool *ok)
{
    struct Result
    {
        bool done = false;
        QVariant value;
    };
    // The callback shares ownership of the result, since it may still run after the wait has timed
    // out and this function has returned.
    auto result = std::make_shared<Result>();
    page->runJavaScript(script, QWebEngineScript::MainWorld, [result](const QVariant &value) {
        result->value = value;
        result->done = true;
    });
    const bool done = waitFor([&] { return result->done; }, 20000);
    if (ok)
        *ok = done;
    // After a timeout this is an invalid QVariant, which the callers here see as false or as an
    // empty list.
    return result->value;
}

bool waitUntil(QWebEnginePage *page, const QString &condition, int timeoutMs)
{
    // An exception counts as false, so a condition on an element that does not exist yet keeps the
    // wait going.
    const QString script =
        QStringLiteral("(function () { try { return !!(%1); } catch (e) { return false; } })()")
            .arg(condition);
    return waitFor([&] { return evaluate(page, script).toBool(); }, timeoutMs);
}

QPointF centreOf(QWebEnginePage *page, const QString &elementScript)
{
    const QVariantList box =
        evaluate(page, QStringLiteral("(function () { var r = (%1).getBoundingClientRect();"
                                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                           .arg(elementScript))
            .toList();
    // No element, or no answer in time. The point lies outside every image, so waitForPixel()
    // cannot match it.
    if (box.size() != 2)
        return QPointF(-1, -1);
    return QPointF(box.at(0).toDouble(), box.at(1).toDouble());
}

QImage grab(QWidget *view)
{
    return view->grab().toImage();
}

bool nearColour(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

bool waitForPixel(QWidget *view, const QPointF &point, const QColor &colour, int timeoutMs)
{
    return waitFor(
        [&] {
            const QImage image = grab(view);
            const qreal ratio = image.devicePixelRatio();
            // Image pixels are device pixels: at a ratio of 2, point (10, 20) is read at (20, 40).
            const QPoint at((point * ratio).toPoint());
            return image.valid(at) && nearColour(image.pixelColor(at), colour);
        },
        timeoutMs);
}

bool waitUntilDrawn(QWidget *view, QWebEnginePage *page, const QString &selector, int timeoutMs)
{
    // Each probe is x, y, red, green, blue. A box at left 10, top 20, 40 wide and 30 high is
    // probed at (30, 23) and (30, 47). A fill without numbers, such as none, counts as black; one
    // with alpha, such as rgba(1, 2, 3, 0.5), yields seven values and fails the size check below.
    const QString script =
        QStringLiteral("(function () { var out = [];"
                       " Array.prototype.forEach.call(document.querySelectorAll(%1), function (n) {"
                       " var r = n.getBoundingClientRect(); if (r.width < 8 || r.height < 8) return;"
                       " var c = (getComputedStyle(n).fill.match(/\\d+/g) || [0, 0, 0]).map(Number);"
                       " out.push([r.left + r.width / 2, r.top + 3].concat(c));"
                       " out.push([r.left + r.width / 2, r.bottom - 3].concat(c)); });"
                       " return out; })()")
            .arg(ChartWebKit::jsString(selector));
    bool ok = false;
    const QVariantList probes = evaluate(page, script, &ok).toList();
    if (!ok)
        return false;
    for (const QVariant &probe : probes) {
        const QVariantList p = probe.toList();
        if (p.size() != 5)
            return false;
        const QPointF at(p.at(0).toDouble(), p.at(1).toDouble());
        // The time limit holds for each probe, not for the whole list.
        if (!waitForPixel(view, at, QColor(p.at(2).toInt(), p.at(3).toInt(), p.at(4).toInt()), timeoutMs))
            return false;
    }
    return true;
}

QString saveScreenshot(QWidget *view, const QString &name)
{
    QString folder = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = (startFolder.isEmpty() ? QDir::currentPath() : startFolder) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    grab(view).save(path);
    return path;
}

ScriptRecorder::ScriptRecorder(ChartWebKit *chart)
{
    // The hook keeps this recorder's address, so the recorder has to outlive the chart's use of
    // it.
    chart->setScriptHook([this](const QString &script) { scripts.append(script); });
}

} // namespace WebViewRig
