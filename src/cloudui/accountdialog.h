#pragma once

#include "lmssync/instructoraccount.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QUuid>

#include <initializer_list>

class BallotixNimbManager;
class Controller;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRegExpValidator;
class QToolButton;

// The fields both account forms have, by the same object names; each form
// makes and lays them out in its own order.
struct AccountFields
{
    QLabel *headingLabel = nullptr;
    QLineEdit *institutionLineEdit = nullptr;
    QLabel *canNotFindInstLabel = nullptr;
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
    QLabel *requiredLabel = nullptr;
    QLabel *warningLabel = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The four icons of the password rules, in this order.
    void makeRuleIcons(QDialog *dialog);
    // The rules' and the required mark's texts.
    void retranslateRules();
    // The name and e-mail rows of the grid, from firstRow on.
    void placeNameRows(QDialog *dialog, QGridLayout *grid, int firstRow);
    // The new password in row 8, its rules in rows 9 and 10 and its
    // confirmation in row 12, under the two labels' texts.
    void placePasswordRows(QDialog *dialog, QGridLayout *grid, const QString &password,
                           const QString &confirm);
};

// What the create- and edit-account dialogs do alike with their fields: the
// discipline list, the institution search as the name is typed, the
// institution's own privacy terms, the e-mail and new-password checks, and
// the red error line at the dialog's fixed size.
class AccountDialog : public QDialog, public InstructorAccount
{
    Q_OBJECT
public:
    // The placeholder of the discipline list.
    static QString noDisciplineText();

protected:
    AccountDialog(BallotixNimbManager *manager, const QSize &fixedSize, QWidget *parent);

    // Once the form is built: the e-mail rule, the name limits and the
    // institution request link.
    void takeFields(AccountFields *fields);
    // The placeholder, then the service's disciplines.
    void fillDisciplines(Controller *controller);
    // Searches for a trimmed institution name of three or more characters
    // unlike the last one searched; false when no search ran. empty: the
    // search found nothing.
    bool searchInstitutions(const QString &trimmed, bool &empty);
    // True when the institution asks for no terms of its own or the
    // instructor accepted them; the failure to fetch them is shown. action
    // names the dialog's deed in the terms ("create", "edit").
    bool acceptInstitutionTerms(bool customPolicy, const QUuid &institutionId, const QString &action);
    // Clears the marks of the fields and hides the icons and the error line.
    void clearRefusals(std::initializer_list<QLineEdit *> fields, std::initializer_list<QLabel *> icons);
    // Each refuses (marks the field, shows its icon and the message) and
    // returns true: an e-mail address that is none; a new password shorter
    // than eight characters or unlike its confirmation.
    bool refusesEmail();
    bool refusesNewPassword(const QString &password);
    void showWarning(const QString &message);
    // icon may be null.
    void refuse(QLineEdit *field, QLabel *icon, const QString &message);

    BallotixNimbManager *m_manager;

private:
    AccountFields *m_fields = nullptr;
    QRegExpValidator *m_emailValidator = nullptr;
    QSize m_fixedSize;
};
