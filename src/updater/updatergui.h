#pragma once

#include <QDialog>

class BallotixVariables;
class IUpdater;
class WinUpdateDownloadManager;

// The update dialog. It registers itself with the install engine, which
// reaches the dialog only through that pointer.
class UpdaterGUI : public QDialog
{
    Q_OBJECT
public:
    UpdaterGUI(IUpdater *updater, WinUpdateDownloadManager *downloadManager, BallotixVariables *variables,
               QWidget *parent = nullptr);

private:
    IUpdater *updater;
    WinUpdateDownloadManager *downloadManager;
    BallotixVariables *variables;
};
