#include "shell/startwindow/statemainwinshown.h"

#include "core/logs.h"
#include "polling/controller/controller.h"
#include "polling/states/stateservices.h"
#include "polling/toolbar/ipollingtoolbar.h"

#include <QWidget>

StateMainWinShown::StateMainWinShown(QWidget *mainWindow, Controller *controller, IPollingToolbar *toolbar,
                                     ISppProgressWindow *progressWindow, QState *parent)
    : QState(parent), mainWindow(mainWindow), controller(controller), toolbar(toolbar),
      progressWindow(progressWindow)
{
    // The results window is a dialog of a later library; its rejected()
    // is reached through its object.
    if (auto *window = dynamic_cast<QObject *>(progressWindow))
        connect(window, SIGNAL(rejected()), this, SLOT(showMainWindow()));
}

void StateMainWinShown::onEntry(QEvent *event)
{
    QState::onEntry(event);
    BXDEBUG << "StateMainWinShown::onEntry starting";
    if (!controller || !controller->getShowProgressAfterEnd())
        return;
    controller->setShowProgressAfterEnd(false);
    // Without a results window to hand over to, the start window stays.
    if (!progressWindow)
        return;
    if (mainWindow)
        mainWindow->setVisible(false);
    if (!progressWindow->isWindowVisible())
        progressWindow->displayProgressWindow();
    BXDEBUG << "StateMainWinShown::onEntry finished";
}

void StateMainWinShown::showMainWindow()
{
    if (toolbar && toolbar->isToolbarVisible())
        return;
    if (mainWindow)
        mainWindow->setVisible(true);
}
