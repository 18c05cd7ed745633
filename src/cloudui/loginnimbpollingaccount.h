#pragma once

#include "engine/vote/webservercourse.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class BallotixNimbManager;
class BallotixSettings;
class Controller;
class QCloseEvent;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in dialog's form, built in code.
struct Ui_LoginNimbPollingAccount
{
    QLabel *lblMessage = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLabel *lblForgotPassword = nullptr;
    QLabel *lblError = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Sign-in to the cloud polling service with e-mail and password. A good
// sign-in stores the account (the password in the credential store), reads
// the instructor's cloud courses and closes with `GoOn`; "Create Account"
// closes with `Create` at once; the title bar and Cancel leave `Nothing`.
class LoginNimbPollingAccount : public QDialog
{
    Q_OBJECT
public:
    // What the opener does next; NimbCourseList uses the same values.
    enum NextAction { Create = 0, Nothing = 1, GoOn = 2 };

    LoginNimbPollingAccount(Controller *controller, BallotixSettings *settings, BallotixNimbManager *manager,
                            QWidget *parent = nullptr);
    ~LoginNimbPollingAccount() override;

    int nextAction() const { return m_nextAction; }
    void showError(const QString &message);

    // Filled by a good sign-in.
    const QList<WebServerCourse> &courseList() const { return m_courses; }
    const QStringList &courseNames() const { return m_courseNames; }

public slots:
    void createAccountClicked();
    void cancelClicked();
    void loginClicked();
    void forgotPasswordClicked(const QString &link);
    void textChanged(const QString &text);
    bool isConnectedToNetwork();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_LoginNimbPollingAccount *ui;
    QPushButton *m_signIn;
    BallotixSettings *m_settings;
    BallotixNimbManager *m_manager;
    Controller *m_controller;
    int m_nextAction = Nothing;
    QList<WebServerCourse> m_courses;
    QStringList m_courseNames;
};
