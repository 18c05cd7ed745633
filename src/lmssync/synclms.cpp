/*
 * Runs a gradebook sync with an LMS behind one progress dialog, either fetching the roster or
 * sending scores. A roster sync uses saved credentials or a log-in dialog, follows the client's
 * signals, then looks up the unregistered remote IDs one at a time and writes the matches to the
 * gradebook. A score sync readies a client and triggers the upload action; sending starts when
 * UploadSessionData signals it, and each completion signal sends the next step. The members
 * client, setup and syncFinished are shared by both. Ending the dialog goes through endLookup,
 * after which late lookup replies are ignored.
 */
#include "lmssync/synclms.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "core/lmsmanagement.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/progressform.h"
#include "gradebook/rosterfilenotfound.h"
#include "lms/lmsintegrator.h"
#include "lmssync/lmsclientfactory.h"
#include "lmssync/lmslogin.h"
#include "lmssync/lmslogincanvas.h"
#include "lmssync/lmslogind2l.h"
#include "lmssync/transmissionreport.h"
#include "lmssync/uploadcustomization.h"
#include "lmssync/uploadsessiondata.h"
#include "polling/actionlist.h"
#include "remotes/sync/clsregistrationdownload.h"
#include "remotes/sync/webregistration.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

void Ui_SyncLMS::setupUi(QDialog *dialog)
{
    const ProgressForm form = ProgressForm::build(dialog, "SyncLMS", "lblHeaderMessage", "lblDetailMsg");
    lblHeaderMessage = form.heading;
    progressBar = form.bar;
    lblDetailMsg = form.detail;
    buttonBox = form.buttonBox;
}

// download, matcher and timer are children of this dialog, while the report is parented to the
// window behind it and can show after the dialog has been accepted. The destructor therefore
// deletes the report itself. registrationMatcher keeps the address of roster, so each lookup has
// to refill that object in place.
SyncLMS::SyncLMS(IWebClickerRegistrations *zuManager, ICloudRosterSource *cloudRoster,
                 UploadSessionData *upload, ActionList *actions, BallotixSettings *settings,
                 BallotixVariables *variables, CourseGradebook *gradebook, QWidget *parent)
    : QDialog(parent), ui(new Ui_SyncLMS), upload(upload), actions(actions), settings(settings),
      variables(variables), gradebook(gradebook),
      download(new ClsRegistrationDownload(zuManager, cloudRoster, settings, variables, this)),
      matcher(new WebRegistration(settings, &rosterList, this)), report(new TransmissionReport(parent)),
      timer(new QTimer(this)),
      registrationMatcher(&roster, matcher,
                          [this](RegistrationMatcher::Found how, const QString &remoteId,
                                 const QString &studentId) { writeMatch(how, remoteId, studentId); })
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // Must follow setupUi, since it freezes the size the dialog has once the form is built.
    setFixedSize(size());
    timer->setSingleShot(true);
    resetForm();
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    download->m_syncFromGradebook = false;

    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &SyncLMS::abortSync);
    // The dialog sends these signals to itself within one thread, so the slots run inside the
    // emit, before the line after it.
    connect(this, &SyncLMS::onSyncNationalRegistrationStarted, this,
            &SyncLMS::syncNationalRegistrationStarted);
    connect(this, &SyncLMS::onSyncNationalRegistrationCompleted, this,
            &SyncLMS::syncNationalRegistrationCompleted);
    connect(download, &ClsRegistrationDownload::downloadRegistrationDone, this,
            &SyncLMS::downloadRegistrationDone);
    connect(timer, &QTimer::timeout, this, &SyncLMS::timerTimeOut);
    if (upload)
        connect(upload, &UploadSessionData::onStartUploadingScores, this, &SyncLMS::startUploadingScores);
    // The window's own close button ends a lookup as Cancel does.
    connect(this, &QDialog::finished, this, &SyncLMS::endLookup);
}

SyncLMS::~SyncLMS()
{
    endLookup();
    delete report;
    delete ui;
}

void SyncLMS::resetForm()
{
    ui->lblHeaderMessage->clear();
    ui->lblDetailMsg->clear();
    ui->progressBar->setMinimum(0);
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(true);
}

bool SyncLMS::refreshesItself(LMSType type)
{
    // The plugin clients, which LMSLogin logs in to.
    return LMSLogin::logsInByName(type);
}

void SyncLMS::displaySyncRosterWindow()
{
    setWindowTitle(tr("Sync Roster"));
    startSync(0);
}

void SyncLMS::displaySyncScoresWindow()
{
    setWindowTitle(tr("Sync Scores"));
    startSync(1);
}

// Mode 0 fetches the roster and any other value sends scores. The cancel and log-out flags are
// cleared here because they decide below whether a second roster pass follows.
void SyncLMS::startSync(int mode)
{
    loginCancelled = false;
    loggedOut = false;
    download->m_syncFromGradebook = false;
    if (mode != 0) {
        if (clsGlobalSettingsXml::getShowLMSSyncWarningAlert()) {
            QMessageBox box(QMessageBox::Information, tr("Sync Scores"), QString(), QMessageBox::NoButton,
                            parentWidget());
            box.setInformativeText(tr(
                "Please Note: For optimum performance, only upload final scores to your LMS. Attempting to "
                "upload modified scores at a later time may result in an error. Please contact your "
                "administrator if you encounter an error."));
            box.addButton(tr("Continue Sync"), QMessageBox::ActionRole);
            QAbstractButton *cancel = box.addButton(QMessageBox::Cancel);
            box.exec();
            if (box.clickedButton() == cancel) {
                // Cancelling the note ends the sync before a client is made or the upload action
                // is triggered.
                close();
                return;
            }
        }
        doLmsSyncAndCheckForUploadScores();
        return;
    }
    // Cleared once for the whole sync rather than for each pass, so startedRosterDownload clears
    // the old registrations at most once even when two passes run.
    registrationsCleared = false;
    // Read before the first pass, because the log-in may store a course and the answer would then
    // be different.
    const bool noCourseStored = settings->getSelectedCourseMapForLms().trimmed().isEmpty();
    // Without a stored course the first pass only logs in and stores the
    // course chosen; the second downloads its roster.
    if (doLmsSyncAndCheckForDownloadRoster() && noCourseStored && !loginCancelled && !loggedOut)
        doLmsSyncAndCheckForDownloadRoster();
}

// Returns false when there is no wizard file, when the set-up's type has no client, and after a
// plugin client's automatic download. The result matters to startSync only when no course was
// stored, and in that case the log-in road is the one taken.
bool SyncLMS::doLmsSyncAndCheckForDownloadRoster()
{
    // A score upload's client is done with once another sync starts.
    dropClient();
    resetForm();
    loginCancelled = false;
    if (!LMSManagement::isWizardFilePresent())
        return false;
    LMSConfig lmsConfig(QStringLiteral("./"));
    setup = gradebook->getCurrentAdminWizardConfig(setupIndex);

    const QString storedCourse = settings->getSelectedCourseMapForLms();
    // The course map "42|Biology" gives "42", and an empty one gives an empty id. The section map
    // is read the same way; a bare "7" comes through unchanged.
    const QString courseId = storedCourse.split(QLatin1Char('|')).value(0);
    const QString sectionId = settings->getSelectedSectionMapForLms().split(QLatin1Char('|')).value(0);
    const std::optional<LMSType> clientType = setup.clientType();
    if (!clientType) {
        BXDEBUG << "LMS sync: no client for this set-up's type";
        return false;
    }
    const LMSType type = *clientType;
    const bool courseStored = !storedCourse.trimmed().isEmpty();
    // Missing saved credentials are asked for, never sent empty.
    const bool result = lmsConfig.isAutoLogin() && courseStored && hasSavedCredentials(type)
                            ? automaticRosterRoad(type, courseId, sectionId)
                            : loginRosterRoad(type, sectionId, courseStored, courseId);
    // Plugin clients get their refresh here, once their dialog has closed and only if the sync
    // reached its end. For Canvas and D2L, abortSync does it when the finished dialog's button is
    // pressed.
    if (refreshesItself(type) && syncFinished)
        gradebook->refreshGradebook();
    return result;
}

// The caller has to see to the client's lifetime: the roster roads hold it in a unique_ptr, while
// the score upload keeps it in the client member until dropClient.
LMSIntegrator *SyncLMS::makeClient(LMSType type)
{
    return makeLmsClient(type, setup, setupIndex, this, gradebook);
}

// Canvas gets only the key and the URL; its other fields are set to empty so that leftovers in the
// set-up are not passed on. The one stored key is given both as the SSO key and as the token, for
// every type.
void SyncLMS::giveSavedCredentials(LMSIntegrator *lms, LMSType type) const
{
    const bool canvas = type == LMSCanvas;
    lms->setSsoKey(setup.ssoKey);
    lms->setUserName(canvas ? QString() : setup.UserName);
    lms->setPassword(canvas ? QString() : setup.Pwd);
    lms->setInstSsoKey(canvas ? QString() : setup.instSSOKey);
    lms->setLmsUrl(setup.URL);
    lms->setToken(setup.ssoKey);
    lms->setD2LUserId(canvas ? QString() : setup.D2L_Userid);
    lms->setD2LUserKey(canvas ? QString() : setup.D2L_Userkey);
}

// Tells whether a log-in without questions can be tried. Canvas needs its key and D2L both its
// user id and user key. The other types need a user name and one secret, and a stored SSO key
// decides which: with it the institution key must be there, and a saved password does not make up
// for a missing one.
bool SyncLMS::hasSavedCredentials(LMSType type) const
{
    const bool withSsoKey = !setup.ssoKey.trimmed().isEmpty();
    if (type == LMSCanvas)
        return withSsoKey;
    if (type == LMSD2L)
        return !setup.D2L_Userid.trimmed().isEmpty() && !setup.D2L_Userkey.trimmed().isEmpty();
    return !setup.UserName.trimmed().isEmpty() &&
           !(withSsoKey ? setup.instSSOKey.trimmed() : setup.Pwd).isEmpty();
}

// Each road calls this before it starts the download, since a signal sent from within the download
// call would otherwise go unheard.
void SyncLMS::connectRoster(LMSIntegrator *lms)
{
    connect(lms, &LMSIntegrator::on_startedRosterDownload, this, &SyncLMS::startedRosterDownload);
    connect(lms, &LMSIntegrator::on_receivedRosterData, this, &SyncLMS::receivedRosterData);
    connect(lms, &LMSIntegrator::on_processedStudentRoster, this, &SyncLMS::processedStudentRoster);
    connect(lms, &LMSIntegrator::on_processRosterCompleted, this, &SyncLMS::processRosterCompleted);
    connect(lms, &LMSIntegrator::on_CustomMessage, this, &SyncLMS::CustomMessage);
}

void SyncLMS::showValidationError(const QString &text)
{
    QMessageBox box(QMessageBox::Information, tr("Validation Error"), QString(), QMessageBox::Ok, this);
    // The text is known only at run time, so it appears translated when the catalogue holds
    // exactly that text and unchanged otherwise.
    box.setInformativeText(tr(text.toUtf8().constData()));
    box.exec();
}

// Takes one of two shapes. A plugin client answers by signals, so the dialog's own event loop runs
// until it is closed, and the client lives until then. Canvas and D2L calls hand back an error
// text when they return, so the dialog is merely shown beside them.
bool SyncLMS::automaticRosterRoad(LMSType type, const QString &courseId, const QString &sectionId)
{
    const QString folder = settings->getCurrentCoursePath();
    if (refreshesItself(type)) {
        std::unique_ptr<LMSIntegrator> lms(makeClient(type));
        giveSavedCredentials(lms.get(), type);
        connectRoster(lms.get());
        // The reply comes while the dialog runs.
        lms->downloadCourseRoster(folder, courseId, false);
        exec();
        return false;
    }
    show();
    std::unique_ptr<LMSIntegrator> lms(makeClient(type));
    // Lets abortSync reach the client while the download is running. The unique_ptr still owns it.
    client = lms.get();
    giveSavedCredentials(lms.get(), type);
    connectRoster(lms.get());
    QString text;
    if (type == LMSCanvas) {
        // The second argument changes meaning with the type: for a Canvas section it is the
        // section id, with an empty enrollment list, while the D2L branch below passes the course
        // id.
        text = sectionId.isEmpty() ? lms->downloadCourseRoster(folder, courseId, true)
                                   : lms->downloadSectionRoster(folder, sectionId.trimmed(), {}, true);
    } else if (sectionId.isEmpty()) {
        text = lms->downloadCourseRoster(folder, courseId, true);
    } else {
        // D2L needs two steps for a section: its enrollment is fetched first and then narrows the
        // course's roster request.
        const QList<QVariant> enrollment = lms->downloadSectionEnrollment(folder, courseId, sectionId, true);
        text = lms->downloadSectionRoster(folder, courseId, enrollment, true);
    }
    if (!text.trimmed().isEmpty())
        showValidationError(text);
    // Must be reset before the unique_ptr frees the client, or the next dropClient would delete it
    // a second time.
    client = nullptr;
    return true;
}

// Asks the user to log in and then downloads, if the log-in left a course id in the client.
// Without a stored course the log-in gets no client to fill, so the download is skipped and
// startSync makes its second pass, which takes whichever road the settings then allow. Returns
// true in every case; a cancel is told through loginCancelled.
bool SyncLMS::loginRosterRoad(LMSType type, const QString &sectionId, bool courseStored,
                              const QString &storedCourseId)
{
    const QString folder = settings->getCurrentCoursePath();
    std::unique_ptr<LMSIntegrator> lms(makeClient(type));
    // Without a stored course the log-in only stores the one chosen.
    LMSIntegrator *given = courseStored ? lms.get() : nullptr;
    if (refreshesItself(type)) {
        LMSLogin login(settings, variables, setup, unsigned(setupIndex), true, given, parentWidget());
        login.exec();
        if (!login.cancelled) {
            // Lets waiting events, such as repaints after the log-in window has gone, be handled
            // before the next dialog opens.
            QCoreApplication::processEvents();
            if (!lms->courseId.trimmed().isEmpty()) {
                connectRoster(lms.get());
                lms->downloadCourseRoster(folder, lms->courseId, false);
                exec();
            }
        } else {
            loginCancelled = true;
            // Once set, the log-out flag is kept; startSync makes no second pass when either flag
            // is set.
            loggedOut = loggedOut || login.loggedOut;
        }
        login.close();
        return true;
    }

    client = lms.get();
    std::unique_ptr<QDialog> login;
    bool cancelled = false;
    if (type == LMSCanvas) {
        auto *canvas =
            new LmsLoginCanvas(settings, variables, setup, unsigned(setupIndex), true, given, parentWidget());
        login.reset(canvas);
        canvas->exec();
        cancelled = canvas->cancelled;
    } else {
        auto *d2l =
            new LmsLoginD2L(settings, variables, setup, unsigned(setupIndex), true, given, parentWidget());
        login.reset(d2l);
        d2l->exec();
        cancelled = d2l->cancelled;
    }
    // Only hidden here; the log-in object stays alive until the method returns.
    login->hide();
    if (cancelled) {
        close();
        // The local unique_ptr is about to free this client, so the member must not keep pointing
        // at it.
        client = nullptr;
        loginCancelled = true;
        return true;
    }
    if (!lms->courseId.trimmed().isEmpty()) {
        connectRoster(lms.get());
        show();
        QString text;
        if (type == LMSCanvas) {
            text = sectionId.isEmpty() ? lms->downloadCourseRoster(folder, storedCourseId, false)
                                       : lms->downloadSectionRoster(folder, sectionId.trimmed(), {}, false);
            setVisible(true);
            raise();
            repaint();
        } else {
            // The D2L download goes by the course id the log-in put into the client, not by the
            // stored one passed in.
            text = lms->downloadCourseRoster(folder, lms->courseId, false);
        }
        // An empty text means there is nothing to report; the progress and the result have come by
        // signals already.
        if (!text.trimmed().isEmpty())
            showValidationError(text);
    }
    login->close();
    client = nullptr;
    return true;
}

// Frees the client of an earlier score upload. After a roster sync the member is already null, and
// deleting null does nothing.
void SyncLMS::dropClient()
{
    delete client;
    client = nullptr;
}

// ---- score upload

bool SyncLMS::doLmsSyncAndCheckForUploadScores()
{
    resetForm();
    // The upload outlives the call that prepares it, so its client stays in the member, and the
    // previous one must go before a new one is stored.
    dropClient();
    if (!LMSManagement::isWizardFilePresent())
        return false;
    LMSConfig lmsConfig(QStringLiteral("./"));
    setup = gradebook->getCurrentAdminWizardConfig(setupIndex);
    const std::optional<LMSType> clientType = setup.clientType();
    if (!clientType) {
        BXDEBUG << "LMS sync: no client for this set-up's type";
        return false;
    }
    const LMSType type = *clientType;
    const bool courseStored = !settings->getSelectedCourseMapForLms().trimmed().isEmpty();
    // Any one of the three missing leads to the log-in dialog: automatic log-in switched off, no
    // stored course, or incomplete credentials.
    if (!lmsConfig.isAutoLogin() || !courseStored || !hasSavedCredentials(type)) {
        // Unlike the roster's log-in road, the client is passed to the log-in dialog even when no
        // course is stored yet.
        client = makeClient(type);
        client->setLmsUrl(setup.URL);
        bool cancelled = false;
        if (refreshesItself(type)) {
            LMSLogin login(settings, variables, setup, unsigned(setupIndex), true, client, parentWidget());
            login.exec();
            cancelled = login.cancelled;
        } else if (type == LMSCanvas) {
            LmsLoginCanvas login(settings, variables, setup, unsigned(setupIndex), true, client,
                                 parentWidget());
            login.exec();
            cancelled = login.cancelled;
        } else {
            LmsLoginD2L login(settings, variables, setup, unsigned(setupIndex), true, client, parentWidget());
            login.exec();
            cancelled = login.cancelled;
        }
        // After a cancelled log-in the client is neither connected nor used for an upload; the
        // next sync drops it.
        if (!cancelled)
            connectForUpload(client);
        return true;
    }
    if (type == LMSD2L) {
        QMessageBox box(
            QMessageBox::NoIcon, QString(),
            tr("If you have \"non-students\" (such as teaching assistants, admins) in your roster, "
               "please remove them from the roster before uploading. Only student scores can be "
               "uploaded."),
            QMessageBox::Cancel, parentWidget());
        QPushButton *proceed = box.addButton(tr("Continue"), QMessageBox::ActionRole);
        box.setDefaultButton(proceed);
        box.exec();
        // Any answer but Continue ends here, before a client has been made.
        if (box.clickedButton() != proceed)
            return false;
    }
    client = makeClient(type);
    giveSavedCredentials(client, type);
    client->setLmsUrl(setup.URL);
    // These calls come after giveSavedCredentials so that the trimmed values replace the stored
    // ones: " ann " is sent as "ann". For Canvas the three fields stay empty.
    client->setUserName(type == LMSCanvas ? QString() : setup.UserName.trimmed());
    client->setPassword(type == LMSCanvas ? QString() : setup.Pwd.trimmed());
    client->setSsoKey(setup.ssoKey.trimmed());
    client->setInstSsoKey(type == LMSCanvas ? QString() : setup.instSSOKey.trimmed());
    connectForUpload(client);
    return false;
}

// The connections have to be in place before the action is triggered, because the upload that
// follows reports its end only through these signals.
void SyncLMS::connectForUpload(LMSIntegrator *lms)
{
    connect(lms, &LMSIntegrator::on_noScoresToUpload, this, &SyncLMS::noScoresToUpload);
    connect(lms, &LMSIntegrator::on_completedGradesUpload, this, &SyncLMS::completedGradesUpload);
    connect(lms, &LMSIntegrator::on_errReturnedGradesUpload, this, &SyncLMS::errReturnedGradesUpload);
    triggerUploadScoresAction();
}

// Sets off the upload action, if the action list exists and holds it. The result is true either
// way, so it does not tell whether anything was triggered.
bool SyncLMS::triggerUploadScoresAction()
{
    if (QAction *uploadScores =
            actions ? actions->actions.value(UploadCustomization::uploadActionId) : nullptr)
        uploadScores->trigger();
    return true;
}

void SyncLMS::startUploadingScores()
{
    // UploadSessionData may signal when no sync has prepared a client; nothing is sent then.
    if (!client || !upload)
        return;
    syncFinished = false;
    uploadCourseId = settings->getSelectedCourseMapForLms().split(QLatin1Char('|')).value(0).trimmed();
    const QString sectionId =
        settings->getSelectedSectionMapForLms().split(QLatin1Char('|')).value(0).trimmed();
    errorRows.clear();
    gradeRows = upload->gradeRows;
    pointsRows = upload->pointsRows;
    // One row is not counted as a student, so 31 rows make 30 students.
    totalStudents = gradeRows.size() - 1;
    ui->lblHeaderMessage->setText(tr("Uploading scores to LMS server"));
    ui->lblDetailMsg->setAlignment(Qt::AlignCenter);
    ui->lblDetailMsg->setWordWrap(false);
    ui->lblDetailMsg->setText(tr("Student %1 of %2").arg(0).arg(totalStudents));
    ui->progressBar->setMinimum(0);
    // With no rows at all totalStudents is -1, and qMax keeps the bar's maximum from going below
    // 0.
    ui->progressBar->setMaximum(qMax(totalStudents, 0));
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(true);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // This class sets the student and the step only here. completedGradesUpload passes the same
    // two members back to the client for every further request.
    currentStudent = 1;
    uploadStep = 1;
    // All three conditions are needed: a Canvas set-up, a stored section and the set-up's own
    // switch. Otherwise the section id is emptied below, so the scores go to the course.
    const bool toSection =
        setup.clientType() == LMSCanvas && !sectionId.isEmpty() && setup.Canvas_UploadScoreToSection;
    client->uploadToSection = toSection;
    client->uploadSectionId = toSection ? sectionId : QString();
    BXDEBUG << "LMS sync: uploading" << totalStudents << "rows";
    client->resetUploadTally();
    const QString result =
        client->uploadGrades(gradeRows, pointsRows, uploadCourseId, currentStudent, uploadStep, false);
    // A refusal already opened the report with its rows.
    if (result != LMSIntegrator::existingAssignmentText)
        exec();
    // exec returns only when the dialog closes, so in the usual case the action becomes available
    // again after the upload has ended or been cancelled.
    if (QAction *syncScores =
            actions ? actions->actions.value(UploadSessionData::syncScoresActionId) : nullptr)
        syncScores->setEnabled(true);
}

// Drives the upload: each signal either sends the next request or ends the run. With 30 students
// it goes on while currentStudent is at most 30 and no row has failed; the first signal past that,
// still without errors, gives the success message.
void SyncLMS::completedGradesUpload(QList<QStringList> errorList)
{
    // Appends the rows to those of earlier signals, so an error met once stays on record until the
    // next upload starts.
    errorRows << errorList;
    if (currentStudent <= totalStudents && errorRows.isEmpty()) {
        ui->progressBar->setValue(currentStudent);
        ui->lblDetailMsg->setText(tr("Student %1 of %2").arg(currentStudent).arg(totalStudents));
        client->uploadGrades(gradeRows, pointsRows, uploadCourseId, currentStudent, uploadStep, false);
        return;
    }
    // The lists must match exactly. If the LMS refused even one row besides those the client held
    // back, they differ and the upload counts as refused below.
    if (!errorRows.isEmpty() && errorRows == client->unsentRows) {
        // Everything sent went; the report names the students left out.
        BXDEBUG << "LMS sync:" << client->scoresSent << "scores sent," << errorRows.size() << "held back";
        finishUpload(tr("Scores uploaded successfully: %1 sent, %2 not sent (the roster has no LMS id for "
                        "their students; the transmission report names them).")
                         .arg(client->scoresSent)
                         .arg(errorRows.size()),
                     Qt::AlignLeft | Qt::AlignVCenter, true);
        report->rows = errorRows;
        report->displayTransmissionReportWindow();
        return;
    }
    if (!errorRows.isEmpty()) {
        BXDEBUG << "LMS sync: the LMS refused" << errorRows.size() << "rows";
        // Closes the progress dialog first, so the report stands alone. In the held-back case
        // above the dialog stays open with its summary.
        accept();
        report->rows = errorRows;
        report->displayTransmissionReportWindow();
        return;
    }
    finishUpload(tr("Scores uploaded successfully."), Qt::AlignCenter, false);
}

void SyncLMS::errReturnedGradesUpload(QNetworkReply::NetworkError errorCode, QString errorStr)
{
    // The error code goes to the log only; the user sees the client's text.
    BXDEBUG << "LMS sync: the upload failed with" << int(errorCode);
    finishUpload(tr(errorStr.toUtf8().constData()), Qt::AlignLeft | Qt::AlignVCenter, true);
}

void SyncLMS::noScoresToUpload()
{
    finishUpload(tr("No scores to upload: the chosen sessions hold no score for a student of this LMS "
                    "course. Choose other sessions, or sync the roster, and upload again."),
                 Qt::AlignCenter, true);
}

// Leaves the dialog open with the outcome and turns Cancel into Close. It does not touch
// syncFinished, which startUploadingScores set to false, so pressing Close after an upload does
// not refresh the gradebook.
void SyncLMS::finishUpload(const QString &detail, Qt::Alignment alignment, bool wrap)
{
    ui->lblHeaderMessage->clear();
    ui->lblDetailMsg->setAlignment(alignment);
    ui->lblDetailMsg->setWordWrap(wrap);
    ui->lblDetailMsg->setText(detail);
    ui->progressBar->setVisible(false);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
}

// ---- download progress

void SyncLMS::startedRosterDownload()
{
    // Only now, so that a cancelled log-in leaves the registrations as they were.
    if (!registrationsCleared) {
        registrationsCleared = true;
        gradebook->clearPreviousRegistrations();
    }
    ui->lblHeaderMessage->setText(tr("Downloading roster from LMS server"));
    ui->lblDetailMsg->setText(
        tr("This might take several minutes depending on the size of the roster and your connection speed."));
    ui->progressBar->setMinimum(0);
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(true);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // While this is false, abortSync returns before its refresh, so a roster cancelled halfway is
    // not taken for a finished one.
    syncFinished = false;
}

void SyncLMS::receivedRosterData(QString pVarTotalStudents)
{
    ui->lblHeaderMessage->setText(tr("Received roster information, processing..."));
    ui->lblDetailMsg->clear();
    ui->progressBar->setMinimum(0);
    // The count arrives as text; one that is not a number becomes 0.
    ui->progressBar->setMaximum(pVarTotalStudents.toInt());
    ui->progressBar->setVisible(true);
    syncFinished = false;
}

// Also shows the progress of the registration lookup, which passes page 1 of 1 and counts IDs
// instead of students.
void SyncLMS::processedStudentRoster(QString pVarCurrentPage, QString pVarMaxPages, QString pVarCurrent,
                                     QString pVarMax)
{
    ui->lblHeaderMessage->setText(QStringLiteral("Received roster information, processing... - page %1 of %2")
                                      .arg(pVarCurrentPage, pVarMaxPages));
    ui->lblDetailMsg->setText(QStringLiteral("Student %1 Of %2").arg(pVarCurrent, pVarMax));
    ui->progressBar->setValue(pVarCurrent.toInt());
    ui->progressBar->setVisible(true);
    syncFinished = false;
}

void SyncLMS::CustomMessage(QString pVarHdrMessage, QString pVarMessageDetail)
{
    ui->lblHeaderMessage->setText(pVarHdrMessage);
    ui->lblDetailMsg->setText(pVarMessageDetail);
}

// ---- registration lookup

void SyncLMS::processRosterCompleted(QList<QString> unregisteredRemoteIDList)
{
    // A roster that did not come ends the sync: the client tells why, and
    // nothing is looked up.
    if (auto *lms = qobject_cast<LMSIntegrator *>(sender()); lms && lms->rosterFailed) {
        BXDEBUG << "LMS sync: the roster download failed; no lookup";
        lookupFinished = true;
        endWithMessage(QString());
        return;
    }
    // With the skip setting on, an 8-character ID is dropped and a 36-character one kept. The
    // count is taken after this, so the progress total covers just the IDs that will be looked up.
    QList<QString> ids = unregisteredRemoteIDList;
    // Remote IDs of 8 characters are then left to the gradebook's own sync.
    if (settings->getSkipNationalSync())
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](const QString &id) { return id.size() < 36; }),
                  ids.end());
    syncFinished = true;
    lookedUpCount = 1;
    toLookUpCount = ids.size();
    BXDEBUG << "LMS sync: roster downloaded, IDs to look up:" << toLookUpCount;
    // With nothing to look up, the sync goes straight to its closing message and no registration
    // is requested.
    if (ids.isEmpty()) {
        lookupFinished = true;
        emit onSyncNationalRegistrationCompleted();
        return;
    }
    lookupFinished = false;
    ui->lblHeaderMessage->setText(tr("Received roster information, processing..."));
    ui->lblDetailMsg->clear();
    ui->progressBar->setMinimum(0);
    ui->progressBar->setMaximum(toLookUpCount);
    ui->progressBar->setVisible(true);
    // The sync counts as unfinished again until the lookup ends, although the roster itself is
    // already in.
    syncFinished = false;
    processedStudentRoster(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                           QString::number(toLookUpCount));
    emit onSyncNationalRegistrationStarted(ids);
}

// Prepares one lookup run and sends its first request. The roster is loaded anew because the
// download has just changed it, and the maps taken from it are what the replies are matched
// against.
void SyncLMS::syncNationalRegistrationStarted(QList<QString> unregisteredRemoteIDList)
{
    BXDEBUG << "LMS sync: looking up" << unregisteredRemoteIDList.size() << "IDs";
    idsToLookUp = unregisteredRemoteIDList;
    nextId = 0;
    gradebook->loadRosterAndRegistration();
    if (gradebook->isRosterFileMissing()) {
        showRosterFileNotFound(this);
        lookupFinished = true;
        emit onSyncNationalRegistrationCompleted();
        return;
    }
    // Filled in place, since registrationMatcher was given the address of this object in the
    // constructor.
    roster.names = gradebook->rosterNameMap;
    roster.firstNames = gradebook->rosterFirstNames;
    roster.lastNames = gradebook->rosterLastNames;
    remoteIdsToStudents = gradebook->getRemoteIDStudentMap();
    roster.students = gradebook->getRegisteredStudents();
    download->clearRegistrations();
    matcher->m_ignoreAll = false;
    // Gives this run its own number. A queued lookup carries the number it was made under, so one
    // left over from run 3 does nothing once run 4 has begun.
    ++runNumber;
    lookupRunning = true;
    if (nextId >= idsToLookUp.size())
        return;
    // The first ID is requested without the pause that lookUpNext gives to 36-character IDs.
    // lookupRunning has to be true by now, because downloadRegistrationDone ignores replies
    // outside a run.
    takeNextId();
    lookupFinished = false;
    download->downloadRegistration(currentId);
}

// Needs nextId to be below the list's size, which both callers check first. The "#" is taken out
// here, so "#1A2B3C4D" is requested as "1A2B3C4D", and lookUpNext measures the length without it.
void SyncLMS::takeNextId()
{
    currentId = idsToLookUp.at(nextId++);
    currentId.remove(QLatin1Char('#'));
}

// Handles the reply for currentId, where 0 means success. A good reply is matched, which may call
// writeMatch, and then the next ID is taken; a failed one ends the whole run instead of skipping
// to the next.
void SyncLMS::downloadRegistrationDone(int success)
{
    // A reply heard after the run ended writes nothing.
    if (!lookupRunning)
        return;
    ++lookedUpCount;
    processedStudentRoster(QStringLiteral("1"), QStringLiteral("1"), QString::number(lookedUpCount),
                           QString::number(toLookUpCount));
    if (success != 0) {
        // The counter has already moved on, so one less names the failed lookup: the first reply
        // raises it from 1 to 2 and is logged as 1.
        BXWARNING << "LMS sync: lookup" << lookedUpCount - 1 << "of" << toLookUpCount << "failed with"
                  << success;
        QMessageBox box(QMessageBox::Warning, tr("Synchronize"),
                        tr("Failed to get student registration for Ballotix ID %1.").arg(currentId),
                        QMessageBox::Ok, this);
        box.setInformativeText(tr("Check the internet connection, then sync the roster again."));
        box.exec();
        // The lookup and the sync end here, with the failure's words and Close.
        lookupRunning = false;
        lookupFinished = true;
        endWithMessage(tr("Failed to get student registration for Ballotix ID %1.").arg(currentId));
        return;
    }
    BXDEBUG << "LMS sync: registrations found:" << download->getClickerIds().size();
    registrationMatcher.match(download);
    lookUpNext();
}

void SyncLMS::lookUpNext()
{
    // Checked again because the match comes between the reply and this call, and the run may have
    // been ended in the meantime.
    if (!lookupRunning)
        return;
    if (nextId >= idsToLookUp.size()) {
        lookupFinished = true;
        // Cleared before the emit, so the run is already over when the closing slot runs.
        lookupRunning = false;
        emit onSyncNationalRegistrationCompleted();
        return;
    }
    takeNextId();
    lookupFinished = false;
    if (currentId.size() == 36) {
        // IDs of 36 characters are spaced out by the timer; currentId stays in place until it
        // fires, so the slot needs no argument.
        timer->start(cloudIdDelay);
        return;
    }
    // Queued, not nested: a lookup may report before it returns.
    const unsigned run = runNumber;
    QMetaObject::invokeMethod(
        this, [this, run] { lookUpCurrent(run); }, Qt::QueuedConnection);
}

// Drops a queued lookup whose run was cancelled, or replaced by a newer one, before the event loop
// reached it.
void SyncLMS::lookUpCurrent(unsigned run)
{
    if (lookupRunning && run == runNumber)
        download->downloadRegistration(currentId);
}

void SyncLMS::timerTimeOut()
{
    timer->stop();
    // The current run number will do here, because endLookup stops the timer and no timeout of an
    // ended run is left to arrive.
    lookUpCurrent(runNumber);
}

void SyncLMS::writeMatch(RegistrationMatcher::Found how, const QString &remoteId, const QString &studentId)
{
    // A remote registered to anyone stays as it is when matched by student
    // ID; a match by name moves it unless it is that student's already.
    if (how == RegistrationMatcher::Found::ByStudentId) {
        // A remote that belongs to student 17 stays there even when the reply's student ID points
        // to 42.
        if (!remoteIdsToStudents.contains(remoteId))
            registerRemote(remoteId, studentId);
        return;
    }
    // An unregistered remote yields an empty student here, which differs from the match and so
    // gets registered. Case is ignored: "ab12" and "AB12" are one student, and nothing is
    // rewritten.
    if (remoteIdsToStudents.value(remoteId).compare(studentId, Qt::CaseInsensitive) != 0)
        registerRemote(remoteId, studentId);
}

void SyncLMS::registerRemote(const QString &remoteId, const QString &studentId)
{
    gradebook->replaceRemoteIDRegistration(remoteId, studentId);
    // Keeps the local map in step with the gradebook, so later replies of the same run see this
    // registration.
    remoteIdsToStudents.insert(remoteId, studentId);
}

// Ends a roster sync that failed partway. syncFinished still becomes true, so the refresh that
// follows a finished sync also happens here and shows what had been written before the failure.
void SyncLMS::endWithMessage(const QString &message)
{
    ui->lblHeaderMessage->clear();
    ui->lblDetailMsg->setText(message);
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(false);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
    syncFinished = true;
}

void SyncLMS::syncNationalRegistrationCompleted()
{
    ui->lblHeaderMessage->clear();
    ui->lblDetailMsg->setText(QStringLiteral("Student roster downloaded successfully."));
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(false);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
    syncFinished = true;
}

// Stops further lookups but does not abort a request already sent; its reply is dropped by
// downloadRegistrationDone. Calling it again changes nothing, which matters because Cancel, the
// finished signal and the destructor can each come here.
void SyncLMS::endLookup()
{
    lookupRunning = false;
    timer->stop();
}

// Serves the button both as Cancel during a sync and as Close after it. syncFinished tells the two
// apart: only a finished sync goes on to the refresh.
void SyncLMS::abortSync()
{
    // The member is set during Canvas and D2L roster downloads and for score uploads; at other
    // times there is no client to flag.
    if (client)
        client->setFlag(true);
    // Cancel ends the lookup at once: its running request, a deferred one
    // and every later ID.
    if (lookupRunning)
        download->abortDownload();
    endLookup();
    if (!syncFinished)
        return;
    if (!LMSManagement::isWizardFilePresent())
        return;
    LMSConfig lmsConfig(QStringLiteral("./"));
    setup = gradebook->getCurrentAdminWizardConfig(setupIndex);
    // Plugin types are left out because their refresh comes in doLmsSyncAndCheckForDownloadRoster
    // once the dialog has closed; doing it here as well would run it twice.
    const std::optional<LMSType> type = setup.clientType();
    if (!type || !refreshesItself(*type))
        gradebook->refreshGradebook();
}
