#pragma once

#include "lmssync/instructoraccount.h"

#include <QDialog>
#include <QJsonArray>
#include <QString>

class BallotixNimbManager;
class Controller;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegExpValidator;
class QToolButton;

// The create-account dialog's form, built in code.
struct Ui_CreateInstructorAccount
{
    QLabel *headingLabel = nullptr;
    QLineEdit *institutionLineEdit = nullptr;
    QLabel *canNotFindInstLabel = nullptr;
    QComboBox *roleComboBox = nullptr;
    QLabel *messageLabel = nullptr;
    QComboBox *disciplineComboBox = nullptr;
    QLineEdit *firstNameLineEdit = nullptr;
    QLineEdit *lastNameLineEdit = nullptr;
    QLineEdit *emailLineEdit = nullptr;
    QLabel *emailWarningLabel = nullptr;
    QLineEdit *passwordLineEdit = nullptr;
    QLabel *passwordWarningLabel = nullptr;
    QToolButton *characterToolButton = nullptr;
    QToolButton *upperToolButton = nullptr;
    QToolButton *lowerToolButton = nullptr;
    QToolButton *specialToolButton = nullptr;
    QLineEdit *confirmPasswordLineEdit = nullptr;
    QLabel *confirmPasswordWarningLabel = nullptr;
    QCheckBox *agreeToPolicyTermsCheckBox = nullptr;
    QLabel *hyperLinkLabel = nullptr;
    QLabel *requiredLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *warningLabel = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Creates an instructor account with the cloud service: institution (with
// names from the service's search), role, discipline, names, e-mail and a
// password typed twice, its rules shown as they are met. An institution that
// asks for its own privacy terms, or a name the search did not offer, needs
// the terms accepted first. A created account is signed in and stored (the
// password in the credential store); isAccountCreated tells the opener.
class CreateInstructorAccount : public QDialog, public InstructorAccount
{
    Q_OBJECT
public:
    CreateInstructorAccount(BallotixNimbManager *manager, Controller *controller, QWidget *parent = nullptr);
    ~CreateInstructorAccount() override;

    bool isAccountCreated() const { return m_accountCreated; }
    // The placeholders of the two lists.
    static QString noRoleText();
    static QString noDisciplineText();

public slots:
    void institutionTextChanged(const QString &text);
    void primaryRoleTextChanged(const QString &text);
    void firstNameTextChanged(const QString &text);
    void lastNameTextChanged(const QString &text);
    void emailTextChanged(const QString &text);
    void passwordTextChanged(const QString &text);
    void confirmPasswordTextChanged(const QString &text);
    void agreeToPolicyTermsCheckBox(bool checked);
    QString createButtonClicked();

private:
    bool isFormComplete();
    void updateCreateButton();
    void changeMode(int mode, const QString &text);
    bool parseResponse(const QString &reply, const ErrResp &err);
    void showWarning(const QString &message);
    void refuse(QLineEdit *field, QLabel *icon, const QString &message);

    Ui_CreateInstructorAccount *ui;
    QPushButton *m_createButton;
    QRegExpValidator *m_emailValidator;
    BallotixNimbManager *m_manager;
    Controller *m_controller;
    int m_lastErrorCode = -1;
    QString m_lastErrorDesc;
    bool m_accountCreated = false;
    QJsonArray m_roleNames;
    QJsonArray m_roleIdArray;
};
