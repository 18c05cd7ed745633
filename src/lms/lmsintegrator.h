#pragma once

#include "core/adminwizardconfig.h"
#include "lms/httpcommunication.h"

#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

class GradebookWindow;

// The base of the LMS clients: the request object, the set-up it was made
// for, the credential texts the sync dialogs fill in and the signals the
// dialogs follow. Asynchronous replies of `communication` reach the two
// reply slots, which each client overrides. Credentials are never logged.
class LMSIntegrator : public QObject
{
    Q_OBJECT
public:
    LMSIntegrator(GradebookWindow *gradebook, AdminWizardConfig config, int lmsIndex,
                  QObject *parent = nullptr);

    void setToken(QString value) { token = value; }
    void setUserName(QString value) { userName = value; }
    void setPassword(QString value) { password = value; }
    void setSsoKey(QString value) { ssoKey = value; }
    void setLmsUrl(QString value) { lmsUrl = value; }
    void setInstSsoKey(QString value) { instSsoKey = value; }
    void setD2LUserId(QString value) { d2lUserId = value; }
    void setD2LUserKey(QString value) { d2lUserKey = value; }

    virtual bool setFlag(bool value);
    virtual bool getFlag();

    HttpCommunication communication;
    QString coursePath;
    bool uploadEnded = false;
    // Which asynchronous request is pending: 0 roster download, 1 score
    // upload, 2 grade-object synchronisation.
    int requestMode = 0;
    QStringList unregisteredRemoteIDs;
    AdminWizardConfig config;
    int lmsIndex = 0;
    // Null in a client made only to check credentials and list courses.
    GradebookWindow *gradebook = nullptr;
    QString token;
    QString userName;
    QString password;
    QString ssoKey;
    QString lmsUrl;
    QString instSsoKey;
    QString d2lUserId;
    QString d2lUserKey;
    bool abortRequested = false;
    // Per-request state of a client.
    QMap<int, QStringList> requestRows;
    QMap<int, QStringList> requestColumns;
    QString requestText;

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
