#pragma once

#include <QDialog>
#include <QString>

class BallotixNimbManager;
class Controller;
class ErrResp;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegExpValidator;

// The forgotten-password dialog's form, built in code.
struct Ui_ForgotPassword
{
    QLabel *headingLabel = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *emailLineEdit = nullptr;
    QLabel *emailWarningLabel = nullptr;
    QLabel *warningLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Asks the cloud service to mail password-reset instructions to an address.
// Whatever the service answers, the same confirmation follows, so nobody
// learns from it whether an address has an account; only a request that got
// no answer at all says so and leaves the dialog open for another try.
class ForgotPassword : public QDialog
{
    Q_OBJECT
public:
    // The request goes through the manager's Controller.
    ForgotPassword(BallotixNimbManager *manager, QWidget *parent = nullptr);
    ~ForgotPassword() override;

    // Sends {"email": email}; the reply text.
    QString requestPasswordReset(const QString &email, ErrResp &err);

public slots:
    void emailTextChanged(const QString &text);
    QString sendButtonClicked();

private:
    void showWarning(const QString &message);

    Ui_ForgotPassword *ui;
    BallotixNimbManager *m_manager;
    Controller *m_controller;
    QString m_email;
    QPushButton *m_send;
    QRegExpValidator *m_validator;
};
