#include "updater/updatergui.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "updater/iupdater.h"
#include "updater/updatedownloadmanager.h"
#include "updater/updatexmlparser.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

UpdaterGUI::UpdaterGUI(IUpdater *updater, UpdateDownloadManager *downloadManager,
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
    setObjectName(QStringLiteral("UpdaterGUI"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("%1 Software Update").arg(edition));
    checkingTitle = tr("Checking for available updates ...");
    offerTitle = tr("A new version of %1 is available. \nWould you like to download it now?")
                     .arg(variables ? variables->productName : QString());
    offerMessage = tr("Your class data and settings will not be overwritten and your current version will be "
                      "archived to allow you to easily revert back if needed.");
    upToDateTitle = tr("Your %1 software is up to date.").arg(edition);

    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBarLabel = new QLabel(this);
    progressBarLabel->setObjectName(QStringLiteral("progressBarLabel"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    updateButton = new QPushButton(this);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(message);
    auto *progress = new QHBoxLayout;
    progress->addWidget(progressBar, 1);
    progress->addWidget(progressBarLabel);
    layout->addLayout(progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(updateButton);
    layout->addLayout(buttons);
    connect(updateButton, &QPushButton::clicked, this, &UpdaterGUI::updateClicked);
    connect(cancelButton, &QPushButton::clicked, this, &UpdaterGUI::cancelClicked);

    if (updater)
        updater->setUpdaterGUI(this);
    if (downloadManager)
        downloadManager->setUpdaterGUI(this);
    resetView();
}

void UpdaterGUI::resetView()
{
    progressBar->hide();
    progressBarLabel->hide();
    progressBar->setRange(0, 0);
    progressBarLabel->setText(QStringLiteral("[-- %1 / -- %1]").arg(mb));
    updateButton->show();
    title->setText(checkingTitle);
    message->setText(offerMessage);
    updateButton->setText(tr("Update"));
    updateButton->setEnabled(false);
    cancelButton->setText(tr("Not Now"));
    cancelButton->setEnabled(true);
    cancelAction->setEnabled(true);
    adjustSize();
}

bool UpdaterGUI::setReadyForInfo(const QByteArray &data, bool silent)
{
    description = data;
    UpdateXmlParser parser(&description, variables);
    if (!parser.isValid()) {
        if (!silent)
            showError();
        return false;
    }
    progressBar->setMaximum(100);
    if (parser.isAvailable()) {
        title->setText(offerTitle);
        message->setText(offerMessage);
        if (downloadManager) {
            downloadManager->setUrl(parser.getUrl());
            downloadManager->setSha256(parser.getSha256());
        }
        if (updater)
            updater->setPackageFileName(parser.getPackageFileName());
        const quint64 freeKB = variables ? variables->freeSpaceKB : 0;
        BXDEBUG << "size" << parser.getSizekB() << "package size" << parser.getPackageSizekB()
                << "available Space" << freeKB;
        const double needed = double(parser.getSizekB() + parser.getPackageSizekB()) * 1.05;
        if (needed > double(freeKB)) {
            QMessageBox box(QMessageBox::Information, tr("Warning: not enough space on disk"),
                            tr("More space is required to perform the update."), QMessageBox::Ok, this);
            ModalBox::exec(&box);
            updateButton->setEnabled(false);
        } else {
            updateButton->setEnabled(true);
        }
        return true;
    }
    if (!silent) {
        const QString product = variables ? variables->productName : QString();
        const QString version = variables ? variables->versionShort : QString();
        title->setText(upToDateTitle);
        message->setText(tr("%1 v%2 \nThis version of the software is the most current version at this time.")
                             .arg(product, version));
        updateButton->setEnabled(false);
        updateButton->hide();
        cancelButton->setText(tr("Close"));
        progressBar->hide();
        progressBarLabel->hide();
    }
    return false;
}

void UpdaterGUI::showError()
{
    updateButton->setEnabled(false);
    QMessageBox box(QMessageBox::Warning, tr("Software update error"),
                    tr("An error occurred when trying to contact the update server.\n\nUpdate canceled."),
                    QMessageBox::Ok, this);
    ModalBox::exec(&box);
    if (downloadManager)
        downloadManager->abortDownload();
    cancelAction->trigger();
    resetView();
}

void UpdaterGUI::updateClicked()
{
    if (downloadManager)
        downloadManager->startDownload();
}

void UpdaterGUI::cancelClicked()
{
    if (downloadManager)
        downloadManager->abortDownload();
    cancelAction->trigger();
    resetView();
}

void UpdaterGUI::closeEvent(QCloseEvent *event)
{
    if (!cancelButton->isEnabled()) {
        event->ignore();
        return;
    }
    cancelClicked();
    event->accept();
}

void UpdaterGUI::showDownloading()
{
    updateButton->setText(tr("Downloading ..."));
    updateButton->setEnabled(false);
    cancelButton->setText(tr("Cancel Update"));
    cancelButton->setEnabled(true);
    cancelAction->setEnabled(true);
}

void UpdaterGUI::updateProgress(qint64 received, qint64 total)
{
    progressBar->show();
    progressBarLabel->show();
    if (total < 1 || received < 1 || total < received)
        return;
    progressBar->setMaximum(100);
    progressBar->setValue(int(received * 100 / total));
    auto amount = [](qint64 bytes) { return QString::number(double(bytes) / 1000000.0, 'f', 1); };
    progressBarLabel->setText(QStringLiteral("[%1 %2/ %3 %2]").arg(amount(received), mb, amount(total)));
}

void UpdaterGUI::showInstalling()
{
    // The current version is always archived and the companion program is
    // never closed for the user.
    if (updater) {
        updater->setArchive(true);
        updater->setCloseTabulon(false);
    }
    updateButton->setText(tr("Installing ..."));
    updateButton->setEnabled(false);
    cancelButton->setEnabled(false);
    cancelAction->setEnabled(false);
}

void UpdaterGUI::downloadFailed()
{
    QMessageBox box(QMessageBox::Warning, tr("Software update error"),
                    tr("An error occurred when trying to contact the update server.\n\nUpdate canceled."),
                    QMessageBox::Ok, this);
    ModalBox::exec(&box);
    cancelAction->trigger();
    resetView();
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
    resetView();
}

void UpdaterGUI::retry()
{
    cancelAction->setEnabled(true);
    resetView();
    if (downloadManager)
        downloadManager->startDownload();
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
