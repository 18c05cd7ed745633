#include "charts/chartpageview.h"

#include "core/programmodule.h"

IChartViewFactory *chartViewFactory()
{
    static ProgramModule module(QStringLiteral("ballotix_chartview"), QStringLiteral(BALLOTIX_CHART_MODULE));
    static IChartViewFactory *const factory = qobject_cast<IChartViewFactory *>(module.instance());
    return factory;
}
