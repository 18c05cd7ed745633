/*
 * Declares the Qt plugin class through which a host gets roll-call boards by interface alone, so
 * the host needs neither the view's class nor its Qt Quick headers.
 */
#pragma once

#include "remotes/rollcall/rollcallboard.h"

#include <QObject>

// The module's entry: makes the roll-call boards.
class RollCallViewPlugin : public QObject, public IRollCallBoardFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IRollCallBoardFactory_iid)
    Q_INTERFACES(IRollCallBoardFactory)
public:
    IRollCallBoard *createBoard(QWidget *parent, const QString &callbackName, QObject *callback,
                                std::function<void(IRollCallBoard::Status)> statusChanged,
                                std::function<void(const QString &)> sceneError) override;
};
