#pragma once

#include "core/adminwizardconfig.h"
#include "lms/httpcommunication.h"

#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class CourseGradebook;

// The base of the LMS clients: the request object, the set-up it was made
// for, the credential texts the sync dialogs fill in and the signals the
// dialogs follow, with what every client shares: the remote-ID merge after a
// roster download, the roster file writer and the grade upload document.
// Asynchronous replies of `communication` reach the two reply slots, which
// each client overrides. Credentials are never logged.
//
// Upload tables are those of the score exports: row 0 the header (cells from
// 4 on the column keys such as "3_Total" or "Aggregate_Perf"), scores as
// C-locale decimal text or "NV"; the session table maps a session number to
// total, name, performance, participation points and the date ("/").
class LMSIntegrator : public QObject
{
    Q_OBJECT
public:
    LMSIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                  QObject *parent = nullptr);

    void setCourseId(QString value) { courseId = value; }
    void setToken(QString value) { token = value; }
    void setUserName(QString value) { userName = value; }
    void setPassword(QString value) { password = value; }
    void setSsoKey(QString value) { ssoKey = value; }
    void setLmsUrl(QString value) { lmsUrl = value; }
    void setInstSsoKey(QString value) { instSsoKey = value; }
    void setD2LUserId(QString value) { d2lUserId = value; }
    void setD2LUserKey(QString value) { d2lUserKey = value; }

    // An empty text means success for the operations that return one.
    virtual const QMap<QString, QString> downloadCourseList() = 0;
    virtual const QString verifyCredentials() = 0;
    virtual const QString processResponse(QString reply) = 0;
    // The error rows of one XML upload reply: number, message, empty,
    // session name, student, value.
    virtual QList<QStringList> parseUploadResponse(QString reply);
    virtual const QMap<QString, QString> processCourseList(QString reply) = 0;
    virtual const QString downloadCourseRoster(QString coursePath, QString courseId, bool synchronous) = 0;
    virtual const QString downloadSectionRoster(QString coursePath, QString courseId,
                                                QList<QVariant> sections, bool synchronous) = 0;
    virtual const QList<QVariant> downloadSectionEnrollment(QString coursePath, QString courseId,
                                                            QString sectionId, bool synchronous) = 0;
    virtual const QMap<QString, QString> formatCourseRoster(QString reply,
                                                            QMap<QString, QStringList> &idsByLogin) = 0;
    virtual QMap<QString, QString> getRemoteIDMap() = 0;
    virtual const QString uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                                       QString courseId, int &row, int maxUsers, bool synchronous) = 0;
    // The grade document of the next batch of at most maxUsers students from
    // row on, advancing row; empty when the batch has nothing to send.
    virtual const QString formatGradesForUpload(QMap<int, QStringList> scores,
                                                QMap<int, QStringList> sessions, QString courseId, int &row,
                                                int maxUsers, const QMap<QString, QString> &lmsIds);
    virtual const QString fetchSessionName(QString columnKey, QMap<int, QStringList> sessions);
    virtual const QString fetchSessionPointsPossible(QString columnKey, QMap<int, QStringList> sessions);
    virtual bool setFlag(bool value);
    virtual bool getFlag();

    // Fills unregisteredRemoteIDs for a new roster download.
    // Also clears rosterFailed: every roster request starts here.
    void prepareUnregisteredRemoteIDs();
    // Merges the remote ID to student login pairs a roster download found
    // into the gradebook's registrations; always true.
    bool updateRemoteIDFile(QString coursePath, QMap<QString, QString> remoteIds);
    // Replaces path with text in UTF-8; false, the old file kept, when it
    // cannot be written.
    bool writeTextFile(QString path, QString text);

    // What an upload leaves out: a score whose student the roster gives no
    // LMS id is never sent (the LMS would file it under nobody); its row
    // (number, notEnrolledText, noLmsIdText, session, student, score) is
    // reported with the last completion. The sync dialog resets the tally
    // before each upload and tells the instructor how many scores went.
    void resetUploadTally();
    QList<QStringList> unsentRows;
    int scoresSent = 0;

    static const QString courseNameSeparator;
    static const QString courseIdAttribute;
    static const QString courseNameAttribute;
    static const QString coursePublishedAttribute;
    static const QString blackboardCourseElement;
    static const QString passwordRequiredText;
    static const QString ssoKeyRequiredText;
    static const QString userNameRequiredText;
    static const QString noStudentEnrollmentText;
    // A roster download that failed or whose reply did not read whole: the
    // old roster file is kept.
    static const QString rosterFailedText;
    static const QString pointsPossibleLessText;
    static const QString scoreLessText;
    static const QString notEnrolledText;
    // The detail of a score held back for want of an LMS id.
    static const QString noLmsIdText;
    static const QString existingAssignmentText;
    static const QString defaultPointsPossible;
    // The one row of an upload reply that is neither empty nor XML.
    static const QString serverErrorPrefix;

    HttpCommunication communication;
    // The TLS set-up of `communication`, and so of every request object the
    // client prepares.
    void setSslConfiguration(const QSslConfiguration &configuration)
    {
        communication.setSslConfiguration(configuration);
    }
    // A request object of the client's own: the limits and TLS set-up of
    // `communication`.
    void prepareRequest(HttpCommunication &request) const { request.copySettingsFrom(communication); }
    QString coursePath;
    bool uploadEnded = false;
    // Which asynchronous request is pending: 0 roster download, 1 score
    // upload, 2 grade-object synchronisation.
    int requestMode = 0;
    QStringList unregisteredRemoteIDs;
    AdminWizardConfig config;
    int lmsIndex = 0;
    // Null in a client made only to check credentials and list courses.
    CourseGradebook *gradebook = nullptr;
    // The course the log-in dialogs chose.
    QString courseId;
    QString token;
    QString userName;
    QString password;
    QString ssoKey;
    QString lmsUrl;
    QString instSsoKey;
    QString d2lUserId;
    QString d2lUserKey;
    // The settings' current course folder when the dialogs filled the client.
    QString currentCoursePath;
    bool abortRequested = false;
    // Set by the sync dialog before a Canvas upload to one section.
    bool uploadToSection = false;
    // Set by the clients whose roster ends by signal when no roster came (a
    // refusal or a failed request), before on_processRosterCompleted; the
    // sync dialog then looks nothing up.
    bool rosterFailed = false;
    QString uploadSectionId;
    // The plug-in clients: whether the pending upload request is the last.
    bool lastBatchSent = false;
    // Per-request state of a client.
    QMap<int, QStringList> requestRows;
    QMap<int, QStringList> requestColumns;
    QString requestText;

protected:
    // Records a held-back score once.
    void holdBack(const QString &session, const QString &student, const QString &score);
    // Empties what the upload held back.
    void clearHeldBack();
    // Reports the held-back scores as the upload's end; false when none.
    bool reportHeldBack();
    // A plug-in reply's rows, with the held-back scores when the upload
    // ends with it: its last batch, or rows that stop the dialog.
    QList<QStringList> withHeldBack(QList<QStringList> rows) const;

private:
    // The session, student and score of each held-back row.
    QSet<QString> unsentKeys;

signals:
    void on_startedRosterDownload();
    void on_receivedRosterData(QString pVarTotalStudents);
    void on_processedStudentRoster(QString pVarCurrentPage, QString pVarMaxPages, QString pVarCurrent,
                                   QString pVarMax);
    void on_processRosterCompleted(QList<QString> unregisteredRemoteIds);
    void on_CustomMessage(QString pVarHdrMessage, QString pVarMessageDetail);
    void on_noScoresToUpload();
    void on_completedGradesUpload(QList<QStringList> rejectedRows);
    void on_errReturnedGradesUpload(QNetworkReply::NetworkError errorCode, QString errorStr);

public slots:
    virtual void requestFinished(QString body);
    virtual void requestFinishedWithErr(QNetworkReply::NetworkError errorCode, QString message);
};
