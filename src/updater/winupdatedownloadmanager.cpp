#include "updater/winupdatedownloadmanager.h"

WinUpdateDownloadManager::WinUpdateDownloadManager(IUpdater *updater, BallotixVariables *variables,
                                                   QObject *parent)
    : QObject(parent), updater(updater), variables(variables)
{
}
