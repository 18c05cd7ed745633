#include "updater/updatergui.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "updater/iupdater.h"

#include <QAction>

UpdaterGUI::UpdaterGUI(IUpdater *updater, WinUpdateDownloadManager *downloadManager,
                       BallotixVariables *variables, QWidget *parent)
    : QDialog(parent), updater(updater), downloadManager(downloadManager), variables(variables)
{
    if (variables)
        setWindowTitle(variables->productName);
    const QString edition = variables ? variables->productName : QString();
    updateAction = new QAction(tr("Update %1").arg(edition), this);
    cancelAction = new QAction(tr("Cancel update"), this);
    for (QAction *action : {updateAction, cancelAction}) {
        action->setAutoRepeat(false);
        action->setCheckable(false);
    }
    if (updater)
        updater->setUpdaterGUI(this);
}

QAction *UpdaterGUI::getAction(ActionMenu index) const
{
    switch (index) {
    case update:
        return updateAction;
    case cancelUpdate:
        return cancelAction;
    }
    BXDEBUG << "Should never go here!";
    return nullptr;
}

void UpdaterGUI::reset()
{
    cancelAction->setEnabled(true);
    cancelAction->trigger();
}

void UpdaterGUI::retry()
{
    cancelAction->setEnabled(true);
}
