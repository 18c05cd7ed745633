#include "updater/updatergui.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "updater/iupdater.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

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

bool UpdaterGUI::askCloseGradebook()
{
    const QString edition = variables ? variables->productName : QString();
    const QString gradebook = variables ? variables->gradebookProgramName : QString();
    QMessageBox box(this);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(tr("%1 Software Update").arg(edition));
    box.setText(tr("The %1 application must be closed before the update can be downloaded.").arg(gradebook));
    box.setInformativeText(
        tr("%1 will be closed if you choose to continue with installation process.").arg(gradebook));
    QPushButton *cancel = box.addButton(tr("Cancel Update"), QMessageBox::RejectRole);
    QPushButton *close = box.addButton(tr("Close %1 and Update").arg(gradebook), QMessageBox::AcceptRole);
    box.setEscapeButton(cancel);
    ModalBox::exec(&box);
    // Only a clear yes ends the companion program; closing the box cancels.
    return box.clickedButton() == close;
}
