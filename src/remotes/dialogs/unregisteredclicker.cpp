/*
 * Offers two ways to settle an unregistered remote. Save closes the dialog, and its accepted
 * signal then runs saveClickerID(), which appends a registration through the file handler. Remove
 * asks for confirmation, edits the session files through clsLectures and closes the dialog as
 * rejected. The caller learns what was really written from m_saved and m_removed, not from the
 * dialog's result code.
 */
#include "remotes/dialogs/unregisteredclicker.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// studentNames and studentIds must run in the same order, because the position chosen in the name
// list is used as the index into the IDs. The three object pointers are used without null tests
// and must outlive the dialog.
UnregisteredClicker::UnregisteredClicker(const QString &remoteId, const QStringList &studentNames,
                                         const QStringList &studentIds, BallotixSettings *settings,
                                         clsLectures *lectures, RemoteIDFileHandler *remoteIds,
                                         QWidget *parent)
    : QDialog(parent), studentIds(studentIds), settings(settings), lectures(lectures), remoteIds(remoteIds)
{
    setWindowTitle(tr("Unregistered Clicker"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    resize(478, 120);

    auto *label = new QLabel(tr("Unregistered Clicker:"), this);
    label->setObjectName(QStringLiteral("label"));
    // The # is dropped here, and both saving and removing take the ID from this label, so they
    // work with the bare digits.
    unregisteredClickerID = new QLabel(QString(remoteId).remove(QLatin1Char('#')), this);
    unregisteredClickerID->setObjectName(QStringLiteral("unregisteredClickerID"));
    // Plain text keeps the ID from being interpreted as markup.
    unregisteredClickerID->setTextFormat(Qt::PlainText);
    unregisteredClickerID->setMinimumWidth(310);
    auto *label3 = new QLabel(tr("Assign to student ID:"), this);
    label3->setObjectName(QStringLiteral("label_3"));
    studentNameList = new QComboBox(this);
    studentNameList->setObjectName(QStringLiteral("studentNameList"));
    studentNameList->setMinimumWidth(310);
    studentNameList->addItems(studentNames);
    removeButton = new QPushButton(tr("Remove"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(unregisteredClickerID, 0, 1);
    grid->addWidget(label3, 1, 0);
    grid->addWidget(studentNameList, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(removeButton);
    buttons->addStretch();
    buttons->addWidget(buttonBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(removeButton, &QPushButton::clicked, this, &UnregisteredClicker::removeClickerID);
    // accepted is emitted while accept() is still running, so m_saved is settled before an exec()
    // of this dialog returns. The slot's return value is discarded, and a failed write cannot keep
    // the dialog open.
    connect(this, &QDialog::accepted, this, &UnregisteredClicker::saveClickerID);
}

bool UnregisteredClicker::saveClickerID()
{
    // Reset first, so the early return and a failed write both leave it false.
    m_saved = false;
    const QString id = unregisteredClickerID->text();
    const int index = studentNameList->currentIndex();
    BXDEBUG << "registering remote to roster entry" << index;
    // With an empty list the index is -1, for which value() gives an empty string instead of
    // failing; so does an index past the last ID.
    const QString studentId = studentIds.value(index);
    // Nothing to register still returns true, as does a failed write below, so only m_saved tells
    // whether a line was written.
    if (index < 0 || id.isEmpty() || studentId.isEmpty())
        return true;
    if (remoteIds->appendRemoteID(settings->getCurrentCoursePath(), id, studentId)) {
        m_saved = true;
    } else {
        // Not written means not registered: say so rather than report success.
        QMessageBox::critical(
            this, tr("Unregistered Clicker"),
            tr("The remote ID %1 could not be registered: the file %2 could not be written.")
                .arg(id, RemoteIDFileHandler::filePath(settings->getCurrentCoursePath())));
    }
    return true;
}

// The return value is true only when removal succeeded throughout, while m_removed can also be
// true after a partial failure: with 5 sessions and 2 failed files, 2 < 5 sets it, but with all 5
// failed it stays false.
bool UnregisteredClicker::removeClickerID()
{
    m_removed = false;
    QMessageBox ask(
        QMessageBox::Question, tr("Remove Ballotix ID"),
        tr("Are you sure you want to remove this Ballotix remote ID from your existing session data?"),
        QMessageBox::NoButton, this);
    QPushButton *remove = ask.addButton(tr("Remove"), QMessageBox::AcceptRole);
    ask.addButton(tr("Cancel"), QMessageBox::RejectRole);
    ask.exec();
    // Compared by button, so Cancel and closing the question both count as a refusal; this dialog
    // then stays open with m_removed false.
    if (ask.clickedButton() != remove)
        return false;
    // The files are edited during this call, so nothing after it can cancel the removal.
    const bool removed = lectures->removeClickerVotes(unregisteredClickerID->text());
    if (removed) {
        QMessageBox::information(this, tr("Remove Ballotix ID"),
                                 tr("The clicker ID has been successfully removed from your roster."));
    } else {
        QMessageBox::warning(this, tr("Remove Ballotix ID"),
                             tr("The clicker ID could not be removed from these session files: %1")
                                 .arg(lectures->failedFiles().join(QStringLiteral(", "))));
    }
    // Files that were edited must show in the gradebook even after a failure.
    m_removed = removed || lectures->failedFiles().size() < lectures->sessions.size();
    // Closing by reject() emits no accepted signal, so saveClickerID() does not run and register
    // the remote just removed. m_removed is set before this, so it is ready for slots of the
    // rejected signal.
    reject();
    return removed;
}
