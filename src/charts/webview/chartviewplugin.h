#pragma once

#include "charts/chartpageview.h"

#include <QObject>

// The module's entry: makes the chart pages' web views.
class ChartViewPlugin : public QObject, public IChartViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IChartViewFactory_iid)
    Q_INTERFACES(IChartViewFactory)
public:
    IChartPageView *createView(QWidget *parent, QObject *callback, std::function<void(bool)> loaded) override;
    QObject *profile() override;
};
