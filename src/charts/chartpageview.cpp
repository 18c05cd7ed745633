#include "charts/chartpageview.h"

#include "core/logs.h"
#include "core/programmodule.h"

#include <unistd.h>

namespace {

// The engine's own switch, read when it starts in this process.
const char sandboxVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";

// Before the module (and with it the engine) is loaded. The sandbox needs
// an unprivileged user; the super-user gets none, or no engine at all.
void decideSandbox()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet(sandboxVariable))
        return;
    qputenv(sandboxVariable, "1");
    BXWARNING << "running as root: the chart pages' web engine runs without its sandbox";
}

} // namespace

IChartViewFactory *chartViewFactory()
{
    static ProgramModule module(QStringLiteral("ballotix_chartview"), QStringLiteral(BALLOTIX_CHART_MODULE));
    // The web engine stays until the process ends.
    static IChartViewFactory *const factory = [] {
        decideSandbox();
        return qobject_cast<IChartViewFactory *>(module.instance());
    }();
    return factory;
}
