#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>

class QWidget;

// The web view of the Canvas log-in. The web engine is large to load, so the
// view lives in a module of its own that the program loads on the first
// Canvas log-in. The widget is a QWebEngineView: its urlChanged(QUrl),
// loadFinished(bool), loadProgress(int), loadStarted(), selectionChanged()
// and titleChanged(QString) signals are connected by name. Its page accepts
// no certificate error. Every virtual is defined in the header: the module
// shares no symbol of the program.
class ICanvasLoginView
{
public:
    virtual ~ICanvasLoginView() = default;

    // A view in parent, on the log-in profile (cookies in memory only).
    virtual QWidget *createView(QWidget *parent) = 0;
    virtual void load(QWidget *view, const QUrl &url) = 0;
    virtual void setHtml(QWidget *view, const QString &html) = 0;
};

#define ICanvasLoginView_iid "org.orvelle.ballotix.CanvasLoginView/1"
Q_DECLARE_INTERFACE(ICanvasLoginView, ICanvasLoginView_iid)

// The module, loaded on the first call from the library paths or else from
// the build tree, after the web engine's sandbox is decided. Null, with a
// Critical log entry, when it cannot be loaded. GUI thread only.
ICanvasLoginView *canvasLoginView();
