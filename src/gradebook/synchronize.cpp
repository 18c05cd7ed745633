#include "gradebook/synchronize.h"

#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/rosterfilenotfound.h"
#include "remotes/sync/clsregistrationdownload.h"
#include "remotes/sync/webregistration.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

void Ui_Synchronize::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("Synchronize"));
    dialog->resize(720, 215);
    auto *layout = new QVBoxLayout(dialog);
    layout->addItem(new QSpacerItem(20, 22, QSizePolicy::Minimum, QSizePolicy::Fixed));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    layout->addWidget(progressBar);
    studentDone = new QLabel(dialog);
    studentDone->setObjectName(QStringLiteral("studentDone"));
    studentDone->setAlignment(Qt::AlignCenter);
    layout->addWidget(studentDone);
    layout->addItem(new QSpacerItem(20, 22, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *row = new QHBoxLayout;
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
    row->addWidget(buttonBox);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addLayout(row);
    layout->addItem(new QSpacerItem(20, 2, QSizePolicy::Minimum, QSizePolicy::Fixed));

    retranslateUi(dialog);
    studentDone->setText(QCoreApplication::translate("Synchronize", "Student 49 of 50"));
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_Synchronize::retranslateUi(QDialog *dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Synchronize", text); };
    dialog->setWindowTitle(tr("Synchronize"));
    label->setText(tr("Synchronizing student remote and Ballotix user registrations..."));
}

Synchronize::Synchronize(IWebClickerRegistrations *zuManager, ICloudRosterSource *cloudRoster,
                         BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook,
                         QWidget *parent)
    : QDialog(parent), ui(new Ui_Synchronize), gradebook(gradebook),
      download(new ClsRegistrationDownload(zuManager, cloudRoster, settings, variables, this)),
      registration(new WebRegistration(settings, &rosterList, this)), deferTimer(new QTimer(this))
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
    gradebook->clearPreviousRegistrations();

    registeredRemotes = gradebook->getRemoteIDStudentMap();
    rosterStudents = gradebook->getRegisteredStudents();
    rosterNames = gradebook->rosterNameMap;
    rosterFirstNames = gradebook->rosterFirstNames;
    rosterLastNames = gradebook->rosterLastNames;
    remoteIds = gradebook->getClearPreviousRegistrationsOnSync() ? gradebook->getAllSessionRemoteIDs()
                                                                 : gradebook->getUniqueUnRegisteredList();

    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    studentIndex = 0;
    updatedCount = 0;
    studentCount = remoteIds.size();
    ui->progressBar->setRange(0, studentCount);
    ui->progressBar->setValue(0);
    ui->studentDone->setText(tr("Student %1 of %2").arg(0).arg(studentCount));
    registration->m_ignoreAll = false;
    ++runNumber;
    running = true;
    BXDEBUG << "sync: IDs to look up:" << studentCount << "registrations:" << registeredRemotes.size()
            << "roster students:" << rosterStudents.size();

    if (remoteIds.isEmpty()) {
        finishSynchronization();
        exec();
        return;
    }
    takeRemoteId(0);
    ui->label->show();
    ui->progressBar->show();
    finished = false;
    download->clearRegistrations();
    download->downloadRegistration(currentRemoteId);
    exec();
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
    if (status != 0) {
        BXWARNING << "sync: lookup" << studentIndex + 1 << "of" << studentCount << "failed with" << status;
        QMessageBox box(QMessageBox::Warning, tr("Synchronize"),
                        tr("Failed to get student registration for Ballotix ID %1.").arg(currentRemoteId),
                        QMessageBox::Ok, this, Qt::WindowFlags(5));
        box.exec();
        return;
    }
    ++studentIndex;
    showProgress();
    QCoreApplication::processEvents();
    // Cancel may have been pressed meanwhile.
    if (!running)
        return;
    matchRegistrations();
    lookUpNext();
}

void Synchronize::showProgress()
{
    ui->progressBar->setValue(studentIndex);
    ui->studentDone->setText(tr("Student %1 of %2").arg(studentIndex).arg(studentCount));
}

void Synchronize::lookUpNext()
{
    if (nextRemoteId >= remoteIds.size()) {
        finishSynchronization();
        finished = true;
        return;
    }
    takeRemoteId(nextRemoteId);
    finished = false;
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
            if (running && run == runNumber)
                lookUpCurrent();
        },
        Qt::QueuedConnection);
}

void Synchronize::takeRemoteId(int index)
{
    currentRemoteId = remoteIds.at(index);
    currentRemoteId.remove(QLatin1Char('#'));
    nextRemoteId = index + 1;
}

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

void Synchronize::matchRegistrations()
{
    const QStringList remotes = download->getClickerIds();
    const QStringList studentIds = download->getStudentIds();
    const QStringList lastNames = download->getLastNames();
    const QStringList firstNames = download->getFirstNames();
    if (matchByStudentId(remotes, studentIds))
        return;
    if (matchByFullName(remotes, studentIds, lastNames, firstNames))
        return;
    matchByAnyName(remotes, studentIds, lastNames, firstNames);
}

bool Synchronize::matchByStudentId(const QStringList &remotes, const QStringList &studentIds)
{
    for (int i = 0; i < remotes.size(); ++i) {
        const QString studentId = studentIds.value(i);
        if (studentId.trimmed().isEmpty() || !rosterStudents.contains(studentId.toLower()))
            continue;
        if (!registeredRemotes.contains(remotes.at(i)))
            registerRemote(remotes.at(i), studentId.toLower());
        return true;
    }
    return false;
}

bool Synchronize::matchByFullName(const QStringList &remotes, const QStringList &studentIds,
                                  const QStringList &lastNames, const QStringList &firstNames)
{
    for (int i = 0; i < remotes.size(); ++i) {
        const QString name = firstNames.value(i) + QLatin1Char(' ') + lastNames.value(i);
        if (name.trimmed().isEmpty())
            continue;
        const auto namesakes = rosterNames.constFind(name.toLower());
        if (namesakes == rosterNames.constEnd())
            continue;
        if (namesakes->size() == 1) {
            if (!registeredRemotes.contains(remotes.at(i)))
                registerRemote(remotes.at(i), namesakes->first());
        } else if (!registration->m_ignoreAll &&
                   askInstructor(remotes.at(i), studentIds.value(i), lastNames.value(i),
                                 firstNames.value(i)) &&
                   !registeredRemotes.contains(registration->m_registrationId)) {
            registerRemote(registration->m_registrationId, registration->m_matchedStudentId.toLower());
        }
        return true;
    }
    return false;
}

bool Synchronize::matchByAnyName(const QStringList &remotes, const QStringList &studentIds,
                                 const QStringList &lastNames, const QStringList &firstNames)
{
    for (int i = 0; i < remotes.size(); ++i) {
        const QString first = firstNames.value(i);
        const QString last = lastNames.value(i);
        if (QString(first + QLatin1Char(' ') + last).trimmed().isEmpty())
            continue;
        if (!rosterFirstNames.contains(first.toLower()) && !rosterLastNames.contains(last.toLower()))
            continue;
        if (registration->m_ignoreAll || !askInstructor(remotes.at(i), studentIds.value(i), last, first))
            return true;
        const QString remote = registration->m_registrationId;
        const QString student = registration->m_matchedStudentId.toLower();
        const auto owner = registeredRemotes.constFind(remote);
        if (owner == registeredRemotes.constEnd() || owner->compare(student, Qt::CaseInsensitive) != 0)
            registerRemote(remote, student);
        return true;
    }
    return false;
}

bool Synchronize::askInstructor(const QString &remoteId, const QString &studentId, const QString &lastName,
                                const QString &firstName)
{
    registration->showUnmatchedRegistration(remoteId, studentId, lastName, firstName);
    return registration->m_accepted;
}

void Synchronize::registerRemote(const QString &remoteId, const QString &studentId)
{
    gradebook->replaceRemoteIDRegistration(remoteId, studentId);
    ++updatedCount;
}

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
