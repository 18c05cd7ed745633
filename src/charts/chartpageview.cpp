#include "charts/chartpageview.h"

#include "core/programmodule.h"

IChartViewFactory *chartViewFactory()
{
    static ProgramModule module(QStringLiteral("ballotix_chartview"), QStringLiteral(BALLOTIX_CHART_MODULE));
    // The use is held for good: the web engine stays until the process ends.
    static IChartViewFactory *const factory = qobject_cast<IChartViewFactory *>(module.acquire());
    return factory;
}
