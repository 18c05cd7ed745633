#pragma once

#include "lmssync/canvasloginview.h"

#include <QObject>

// The module's entry: makes the Canvas log-in's web views.
class CanvasLoginViewPlugin : public QObject, public ICanvasLoginView
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ICanvasLoginView_iid)
    Q_INTERFACES(ICanvasLoginView)
public:
    QWidget *createView(QWidget *parent) override;
    void load(QWidget *view, const QUrl &url) override;
    void setHtml(QWidget *view, const QString &html) override;
};
