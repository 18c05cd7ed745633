#pragma once

#include "remotes/rollcall/rollcallboard.h"

#include <QPointer>

class QQuickWidget;

// The board in a QQuickWidget.
class RollCallBoardView : public IRollCallBoard
{
public:
    RollCallBoardView(QWidget *parent, const QString &callbackName, QObject *callback,
                      std::function<void(IRollCallBoard::Status)> statusChanged,
                      std::function<void(const QString &)> sceneError);
    ~RollCallBoardView() override;

    QWidget *widget() override;
    void loadScene(const QUrl &url) override;
    Status status() const override;
    QObject *rootObject() const override;
    QStringList errors() const override;

private:
    // Guarded: the parent may delete the view before the board goes.
    QPointer<QQuickWidget> view;
};
