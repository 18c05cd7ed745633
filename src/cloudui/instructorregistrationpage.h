#pragma once

#include "lmssync/institutionid.h"
#include "shell/settings/instructorregistrationpagebase.h"

#include <QUuid>

class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class InstructorRegistration;
class MainWindow;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QRegExpValidator;

// The settings dialog's "Registration" tab: the registration the dialog at
// start-up made, to review, change or withdraw. The choice takes effect on
// Save, through the registration's foreground send; the page itself writes
// no file.
class InstructorRegistrationPage : public InstructorRegistrationPageBase, public InstitutionId
{
    Q_OBJECT
public:
    InstructorRegistrationPage(BallotixNimbManager *nimbManager, QObject *unused, BallotixSettings *settings,
                               BallotixVariables *variables, InstructorRegistration *registration,
                               MainWindow *mainWindow, QWidget *parent = nullptr);

    void retrieveSettings() override;
    bool save(bool *sent) override;
    // The anonymous choice of a registered instructor: the record keeps its
    // names and institution and loses its e-mail.
    bool sendAnonymousInfo(bool *sent);
    // Checks the fields and, when they hold, sends them.
    bool validateAndSend(QUuid &id, bool *sent);

public slots:
    void anonymousRadioButtonClicked(bool checked);
    void registrationRadioButtonClicked(bool checked);
    void handleInstitutionTextChanged(QString src);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    bool isRegistered() const;
    void setFieldsEnabled(bool enabled);
    void clearFields();
    void clearWarning();
    void showWarning(QLineEdit *field, const QString &message);

    BallotixNimbManager *m_cloudManager;
    BallotixSettings *m_settings;
    BallotixVariables *m_variables;
    InstructorRegistration *m_registration;
    MainWindow *m_mainWindow;
    QRegExpValidator *m_emailValidator = nullptr;

    QGroupBox *groupBox = nullptr;
    QRadioButton *anonymousRadioButton = nullptr;
    QLabel *label = nullptr;
    QRadioButton *registrationRadioButton = nullptr;
    QLineEdit *firstNameLineEdit = nullptr;
    QLineEdit *lastNameLineEdit = nullptr;
    QLineEdit *emailLineEdit = nullptr;
    QLineEdit *institutionLineEdit = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *institutionHyperlinkLabel = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *warningLabel = nullptr;
};
