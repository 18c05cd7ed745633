#pragma once

#include "cloudui/accountdialog.h"

#include <QString>
#include <QUuid>

class BallotixNimbManager;
class BallotixSettings;
class Controller;
class QLabel;
class QLineEdit;
class QPushButton;

// The edit-account dialog's form, built in code.
struct Ui_EditInstructorAccount : AccountFields
{
    QLabel *institutionLabel = nullptr;
    QLineEdit *oldPasswordLineEdit = nullptr;
    QLabel *oldPasswordWarningLabel = nullptr;
    QLabel *forgotPasswordLabel = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Edits the cloud account: institution, discipline, names, e-mail and, when
// a new one is typed, the password. Save changes the password first, then
// the profile, signs in again and stores the account. A password the
// service took is stored at once and becomes the current one, so a profile
// update or sign-in that fails afterwards leaves store and service agreeing,
// and the next Save sends only the profile.
class EditInstructorAccount : public AccountDialog
{
    Q_OBJECT
public:
    // What Save sends.
    struct helperFormData
    {
        QString institutionName;
        QUuid institutionId;
        QString discipline;
        QString firstName;
        QString lastName;
        QString email;
        QString oldPassword;
        QString newPassword;
        QString confirmPassword;
    };

    EditInstructorAccount(BallotixSettings *settings, BallotixNimbManager *manager,
                          QWidget *parent = nullptr);
    ~EditInstructorAccount() override;

    bool isSaved() const { return m_saved; }

public slots:
    void institutionTextChanged(const QString &src);
    void forgotPasswordClicked();
    void passwordTextChanged(const QString &text);
    QString saveButtonClicked();

private:
    QString helperGetInstructorAccountDetails(helperFormData &form, ErrResp &err);
    QString helperSaveInstructorAccountDetails(const helperFormData &form, ErrResp &err);
    bool parseResponse(const QString &reply, const ErrResp &err);
    bool isFormComplete();
    bool updatePasswordRuleIcons(const QString &text);
    void updateSaveButton();

    Ui_EditInstructorAccount *ui;
    BallotixSettings *m_settings;
    Controller *m_controller;
    QString m_email;
    QString m_password;
    QString m_firstName;
    QString m_middleName;
    QString m_lastName;
    QString m_currentPassword;
    QString m_profileInstitutionName;
    QUuid m_profileInstitutionId;
    QString m_profileDiscipline;
    bool m_profileInstitution = true;
    QPushButton *m_saveButton;
    int m_appErrCode = -1;
    QString m_appErrDesc;
    bool m_saved = false;
    bool m_searchBusy = false;
    helperFormData m_formdata;
};
