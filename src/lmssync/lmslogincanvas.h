#pragma once

#include "core/adminwizardconfig.h"
#include "lmssync/lmsselectcourse.h"

#include <QDialog>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QUrl>

class BallotixSettings;
class BallotixVariables;
class LMSConfig;
class LMSIntegrator;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The Canvas log-in dialog's form, built in code; the web view comes from
// the log-in view module.
struct Ui_LmsLoginCanvas
{
    QLabel *label = nullptr;
    QWidget *widgetLogin = nullptr;
    QFrame *line = nullptr;
    QCheckBox *chkSaveCredentials = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Log-in to Canvas by OAuth2 in an embedded web view: the LMS's authorisation
// page, then the code on the LMS's own landing page is exchanged for an
// access token, with which the Canvas client checks and lists the courses.
// The page loads only over https (plain http to this machine only) and with
// no certificate error; a code counts only on the set-up's own landing
// address. The code, the secret, the token and the token reply never reach
// the log.
class LmsLoginCanvas : public QDialog
{
    Q_OBJECT
public:
    LmsLoginCanvas(BallotixSettings *settings, BallotixVariables *variables, AdminWizardConfig setup,
                   unsigned setupIndex, bool storeInSettings, LMSIntegrator *client,
                   QWidget *parent = nullptr);
    ~LmsLoginCanvas() override;

    bool getSelectedCourse(QString &courseMap, QString &sectionMap);
    void Login(QString token);

    // The first page's bound; 90 s by default.
    void setPageTimeout(int ms);
    static const int pageTimeoutMs = 90000;
    static const QString interruptedPage;

    bool cancelled = false;
    bool loggedOut = false;

private slots:
    void cancelButtonClicked();
    void urlChanged(QUrl pVarNewURL);
    void on_ReplyFinished();
    void webView_RequestTimeOut();
    void webView_PageLoadFinished(bool pVarLoadFlag);
    void webViewLoadProgress(int progress);
    void webViewLoadStarted();
    void webViewSelectionChanged();
    void webViewTitleChanged(QString title);

private:
    QUrl landingUrl() const;
    QString clientId() const;
    QString clientSecret() const;
    void showPage(const QString &html);

    Ui_LmsLoginCanvas *ui;
    BallotixVariables *variables;
    BallotixSettings *settings;
    LMSIntegrator *givenClient;
    QNetworkAccessManager *manager;
    QPointer<QNetworkReply> tokenReply;
    QNetworkRequest request;
    LMSConfig *lmsConfig;
    AdminWizardConfig setup;
    unsigned setupIndex;
    bool storeInSettings;
    LmsCourseChoice choice;
    QTimer *timer;
};
