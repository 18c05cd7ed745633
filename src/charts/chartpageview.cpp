#include "charts/chartpageview.h"

#include "core/logs.h"

#include <QFileInfo>
#include <QPluginLoader>

IChartViewFactory *chartViewFactory()
{
    static IChartViewFactory *factory = nullptr;
    static bool tried = false;
    if (tried)
        return factory;
    tried = true;

    // Never unloaded: the web engine stays until the process ends.
    QStringList candidates{QStringLiteral("ballotix_chartview")};
#ifdef BALLOTIX_CHART_MODULE
    candidates << QStringLiteral(BALLOTIX_CHART_MODULE);
#endif
    QStringList errors;
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isAbsolute() && !QFileInfo::exists(candidate))
            continue;
        QPluginLoader loader(candidate);
        factory = qobject_cast<IChartViewFactory *>(loader.instance());
        if (factory) {
            BXDEBUG << "chart view module:" << loader.fileName();
            return factory;
        }
        errors << loader.errorString();
    }
    BXCRITICAL << "chart view module not loaded:" << errors.join(QStringLiteral("; "));
    writeErrorLog(QtCriticalMsg, QStringLiteral("chartViewFactory(): chart view module not loaded: %1")
                                     .arg(errors.join(QStringLiteral("; "))));
    return nullptr;
}
