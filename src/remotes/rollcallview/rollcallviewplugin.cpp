/*
 * Creates a RollCallBoardView for the caller and returns it as a plain IRollCallBoard. The plugin
 * keeps no pointer to it, so deleting the board is up to the caller.
 */
#include "remotes/rollcallview/rollcallviewplugin.h"

#include "remotes/rollcallview/rollcallboardview.h"

IRollCallBoard *RollCallViewPlugin::createBoard(QWidget *parent, const QString &callbackName,
                                                QObject *callback,
                                                std::function<void(IRollCallBoard::Status)> statusChanged,
                                                std::function<void(const QString &)> sceneError)
{
    return new RollCallBoardView(parent, callbackName, callback, std::move(statusChanged),
                                 std::move(sceneError));
}
