#pragma once

#include <QDialog>
#include <QString>

class BallotixNimbManager;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The password dialog's form, built in code.
struct Ui_ValidatePassword
{
    QLabel *headingLabel = nullptr;
    QLabel *emailLabel = nullptr;
    QLabel *emailAddressLabel = nullptr;
    QLabel *emailWarningLabel = nullptr;
    QLabel *passwordLabel = nullptr;
    QLineEdit *passwordLineEdit = nullptr;
    QLabel *passwordWarningLabel = nullptr;
    QLabel *hyperLinkLabel = nullptr;
    QLabel *warningLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Asks for the cloud account's password again before a linked course may be
// edited. The check is local, against the password in the account store,
// exactly as typed; without a stored account nothing matches.
class ValidatePassword : public QDialog
{
    Q_OBJECT
public:
    ValidatePassword(BallotixNimbManager *manager, QWidget *parent = nullptr);
    ~ValidatePassword() override;

    bool isConfirmed() const { return m_confirmed; }

public slots:
    void passwordTextChanged(const QString &text);
    QString continueButtonClicked();
    void forgotPasswordClicked();

private:
    Ui_ValidatePassword *ui;
    BallotixNimbManager *m_manager;
    QString m_email;
    QString m_password;
    QPushButton *m_continue;
    bool m_confirmed = false;
};
