#pragma once

#include "core/adminwizardconfig.h"
#include "lmssync/lmsselectcourse.h"

#include <QDialog>
#include <QString>

class BallotixSettings;
class BallotixVariables;
class LMSConfig;
class LMSIntegrator;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;

// The log-in dialog's form, built in code.
struct Ui_LMSLogin
{
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *txtUsername = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLabel *lblSsoKeyMessage = nullptr;
    QLineEdit *txtSSOkey = nullptr;
    QLabel *whatIsThisLabel = nullptr;
    QCheckBox *chkSaveCredentials = nullptr;
    QFrame *line = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Log-in to an LMS reached through the Ballotix plug-in or building block
// (Blackboard, Moodle, Sakai): the user name and the password, or with a
// set-up that has a single sign-on key the instructor's security key. The
// credentials are checked by the type's client, saved or cleared, and the
// course list is offered. Given the sync dialog's own client and a stored
// course, the dialog only logs in and fills that client.
class LMSLogin : public QDialog
{
    Q_OBJECT
public:
    LMSLogin(BallotixSettings *settings, BallotixVariables *variables, AdminWizardConfig setup,
             unsigned setupIndex, bool storeInSettings, LMSIntegrator *client, QWidget *parent = nullptr);
    ~LMSLogin() override;

    // Copies the choice out and returns true when a course was chosen.
    bool getSelectedCourse(QString &courseMap, QString &sectionMap);
    // The types this dialog logs in to, by user name and password or
    // security key: the clients over a plugin of the LMS.
    static bool logsInByName(LMSType type);

    bool cancelled = false;
    bool loggedOut = false;

private slots:
    void loginButtonClicked();
    void cancelButtonClicked();
    void on_link_Clicked(QString pVarLink);

private:
    bool hasSsoKey() const;
    void refuse(const QString &message);

    Ui_LMSLogin *ui;
    BallotixVariables *variables;
    BallotixSettings *settings;
    LMSIntegrator *givenClient;
    LMSConfig *lmsConfig;
    AdminWizardConfig setup;
    unsigned setupIndex;
    bool storeInSettings;
    LmsCourseChoice choice;
};
