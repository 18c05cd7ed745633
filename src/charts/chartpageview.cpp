/*
 * Loads the chart view module on first use and hands out its factory, settling the web engine's
 * sandbox before the module is loaded.
 */
#include "charts/chartpageview.h"

#include "core/programmodule.h"
#include "core/webenginesandbox.h"

IChartViewFactory *chartViewFactory()
{
    static ProgramModule module(QStringLiteral("ballotix_chartview"), QStringLiteral(BALLOTIX_CHART_MODULE));
    // The web engine stays until the process ends.
    static IChartViewFactory *const factory = [] {
        decideWebEngineSandbox();
        return qobject_cast<IChartViewFactory *>(module.instance());
    }();
    return factory;
}
