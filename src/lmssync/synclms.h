#pragma once

#include "core/adminwizardconfig.h"
#include "gradebook/registrationmatcher.h"
#include "remotes/carddata.h"
#include "remotes/sync/irosterstudentlist.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QSet>
#include <QString>
#include <QStringList>

class ActionList;
class BallotixSettings;
class BallotixVariables;
class ClsRegistrationDownload;
class CourseGradebook;
class ICloudRosterSource;
class IWebClickerRegistrations;
class LMSIntegrator;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTimer;
class TransmissionReport;
class UploadSessionData;
class WebRegistration;

struct Ui_SyncLMS
{
    QLabel *lblHeaderMessage = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *lblDetailMsg = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
};

// The gradebook's LMS sync: a small progress dialog that drives an LMS
// client of the current set-up. The roster sync downloads the stored course
// (or section) roster into the course folder, logging in first unless the
// set-up logs in by itself, and then looks the unregistered remote IDs the
// client reported up in the registration service, one at a time, writing
// the matches to the course's registrations. Made once; GUI thread only.
// Logs hold counts, never names, IDs or rows.
class SyncLMS : public QDialog
{
    Q_OBJECT
public:
    // A cloud ID waits this long before its lookup (milliseconds).
    static constexpr int cloudIdDelay = 10;

    SyncLMS(IWebClickerRegistrations *zuManager, ICloudRosterSource *cloudRoster, UploadSessionData *upload,
            ActionList *actions, BallotixSettings *settings, BallotixVariables *variables,
            CourseGradebook *gradebook, QWidget *parent = nullptr);
    ~SyncLMS() override;

    Ui_SyncLMS &form() { return *ui; }
    ClsRegistrationDownload *downloader() const { return download; }
    WebRegistration *webRegistration() const { return matcher; }
    TransmissionReport *transmissionReport() const { return report; }
    QTimer *lookupTimer() const { return timer; }
    LMSIntegrator *currentClient() const { return client; }

    bool isSyncFinished() const { return syncFinished; }
    bool isLookupFinished() const { return lookupFinished; }
    bool wasLoginCancelled() const { return loginCancelled; }
    const QList<QStringList> &uploadErrorRows() const { return errorRows; }
    int lookedUp() const { return lookedUpCount; }
    int toLookUp() const { return toLookUpCount; }

signals:
    void onSyncNationalRegistrationStarted(QList<QString> unregisteredRemoteIDList);
    void onSyncNationalRegistrationCompleted();

public slots:
    void displaySyncRosterWindow();
    void displaySyncScoresWindow();
    void startedRosterDownload();
    void receivedRosterData(QString pVarTotalStudents);
    void processedStudentRoster(QString pVarCurrentPage, QString pVarMaxPages, QString pVarCurrent,
                                QString pVarMax);
    void processRosterCompleted(QList<QString> unregisteredRemoteIDList);
    void syncNationalRegistrationStarted(QList<QString> unregisteredRemoteIDList);
    void syncNationalRegistrationCompleted();
    void CustomMessage(QString pVarHdrMessage, QString pVarMessageDetail);
    void startUploadingScores();
    void noScoresToUpload();
    void completedGradesUpload(QList<QStringList> errorList);
    void errReturnedGradesUpload(QNetworkReply::NetworkError errorCode, QString errorStr);
    void abortSync();
    void downloadRegistrationDone(int success);
    void timerTimeOut();

protected:
    void startSync(int mode);
    bool doLmsSyncAndCheckForDownloadRoster();
    bool doLmsSyncAndCheckForUploadScores();
    bool triggerUploadScoresAction();

private:
    bool automaticRosterRoad(LMSType type, const QString &courseId, const QString &sectionId);
    bool loginRosterRoad(LMSType type, const QString &sectionId, bool courseStored,
                         const QString &storedCourseId);
    LMSIntegrator *makeClient(LMSType type);
    void giveSavedCredentials(LMSIntegrator *client, LMSType type) const;
    void connectRoster(LMSIntegrator *client);
    void showValidationError(const QString &text);
    void resetForm();
    // Ends a roster sync: the message alone (may be empty), no bar, Close.
    void endWithMessage(const QString &message);
    // The set-up holds the saved credentials an automatic log-in of the type
    // needs; otherwise the log-in dialog asks.
    bool hasSavedCredentials(LMSType type) const;
    // The lookup of the current ID, unless its run has ended.
    void lookUpCurrent(unsigned run);
    void lookUpNext();
    void takeNextId();
    void writeMatch(RegistrationMatcher::Found how, const QString &remoteId, const QString &studentId);
    void registerRemote(const QString &remoteId, const QString &studentId);
    void endLookup();
    static bool refreshesItself(LMSType type);
    void connectForUpload(LMSIntegrator *lms);
    void finishUpload(const QString &detail, Qt::Alignment alignment, bool wrap);
    void dropClient();

    Ui_SyncLMS *ui;
    UploadSessionData *upload;
    ActionList *actions;
    BallotixSettings *settings;
    BallotixVariables *variables;
    CourseGradebook *gradebook;
    LMSRosterStudentList rosterList;
    ClsRegistrationDownload *download;
    WebRegistration *matcher;
    TransmissionReport *report;
    QTimer *timer;

    bool loggedOut = false;
    bool loginCancelled = false;
    // Registrations are cleared once per roster sync, when its download starts.
    bool registrationsCleared = false;

    // The lookup's copies of the gradebook's maps.
    RosterLookups roster;
    QMap<QString, QString> remoteIdsToStudents;
    RegistrationMatcher registrationMatcher;
    QStringList idsToLookUp;
    int nextId = 0;
    QString currentId;
    bool lookupFinished = true;
    // Counts lookup runs; a reply or a deferred lookup of a run that has
    // ended does nothing.
    unsigned runNumber = 0;
    bool lookupRunning = false;
    int lookedUpCount = 0;
    int toLookUpCount = 0;

    // The score upload's tables and progress.
    QMap<int, QStringList> gradeRows;
    QMap<int, QStringList> pointsRows;
    QString uploadCourseId;
    int currentStudent = 0;
    int totalStudents = 0;
    int uploadStep = 1;
    QList<QStringList> errorRows;

    // The running job's client; the score road keeps its client until the
    // next sync.
    LMSIntegrator *client = nullptr;
    AdminWizardConfig setup;
    int setupIndex = 0;
    bool syncFinished = true;
};
