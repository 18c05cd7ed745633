#pragma once

#include <QDialog>

class BallotixVariables;
class IUpdater;
class QAction;
class WinUpdateDownloadManager;

// The update dialog. It registers itself with the install engine, which
// reaches the dialog only through that pointer.
class UpdaterGUI : public QDialog
{
    Q_OBJECT
public:
    enum ActionMenu { update = 0, cancelUpdate = 1 };

    UpdaterGUI(IUpdater *updater, WinUpdateDownloadManager *downloadManager, BallotixVariables *variables,
               QWidget *parent = nullptr);

    // 0 "Update %1", 1 "Cancel update"; none for any other value. The state
    // machine leaves the updater state when either is triggered.
    QAction *getAction(ActionMenu index) const;

    // Whether the companion gradebook program may be closed; false when the
    // user cancels the update.
    virtual bool askCloseGradebook();
    // After a failed restore or when the instructor gives up: back to the
    // start window.
    virtual void reset();
    // After "Try Again".
    virtual void retry();

private:
    IUpdater *updater;
    WinUpdateDownloadManager *downloadManager;
    BallotixVariables *variables;
    QAction *updateAction;
    QAction *cancelAction;
};
