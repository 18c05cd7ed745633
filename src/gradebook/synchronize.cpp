/*
 * Looks up a course's remote IDs one at a time in a modal dialog and registers the matches in the
 * gradebook. displaySynchronizeWindow copies the gradebook's lookups, starts the first download
 * and blocks in exec. Each reply comes to downloadRegistrationDone, which hands it to the matcher;
 * the matcher calls back into writeMatch, and lookUpNext then schedules the following ID or ends
 * the list. The flag running and the counter runNumber keep late replies and queued lookups from
 * acting on a run that was closed, while finished records that the last ID was reached.
 */
#include "gradebook/synchronize.h"

#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/progressform.h"
#include "gradebook/rosterfilenotfound.h"
#include "remotes/sync/clsregistrationdownload.h"
#include "remotes/sync/webregistration.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

void Ui_Synchronize::setupUi(QDialog *dialog)
{
    const ProgressForm form = ProgressForm::build(dialog, "Synchronize", "label", "studentDone");
    label = form.heading;
    progressBar = form.bar;
    studentDone = form.detail;
    buttonBox = form.buttonBox;
    retranslateUi(dialog);
    // Sample text only: displaySynchronizeWindow replaces it before the dialog is shown.
    studentDone->setText(QCoreApplication::translate("Synchronize", "Student 49 of 50"));
}

// Leaves the count line alone on a language change; showProgress writes it anew with the next
// successful reply.
void Ui_Synchronize::retranslateUi(QDialog *dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Synchronize", text); };
    dialog->setWindowTitle(tr("Synchronize"));
    label->setText(tr("Synchronizing student remote and Ballotix user registrations..."));
}

// The downloader, the registration object and the timer are children of the dialog, so Qt deletes
// them; only ui is deleted by hand. The matcher keeps to the address of roster, which is why each
// run refills that member in place, and it must stay declared after roster and registration.
Synchronize::Synchronize(IWebClickerRegistrations *zuManager, ICloudRosterSource *cloudRoster,
                         BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook,
                         QWidget *parent)
    : QDialog(parent), ui(new Ui_Synchronize), gradebook(gradebook),
      download(new ClsRegistrationDownload(zuManager, cloudRoster, settings, variables, this)),
      registration(new WebRegistration(settings, &rosterList, this)), deferTimer(new QTimer(this)),
      matcher(&roster, registration,
              [this](RegistrationMatcher::Found how, const QString &remoteId, const QString &studentId) {
                  writeMatch(how, remoteId, studentId);
              })
{
    ui->setupUi(this);
    setFixedSize(720, 215);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    deferTimer->setSingleShot(true);
    connect(download, &ClsRegistrationDownload::downloadRegistrationDone, this,
            &Synchronize::downloadRegistrationDone);
    connect(deferTimer, &QTimer::timeout, this, &Synchronize::timerTimeOut);
    // Cancel, Close or the window's close button end the run at once, before
    // the modal run has unwound.
    connect(this, &QDialog::finished, this, &Synchronize::endRun);
}

Synchronize::~Synchronize()
{
    delete ui;
}

void Synchronize::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

// Does nothing while a run is open. A run counts as open until the dialog is closed, even when its
// last lookup is done, because only endRun clears running.
void Synchronize::displaySynchronizeWindow()
{
    if (running)
        return;
    download->m_syncFromGradebook = true;
    // Without a roster nothing could be matched: the registrations are
    // cleared only once a run can follow.
    if (gradebook->isRosterFileMissing()) {
        showRosterFileNotFound(parentWidget());
        BXDEBUG << "sync: no roster file, nothing cleared";
        return;
    }
    // Must come before the copies below, so that they show the gradebook as it stands after the
    // clearing.
    gradebook->clearPreviousRegistrations();

    // registerRemote does not update this copy: writeMatch judges by the owners known when the run
    // began.
    registeredRemotes = gradebook->getRemoteIDStudentMap();
    roster.students = gradebook->getRegisteredStudents();
    roster.names = gradebook->rosterNameMap;
    roster.firstNames = gradebook->rosterFirstNames;
    roster.lastNames = gradebook->rosterLastNames;
    // With clearing switched on, every session ID is looked up again; otherwise only those still
    // unregistered.
    remoteIds = gradebook->getClearPreviousRegistrationsOnSync() ? gradebook->getAllSessionRemoteIDs()
                                                                 : gradebook->getUniqueUnRegisteredList();

    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    studentIndex = 0;
    updatedCount = 0;
    studentCount = remoteIds.size();
    ui->progressBar->setRange(0, studentCount);
    ui->progressBar->setValue(0);
    ui->studentDone->setText(tr("Student %1 of %2").arg(0).arg(studentCount));
    // Reset here because the same registration object serves every run.
    registration->m_ignoreAll = false;
    ++runNumber;
    running = true;
    BXDEBUG << "sync: IDs to look up:" << studentCount << "registrations:" << registeredRemotes.size()
            << "roster students:" << roster.students.size();

    // With no IDs the range of the bar is 0 to 0, which Qt draws as a busy indicator;
    // finishSynchronization hides it and reports 0 records.
    if (remoteIds.isEmpty()) {
        finishSynchronization();
        exec();
        return;
    }
    takeRemoteId(0);
    // Shown again because the end of an earlier run hid them.
    ui->label->show();
    ui->progressBar->show();
    // Has to be set before the download starts: a lookup may report before it returns, and with a
    // single ID that already sets finished to true.
    finished = false;
    download->clearRegistrations();
    download->downloadRegistration(currentRemoteId);
    exec();
    // Closing the dialog early aborts the open download, but the records written up to then are
    // kept.
    if (finished) {
        gradebook->refreshGradebook();
    } else {
        download->abortDownload();
        BXDEBUG << "sync: cancelled after" << studentIndex << "of" << studentCount << "lookups,"
                << updatedCount << "records updated";
    }
}

void Synchronize::endRun()
{
    running = false;
    deferTimer->stop();
}

void Synchronize::downloadRegistrationDone(int status)
{
    // A reply that comes after the run ended writes nothing.
    if (!running)
        return;
    // A failed lookup neither counts nor schedules another, so the run rests here until the dialog
    // is closed. With two lookups done, studentIndex is 2 and the log names lookup 3.
    if (status != 0) {
        BXWARNING << "sync: lookup" << studentIndex + 1 << "of" << studentCount << "failed with" << status;
        QMessageBox box(QMessageBox::Warning, tr("Synchronize"),
                        tr("Failed to get student registration for Ballotix ID %1.").arg(currentRemoteId),
                        QMessageBox::Ok, this, Qt::WindowFlags(5));
        box.setInformativeText(tr("Check the internet connection, then press Cancel and synchronize again."));
        box.exec();
        return;
    }
    ++studentIndex;
    showProgress();
    QCoreApplication::processEvents();
    // Cancel may have been pressed meanwhile.
    if (!running)
        return;
    matcher.match(download);
    lookUpNext();
}

void Synchronize::showProgress()
{
    ui->progressBar->setValue(studentIndex);
    ui->studentDone->setText(tr("Student %1 of %2").arg(studentIndex).arg(studentCount));
}

void Synchronize::lookUpNext()
{
    // takeRemoteId has already moved nextRemoteId on: with three IDs it is 1 during the first
    // lookup and 3 during the last, so the third reply ends the run.
    if (nextRemoteId >= remoteIds.size()) {
        finishSynchronization();
        finished = true;
        return;
    }
    takeRemoteId(nextRemoteId);
    finished = false;
    // The length is taken after "#" was removed. Such an ID goes through the timer, all others
    // through the event queue.
    if (currentRemoteId.size() == 36) {
        deferTimer->start(cloudIdDelay);
        return;
    }
    // Queued, whatever the ID: a lookup that reports before it returns must
    // not nest the next one's handling inside this one.
    const unsigned run = runNumber;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            // Checking running alone would not do: if the dialog was closed and opened again
            // before this call arrives, running is true once more, but runNumber has grown.
            if (running && run == runNumber)
                lookUpCurrent();
        },
        Qt::QueuedConnection);
}

// The index must be valid; callers check the list first. The list keeps its own spelling, as "#"
// is removed from a copy: "#1A2B" is looked up as "1A2B".
void Synchronize::takeRemoteId(int index)
{
    currentRemoteId = remoteIds.at(index);
    currentRemoteId.remove(QLatin1Char('#'));
    nextRemoteId = index + 1;
}

// Needs no run number, since endRun stops the timer and a later run cannot receive an earlier
// one's timeout.
void Synchronize::timerTimeOut()
{
    deferTimer->stop();
    if (running)
        lookUpCurrent();
}

void Synchronize::lookUpCurrent()
{
    download->downloadRegistration(currentRemoteId);
}

void Synchronize::writeMatch(RegistrationMatcher::Found how, const QString &remoteId,
                             const QString &studentId)
{
    // A remote registered to anyone stays as it is, unless the instructor
    // chose another owner for a partly matching name.
    if (how == RegistrationMatcher::Found::ChosenByAnyName) {
        // Owners are compared without regard to case: a remote held by "abc1" is left alone when
        // "ABC1" is chosen, but is moved when the owner is "xyz2".
        const auto owner = registeredRemotes.constFind(remoteId);
        if (owner == registeredRemotes.constEnd() || owner->compare(studentId, Qt::CaseInsensitive) != 0)
            registerRemote(remoteId, studentId);
        return;
    }
    if (!registeredRemotes.contains(remoteId))
        registerRemote(remoteId, studentId);
}

void Synchronize::registerRemote(const QString &remoteId, const QString &studentId)
{
    gradebook->replaceRemoteIDRegistration(remoteId, studentId);
    ++updatedCount;
}

// Leaves the dialog open to show the result. The Cancel button becomes Close here and gets its old
// text back when the next run starts.
void Synchronize::finishSynchronization()
{
    ui->label->hide();
    ui->progressBar->hide();
    ui->studentDone->setText(QStringLiteral("%1 %2 %3")
                                 .arg(tr("Synchronization complete."))
                                 .arg(updatedCount)
                                 .arg(tr("records were updated.")));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
    BXDEBUG << "sync: finished after" << studentIndex << "of" << studentCount << "lookups," << updatedCount
            << "records updated";
}
