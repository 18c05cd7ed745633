#pragma once

#include "cloudui/accountdialog.h"

#include <QJsonArray>
#include <QString>

class BallotixNimbManager;
class Controller;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The create-account dialog's form, built in code.
struct Ui_CreateInstructorAccount : AccountFields
{
    QComboBox *roleComboBox = nullptr;
    QLabel *messageLabel = nullptr;
    QCheckBox *agreeToPolicyTermsCheckBox = nullptr;
    QLabel *hyperLinkLabel = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Creates an instructor account with the cloud service: institution (with
// names from the service's search), role, discipline, names, e-mail and a
// password typed twice, its rules shown as they are met. An institution that
// asks for its own privacy terms, or a name the search did not offer, needs
// the terms accepted first. A created account is signed in and stored (the
// password in the credential store); isAccountCreated tells the opener.
class CreateInstructorAccount : public AccountDialog
{
    Q_OBJECT
public:
    CreateInstructorAccount(BallotixNimbManager *manager, Controller *controller, QWidget *parent = nullptr);
    ~CreateInstructorAccount() override;

    bool isAccountCreated() const { return m_accountCreated; }
    // The placeholder of the role list.
    static QString noRoleText();

public slots:
    void institutionTextChanged(const QString &text);
    void primaryRoleTextChanged(const QString &text);
    void passwordTextChanged(const QString &text);
    void agreeToPolicyTermsCheckBox(bool checked);
    QString createButtonClicked();

private:
    bool isFormComplete();
    void updateCreateButton();
    bool parseResponse(const QString &reply, const ErrResp &err);

    Ui_CreateInstructorAccount *ui;
    QPushButton *m_createButton;
    Controller *m_controller;
    int m_lastErrorCode = -1;
    QString m_lastErrorDesc;
    bool m_accountCreated = false;
    QJsonArray m_roleNames;
    QJsonArray m_roleIdArray;
};
