/*
 * Wraps a QQuickWidget as a roll-call board and forwards its status and scene errors to the
 * callbacks given at construction; once the widget is gone, the getters return empty values.
 */
#include "remotes/rollcallview/rollcallboardview.h"

#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>

RollCallBoardView::RollCallBoardView(QWidget *parent, const QString &callbackName, QObject *callback,
                                     std::function<void(IRollCallBoard::Status)> statusChanged,
                                     std::function<void(const QString &)> sceneError)
    : view(new QQuickWidget(parent))
{
    // Set before loadScene() runs, so that the scene finds the callback object under this name
    // while it loads.
    view->rootContext()->setContextProperty(callbackName, callback);
    // The cast carries the bare number over, so both Status enums must keep equal values.
    if (statusChanged)
        QObject::connect(view, &QQuickWidget::statusChanged, view,
                         [statusChanged](QQuickWidget::Status status) { statusChanged(Status(status)); });
    if (sceneError)
        QObject::connect(
            view, &QQuickWidget::sceneGraphError, view,
            [sceneError](QQuickWindow::SceneGraphError, const QString &message) { sceneError(message); });
}

RollCallBoardView::~RollCallBoardView()
{
    // If the parent has already deleted the widget, the guarded pointer is null and the delete
    // does nothing.
    delete view.data();
}

QWidget *RollCallBoardView::widget()
{
    return view;
}

void RollCallBoardView::loadScene(const QUrl &url)
{
    if (!view)
        return;
    view->setSource(url);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
}

IRollCallBoard::Status RollCallBoardView::status() const
{
    return view ? Status(view->status()) : Null;
}

QObject *RollCallBoardView::rootObject() const
{
    return view ? view->rootObject() : nullptr;
}

QStringList RollCallBoardView::errors() const
{
    QStringList list;
    if (view) {
        for (const QQmlError &error : view->errors())
            list << error.toString();
    }
    return list;
}
