#pragma once

#include <QDialog>

class BallotixVariables;
class IUpdater;
class QAction;
class QCheckBox;
class QTableWidget;
class QTextBrowser;
class QLabel;
class QProgressBar;
class QPushButton;
class UpdateDownloadManager;

// The update dialog. It registers itself with the install engine and the
// download manager, which reach the dialog only through that pointer.
class UpdaterGUI : public QDialog
{
    Q_OBJECT
public:
    enum ActionMenu { update = 0, cancelUpdate = 1 };

    UpdaterGUI(IUpdater *updater, UpdateDownloadManager *downloadManager, BallotixVariables *variables,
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

    // A verified update description (empty when none could be had): true
    // when an update is offered. Not silent, an unreadable description shows
    // the error box and returns to the start window.
    bool setReadyForInfo(const QByteArray &data, bool silent);

    // From the download manager.
    virtual void showDownloading();
    virtual void updateProgress(qint64 received, qint64 total);
    virtual void showInstalling();
    // A download that failed or was refused: the error box, then back as
    // "Cancel Update" does.
    virtual void downloadFailed();

    QLabel *iconLabel() const { return icon; }
    QLabel *titleLabel() const { return title; }
    QPushButton *getUpdateButton() const { return updateButton; }
    QPushButton *getCancelButton() const { return cancelButton; }
    QProgressBar *getProgressBar() const { return progressBar; }
    QLabel *getProgressLabel() const { return progressBarLabel; }

    QTableWidget *getTableVersion() const { return tableVersion; }
    QTextBrowser *getRssText() const { return rssText; }
    QCheckBox *getArchive() const { return archive; }
    QCheckBox *getQuitTabulon() const { return quitTabulon; }
    QPushButton *getDetailsButton() const { return details; }

    // The changelog HTML of a description, from the built-in stylesheet. The
    // bytes are read in the encoding they declare; a text is taken as UTF-8.
    static QString evaluateText(const QByteArray &description);
    static QString evaluateText(const QString &description);

public slots:
    void updateClicked();
    void cancelClicked();
    void showHideDetails();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void resetView();
    void showError();

    IUpdater *updater;
    UpdateDownloadManager *downloadManager;
    BallotixVariables *variables;
    QAction *updateAction;
    QAction *cancelAction;
    QByteArray description;
    QLabel *icon;
    QLabel *title;
    QLabel *message;
    QProgressBar *progressBar;
    QLabel *progressBarLabel;
    QPushButton *cancelButton;
    QPushButton *updateButton;
    QPushButton *details;
    QTableWidget *tableVersion;
    QTextBrowser *rssText;
    QCheckBox *archive;
    QCheckBox *quitTabulon;
    bool detailsVisible = false;
    const QString mb = tr("MB", "MegaByte abbreviation");
    QString checkingTitle;
    QString offerTitle;
    QString offerMessage;
    QString upToDateTitle;
};
