#pragma once

#include "core/adminwizardconfig.h"
#include "lmssync/lmsselectcourse.h"

#include <QDialog>
#include <QString>

class BallotixSettings;
class BallotixVariables;
class LMSConfig;
class D2LIntegrator;
class LMSIntegrator;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;

// The Brightspace log-in dialog's form, built in code.
struct Ui_LmsLoginD2L
{
    QLabel *label = nullptr;
    QLabel *lblMessage = nullptr;
    QFrame *line = nullptr;
    QCheckBox *chkSaveCredentials = nullptr;
    // What the log-in waits for, or why it cannot start; hidden when idle.
    QLabel *lblStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Log-in to Brightspace by D2L in the user's default browser: the D2L client
// opens the LMS's sign-in page and waits for its call-back on this machine,
// then the course list is offered. Given the sync dialog's own client and a
// stored course, the dialog only logs in and fills that client.
class LmsLoginD2L : public QDialog
{
    Q_OBJECT
public:
    LmsLoginD2L(BallotixSettings *settings, BallotixVariables *variables, AdminWizardConfig setup,
                unsigned setupIndex, bool storeInSettings, LMSIntegrator *client, QWidget *parent = nullptr);
    ~LmsLoginD2L() override;

    bool getSelectedCourse(QString &courseMap, QString &sectionMap);

    bool cancelled = false;
    bool loggedOut = false;

private slots:
    void loginButtonClicked();
    void cancelButtonClicked();

private:
    void showStatus(const QString &text);

    Ui_LmsLoginD2L *ui;
    BallotixSettings *settings;
    BallotixVariables *variables;
    LMSIntegrator *givenClient;
    AdminWizardConfig setup;
    unsigned setupIndex;
    bool storeInSettings;
    LmsCourseChoice choice;
    LMSConfig *lmsConfig;
    // The client whose browser log-in is pending; Cancel ends its wait.
    D2LIntegrator *pendingLogin = nullptr;
};
