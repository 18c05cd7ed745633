/*
 * Loads the log-in module once and hands out its interface.
 */
#include "lmssync/canvasloginview.h"

#include "core/programmodule.h"
#include "core/webenginesandbox.h"

ICanvasLoginView *canvasLoginView()
{
    static ProgramModule module(QStringLiteral("ballotix_canvasloginview"),
                                QStringLiteral(BALLOTIX_CANVAS_LOGIN_MODULE));
    // The web engine stays until the process ends.
    static ICanvasLoginView *const view = [] {
        // Comes before instance(), which brings in the web engine. A null result is kept too.
        decideWebEngineSandbox();
        return qobject_cast<ICanvasLoginView *>(module.instance());
    }();
    return view;
}
