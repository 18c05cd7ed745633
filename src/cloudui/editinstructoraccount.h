#pragma once

#include "lmssync/instructoraccount.h"

#include <QDialog>
#include <QString>
#include <QUuid>

class BallotixNimbManager;
class BallotixSettings;
class Controller;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegExpValidator;
class QToolButton;

// The edit-account dialog's form, built in code.
struct Ui_EditInstructorAccount
{
    QLabel *headingLabel = nullptr;
    QLabel *institutionLabel = nullptr;
    QLineEdit *institutionLineEdit = nullptr;
    QLabel *canNotFindInstLabel = nullptr;
    QComboBox *disciplineComboBox = nullptr;
    QLineEdit *firstNameLineEdit = nullptr;
    QLineEdit *lastNameLineEdit = nullptr;
    QLineEdit *emailLineEdit = nullptr;
    QLabel *emailWarningLabel = nullptr;
    QLineEdit *oldPasswordLineEdit = nullptr;
    QLabel *oldPasswordWarningLabel = nullptr;
    QLabel *forgotPasswordLabel = nullptr;
    QLineEdit *passwordLineEdit = nullptr;
    QLabel *passwordWarningLabel = nullptr;
    QToolButton *characterToolButton = nullptr;
    QToolButton *upperToolButton = nullptr;
    QToolButton *lowerToolButton = nullptr;
    QToolButton *specialToolButton = nullptr;
    QLineEdit *confirmPasswordLineEdit = nullptr;
    QLabel *confirmPasswordWarningLabel = nullptr;
    QLabel *requiredLabel = nullptr;
    QLabel *warningLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Edits the cloud account: institution, discipline, names, e-mail and, when
// a new one is typed, the password. Save changes the password first, then
// the profile, signs in again and stores the account. A password the
// service took is stored at once and becomes the current one, so a profile
// update or sign-in that fails afterwards leaves store and service agreeing,
// and the next Save sends only the profile.
class EditInstructorAccount : public QDialog, public InstructorAccount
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
    static QString noDisciplineText();

public slots:
    void institutionTextChanged(const QString &src);
    void disciplineChanged(const QString &discipline);
    void forgotPasswordClicked();
    void firstNameTextChanged(const QString &text);
    void lastNameTextChanged(const QString &text);
    void emailTextChanged(const QString &text);
    void oldPasswordTextChanged(const QString &text);
    void passwordTextChanged(const QString &text);
    void confirmPasswordTextChanged(const QString &text);
    QString saveButtonClicked();

private:
    QString helperGetInstructorAccountDetails(helperFormData &form, ErrResp &err);
    QString helperSaveInstructorAccountDetails(const helperFormData &form, ErrResp &err);
    bool parseResponse(const QString &reply, const ErrResp &err);
    void changeMode(int mode, const QString &text);
    bool isFormComplete();
    bool updatePasswordRuleIcons(const QString &text);
    void updateSaveButton();
    void showWarning(const QString &message);
    void refuse(QLineEdit *field, QLabel *icon, const QString &message);

    Ui_EditInstructorAccount *ui;
    BallotixSettings *m_settings;
    BallotixNimbManager *m_manager;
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
    QRegExpValidator *m_emailValidator;
    int m_appErrCode = -1;
    QString m_appErrDesc;
    bool m_saved = false;
    bool m_searchBusy = false;
    helperFormData m_formdata;
};
