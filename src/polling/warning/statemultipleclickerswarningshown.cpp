/*
 * Starts the warning through the property system, so the state needs a QObject pointer and not the
 * dialog's class.
 */
#include "polling/warning/statemultipleclickerswarningshown.h"

#include "core/logs.h"

StateMultipleClickersWarningShown::StateMultipleClickersWarningShown(QObject *warning, QState *parent)
    : QState(parent), warning(warning)
{
}

void StateMultipleClickersWarningShown::onEntry(QEvent *event)
{
    QState::onEntry(event);
    BXDEBUG << "StateMultipleClickersWarningShown::onEntry starting";
    // Runs the property's setter before returning. The name is matched at run time: a misspelt one
    // would merely add a dynamic property and start nothing.
    warning->setProperty("displayWin", true);
    BXDEBUG << "StateMultipleClickersWarningShown::onEntry finished";
}

void StateMultipleClickersWarningShown::onExit(QEvent *event)
{
    BXDEBUG << "StateMultipleClickersWarningShown::onExit starting";
    QState::onExit(event);
    BXDEBUG << "StateMultipleClickersWarningShown::onExit finished";
}
