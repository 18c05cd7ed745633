#include "updater/updatergui.h"

#include "core/ballotixvariables.h"
#include "updater/iupdater.h"

UpdaterGUI::UpdaterGUI(IUpdater *updater, WinUpdateDownloadManager *downloadManager,
                       BallotixVariables *variables, QWidget *parent)
    : QDialog(parent), updater(updater), downloadManager(downloadManager), variables(variables)
{
    if (variables)
        setWindowTitle(variables->productName);
    if (updater)
        updater->setUpdaterGUI(this);
}
