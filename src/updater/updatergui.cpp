/*
 * Runs the update dialog from the check for a new version to the start of the installation.
 * setReadyForInfo reads the description, decides whether there is an offer and hands address,
 * checksum and sizes to the download manager and names to the install engine. From then on the
 * download manager drives the display through showDownloading, updateProgress, showInstalling and
 * downloadFailed. The ways out trigger cancelAction and go through resetView, which restores the
 * start window. Whether the cancel button is enabled also decides whether the window may be
 * closed.
 */
#include "updater/updatergui.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "sessions/xslt/stylesheetrunner.h"
#include "updater/iupdater.h"
#include "updater/updatedownloadmanager.h"
#include "updater/updatexmlparser.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

// Any of the three pointers may be null: each use is guarded, and missing variables give empty
// names and no free space.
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
        // With auto-repeat off, a held shortcut key triggers an action once and not over and over.
        action->setAutoRepeat(false);
        action->setCheckable(false);
    }
    setObjectName(QStringLiteral("UpdaterGUI"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("%1 Software Update").arg(edition));
    // These texts are built once here because resetView and setReadyForInfo put them back again
    // and again.
    checkingTitle = tr("Checking for available updates ...");
    offerTitle = tr("A new version of %1 is available. \nWould you like to download it now?")
                     .arg(variables ? variables->productName : QString());
    offerMessage = tr("Your class data and settings will not be overwritten and your current version will be "
                      "archived to allow you to easily revert back if needed.");
    upToDateTitle = tr("Your %1 software is up to date.").arg(edition);

    icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(68, 68);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QPixmap(QStringLiteral(":/resources/images/WebUpdateIcon.png")));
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
    // Room for the widest amounts, whatever the font.
    progressBarLabel->setMinimumWidth(
        progressBarLabel->fontMetrics().horizontalAdvance(QStringLiteral("[8888.8 %1/ 8888.8 %1]").arg(mb)));
    tableVersion = new QTableWidget(1, 3, this);
    tableVersion->setObjectName(QStringLiteral("tableVersion"));
    tableVersion->setHorizontalHeaderLabels({tr("Name"), tr("Release Date"), tr("Size")});
    tableVersion->setFixedHeight(80);
    tableVersion->verticalHeader()->setDefaultSectionSize(20);
    tableVersion->verticalHeader()->hide();
    tableVersion->horizontalHeader()->setDefaultSectionSize(220);
    tableVersion->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableVersion->horizontalHeader()->setStretchLastSection(true);
    tableVersion->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tableVersion->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableVersion->setShowGrid(false);
    rssText = new QTextBrowser(this);
    rssText->setObjectName(QStringLiteral("rssText"));
    rssText->setReadOnly(true);
    quitTabulon = new QCheckBox(this);
    quitTabulon->setObjectName(QStringLiteral("quitTabulon"));
    archive = new QCheckBox(this);
    archive->setObjectName(QStringLiteral("archive"));
    archive->setChecked(true);
    details = new QPushButton(this);
    details->setObjectName(QStringLiteral("details"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    updateButton = new QPushButton(this);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setDefault(true);

    resize(550, 638);
    setMinimumSize(550, 210);
    setMaximumHeight(638);
    title->setMinimumWidth(392);
    message->setMinimumHeight(30);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(message);
    heading->addLayout(texts, 1);
    layout->addLayout(heading);
    auto *progress = new QHBoxLayout;
    progress->addWidget(progressBar, 1);
    progress->addWidget(progressBarLabel);
    layout->addWidget(tableVersion);
    layout->addWidget(rssText, 1);
    layout->addWidget(quitTabulon);
    layout->addWidget(archive);
    layout->addLayout(progress);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(details);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(updateButton);
    layout->addLayout(buttons);
    connect(updateButton, &QPushButton::clicked, this, &UpdaterGUI::updateClicked);
    connect(cancelButton, &QPushButton::clicked, this, &UpdaterGUI::cancelClicked);
    connect(details, &QPushButton::clicked, this, &UpdaterGUI::showHideDetails);
    quitTabulon->setText(tr("Close automatically Tabulon"));
    archive->setText(tr("Archive current version"));

    // Registration waits until every widget exists, because the callbacks of both partners work on
    // those widgets.
    if (updater)
        updater->setUpdaterGUI(this);
    if (downloadManager)
        downloadManager->setUpdaterGUI(this);
    resetView();
}

// Returns to the start window, with "Update" disabled until setReadyForInfo finds an offer. It
// also undoes what showInstalling and the up-to-date page disabled or hid. The detail panes follow
// detailsVisible, which is not changed here: cancelClicked and showError clear it first so that
// the panes collapse.
void UpdaterGUI::resetView()
{
    rssText->setVisible(detailsVisible);
    tableVersion->setVisible(detailsVisible);
    archive->setVisible(detailsVisible);
    quitTabulon->setChecked(false);
    tableVersion->clearContents();
    details->show();
    rssText->setEnabled(true);
    details->setText(tr("Show Details"));
    details->setEnabled(true);
    archive->setEnabled(true);
    quitTabulon->setEnabled(true);
    progressBar->hide();
    progressBarLabel->hide();
    // A range of 0 to 0 makes Qt draw a busy indicator. setReadyForInfo and updateProgress raise
    // the maximum to 100, which turns it into a percentage bar.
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

// Returns true only when a newer version is offered, even if the disk is too full and "Update"
// stays disabled. Silent suppresses the error box and the up-to-date page, but not the warning
// about disk space. When there is no offer in silent mode, the texts and buttons stay as they
// were.
bool UpdaterGUI::setReadyForInfo(const QByteArray &data, bool silent)
{
    // The parser is given a pointer, so it works on the member copy and not on the caller's bytes.
    description = data;
    UpdateXmlParser parser(&description, variables);
    if (!parser.isValid()) {
        if (!silent)
            showError();
        return false;
    }
    progressBar->setMaximum(100);
    // A signed description of the running version or an older one (a
    // replayed one, say) offers nothing.
    const QString running = variables ? variables->versionFull : QString();
    const bool newer = UpdateXmlParser::isNewerVersion(parser.getVersion(), running);
    if (parser.isAvailable() && !newer)
        BXDEBUG << "offered version" << parser.getVersion() << "is not newer than" << running;
    if (parser.isAvailable() && newer) {
        title->setText(offerTitle);
        message->setText(offerMessage);
        // updateClicked and retry start the download without arguments, so the address, checksum
        // and size have to be set here, before "Update" is enabled.
        if (downloadManager) {
            downloadManager->setUrl(parser.getUrl());
            downloadManager->setSha256(parser.getSha256());
            downloadManager->setPackageSizekB(parser.getPackageSizekB());
        }
        if (updater) {
            updater->setPackageFileName(parser.getPackageFileName());
            updater->setNewVersion(parser.getVersion());
        }
        rssText->setEnabled(true);
        // A changelog that can't be transformed comes back empty; the pane is then blank, but the
        // offer stands.
        rssText->setHtml(evaluateText(parser.getBytes()));
        const quint64 freeKB = variables ? variables->freeSpaceKB : 0;
        BXDEBUG << "size" << parser.getSizekB() << "package size" << parser.getPackageSizekB()
                << "available Space" << freeKB;
        // Package and unpacked files lie on the disk at the same time, so both sizes count, with 5
        // % to spare. A size of 200000 kB and a package of 80000 kB need 294000 kB. Without
        // variables the free space is 0, so any size above zero is too much.
        const double needed = double(parser.getSizekB() + parser.getPackageSizekB()) * 1.05;
        if (needed > double(freeKB)) {
            QMessageBox box(QMessageBox::Information, tr("Warning: not enough space on disk"),
                            tr("More space is required to perform the update."), QMessageBox::Ok, this);
            ModalBox::exec(&box);
            updateButton->setEnabled(false);
        } else {
            updateButton->setEnabled(true);
        }
        const QString product = variables ? variables->productName : QString();
        const QStringList cells = {QStringLiteral("%1 v%2").arg(product, parser.getVersion()),
                                   parser.getDate(), QStringLiteral("%1 %2").arg(parser.getSizeMB(), mb)};
        // The table has one row, and the cells match its three columns: name, date, size. setItem
        // takes ownership and deletes the item of an earlier call.
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Leaving out the editable flag keeps the user from typing into the cells.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            tableVersion->setItem(0, column, item);
        }
        tableVersion->setCurrentItem(tableVersion->item(0, 0));
        return true;
    }
    if (!silent) {
        const QString product = variables ? variables->productName : QString();
        const QString version = variables ? variables->versionFull : QString();
        title->setText(upToDateTitle);
        message->setText(tr("%1 v%2 \nThis version of the software is the most current version at this time.")
                             .arg(product, version));
        rssText->setEnabled(false);
        updateButton->setEnabled(false);
        details->setEnabled(false);
        cancelButton->setText(tr("Close"));
        // The list type is spelled out because the pointers have different classes, and a bare
        // braced list could not be deduced. resetView shows "Update" and the details button again;
        // the progress widgets return with updateProgress.
        for (QWidget *widget : std::initializer_list<QWidget *>{rssText, archive, quitTabulon, progressBar,
                                                                progressBarLabel, updateButton, details})
            widget->hide();
    }
    return false;
}

// Ends a check whose description could not be read. "Update" is disabled before the box opens, and
// the dialog is left and reset only once the user has dismissed the box.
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
    detailsVisible = false;
    resetView();
}

// Only starts the download; the buttons change when the download manager calls showDownloading.
void UpdaterGUI::updateClicked()
{
    if (downloadManager)
        downloadManager->startDownload();
}

// Serves the cancel button and, through closeEvent, the closing of the window. The download is
// aborted before the action is triggered, since the trigger makes the state machine leave the
// updater state.
void UpdaterGUI::cancelClicked()
{
    if (downloadManager)
        downloadManager->abortDownload();
    cancelAction->trigger();
    detailsVisible = false;
    resetView();
}

void UpdaterGUI::showHideDetails()
{
    detailsVisible = !detailsVisible;
    tableVersion->setVisible(detailsVisible);
    rssText->setVisible(detailsVisible);
    archive->setVisible(detailsVisible);
    details->setText(detailsVisible ? tr("Hide Details") : tr("Show Details"));
    // The window grows or shrinks with the panes, within the minimum and maximum heights set in
    // the constructor.
    adjustSize();
}

// resetView enables the checkbox each time, so it is disabled and hidden again at every show and
// not just once in the constructor.
void UpdaterGUI::showEvent(QShowEvent *event)
{
    // Closing the companion program is never offered.
    quitTabulon->setEnabled(false);
    quitTabulon->hide();
    QDialog::showEvent(event);
}

void UpdaterGUI::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        quitTabulon->setText(tr("Close automatically Tabulon"));
        archive->setText(tr("Archive current version"));
    }
    QDialog::changeEvent(event);
}

QString UpdaterGUI::evaluateText(const QString &description)
{
    return evaluateText(description.toUtf8());
}

// Returns an empty string when the stylesheet can't be opened or the transformation fails; the
// reason for a failed transformation goes to the debug log only.
QString UpdaterGUI::evaluateText(const QByteArray &description)
{
    QFile file(QStringLiteral(":/resources/Update/xsl-stylesheets/toChangelogForballotixHtml.xsl"));
    BXDEBUG << "XSLT StyleSheet file exists ? " << file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The bytes go to the XML reader as they came, so that the encoding the
    // description declares is the one it is read in.
    QString result;
    QString messages;
    if (StylesheetRunner::run(file.readAll(), QString(), description, StylesheetRunner::Parameters(), result,
                              messages) != StylesheetRunner::Done) {
        BXDEBUG << "changelog stylesheet failed:" << messages;
        return QString();
    }
    return result;
}

// A disabled cancel button means that an installation is running, so closing is refused until
// resetView enables the button again. At any other time closing the window counts as cancelling.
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

// Counts that make no sense, such as an unknown total below 1 or more received than expected,
// still show the bar but leave its value and text as they were.
void UpdaterGUI::updateProgress(qint64 received, qint64 total)
{
    progressBar->show();
    progressBarLabel->show();
    if (total < 1 || received < 1 || total < received)
        return;
    progressBar->setMaximum(100);
    // Multiplying first keeps the integer division useful: 5000000 of 20000000 bytes gives 25,
    // where dividing first would give 0 until the end. The label then reads 5.0 and 20.0, as a
    // megabyte counts 1000000 bytes here.
    progressBar->setValue(int(received * 100 / total));
    auto amount = [](qint64 bytes) { return QString::number(double(bytes) / 1000000.0, 'f', 1); };
    // The place marker for the unit occurs twice, and one argument fills both.
    progressBarLabel->setText(QStringLiteral("[%1 %2/ %3 %2]").arg(amount(received), mb, amount(total)));
}

// Passes the user's two choices to the install engine and then locks everything that could
// interrupt it. Disabling the cancel button is what makes closeEvent refuse to close; reset, retry
// and resetView lift the lock.
void UpdaterGUI::showInstalling()
{
    if (updater) {
        updater->setArchive(archive->isChecked());
        updater->setCloseTabulon(quitTabulon->isChecked());
    }
    archive->setEnabled(false);
    quitTabulon->setEnabled(false);
    updateButton->setText(tr("Installing ..."));
    updateButton->setEnabled(false);
    cancelButton->setEnabled(false);
    cancelAction->setEnabled(false);
}

// The download has already ended here, so unlike in showError there is nothing to abort. The
// dialog is left only after the box has been dismissed.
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
    // Reached only by a value outside the enumeration, for instance a cast integer; the caller
    // then gets a null pointer.
    BXDEBUG << "Should never go here!";
    return nullptr;
}

void UpdaterGUI::reset()
{
    // showInstalling left the action disabled, so it is enabled again before it is triggered.
    cancelAction->setEnabled(true);
    cancelAction->trigger();
    resetView();
}

// Doesn't trigger cancelAction, so the updater state is kept. The description is not read again
// either: the download starts with what setReadyForInfo handed over earlier. resetView has to come
// first, or it would wipe the texts that showDownloading sets.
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
    // Makes Escape and the window's close button count as "Cancel Update".
    box.setEscapeButton(cancel);
    ModalBox::exec(&box);
    // Only a clear yes ends the companion program; closing the box cancels.
    return box.clickedButton() == close;
}
