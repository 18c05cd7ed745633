/*
 * Holds the work that the account forms share: placing rows, filling the discipline list,
 * searching institutions and checking what was typed. A form first creates its widgets in an
 * AccountFields, then calls takeFields, and only after that the other protected methods, since
 * they use the stored fields and e-mail validator without a null test. A failed check goes through
 * refuse, which marks the field and shows the message, and clearRefusals undoes those marks.
 */
#include "cloudui/accountdialog.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/canadianprivacypolicy.h"
#include "cloudui/cloudform.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QToolButton>

namespace {

const int minimumSearchLength = 3;

} // namespace

void AccountFields::makeRuleIcons(QDialog *dialog)
{
    characterToolButton = CloudForm::ruleIcon(dialog, "characterToolButton");
    upperToolButton = CloudForm::ruleIcon(dialog, "upperToolButton");
    lowerToolButton = CloudForm::ruleIcon(dialog, "lowerToolButton");
    specialToolButton = CloudForm::ruleIcon(dialog, "specialToolButton");
}

// makeRuleIcons must have run and requiredLabel must exist, as none of the five pointers is
// tested.
void AccountFields::retranslateRules()
{
    characterToolButton->setText(AccountDialog::tr("8 characters"));
    upperToolButton->setText(AccountDialog::tr("Uppercase letter"));
    lowerToolButton->setText(AccountDialog::tr("Lowercase letter"));
    specialToolButton->setText(AccountDialog::tr("Number or special character"));
    requiredLabel->setText(AccountDialog::tr("*Required"));
}

// Labels go in column 0, fields span columns 1 and 2, and the warning icon sits in column 3. A
// firstRow of 5 puts the e-mail in row 7, just above the password's fixed row 8; a larger one
// would overlap it in the same grid.
void AccountFields::placeNameRows(QDialog *dialog, QGridLayout *grid, int firstRow)
{
    using CloudForm::fieldLabel;
    grid->addWidget(fieldLabel(dialog, AccountDialog::tr("First Name*:")), firstRow, 0);
    grid->addWidget(firstNameLineEdit, firstRow, 1, 1, 2);
    grid->addWidget(fieldLabel(dialog, AccountDialog::tr("Last Name*:")), firstRow + 1, 0);
    grid->addWidget(lastNameLineEdit, firstRow + 1, 1, 1, 2);
    grid->addWidget(fieldLabel(dialog, AccountDialog::tr("Email*:")), firstRow + 2, 0);
    grid->addWidget(emailLineEdit, firstRow + 2, 1, 1, 2);
    grid->addWidget(emailWarningLabel, firstRow + 2, 3);
}

// The rows are fixed, so other rows of the grid have to be arranged around them; row 11 is not
// used here.
void AccountFields::placePasswordRows(QDialog *dialog, QGridLayout *grid, const QString &password,
                                      const QString &confirm)
{
    using CloudForm::fieldLabel;
    grid->addWidget(fieldLabel(dialog, password), 8, 0);
    grid->addWidget(passwordLineEdit, 8, 1, 1, 2);
    grid->addWidget(passwordWarningLabel, 8, 3);
    grid->addWidget(characterToolButton, 9, 1);
    grid->addWidget(upperToolButton, 9, 2);
    grid->addWidget(lowerToolButton, 10, 1);
    grid->addWidget(specialToolButton, 10, 2);
    grid->addWidget(fieldLabel(dialog, confirm), 12, 0);
    grid->addWidget(confirmPasswordLineEdit, 12, 1, 1, 2);
    grid->addWidget(confirmPasswordWarningLabel, 12, 3);
}

QString AccountDialog::noDisciplineText()
{
    // Translated once, at the first call, and constant from then on, so a comparison with the
    // entry that fillDisciplines added keeps matching.
    static const QString text = tr("Select a Discipline");
    return text;
}

AccountDialog::AccountDialog(BallotixNimbManager *manager, const QSize &fixedSize, QWidget *parent)
    : QDialog(parent), InstructorAccount(manager), m_manager(manager), m_fixedSize(fixedSize)
{
}

void AccountDialog::takeFields(AccountFields *fields)
{
    // Only the pointer is kept, so the structure must live as long as the dialog uses it.
    m_fields = fields;
    fields->canNotFindInstLabel->setText(CloudForm::link(
        CloudForm::webSite() + QStringLiteral("/institution-request"), tr("Can't find your institution?")));
    CloudForm::limitNames(fields->firstNameLineEdit, fields->lastNameLineEdit, this);
    m_emailValidator = CloudForm::emailValidator(this);
    // A line edit with a validator still lets incomplete text stand, which is why refusesEmail
    // asks the same validator again.
    fields->emailLineEdit->setValidator(m_emailValidator);
}

void AccountDialog::fillDisciplines(Controller *controller)
{
    QComboBox *box = m_fields->disciplineComboBox;
    box->addItem(noDisciplineText());
    // Without a controller the list holds the placeholder alone. A fetch error stays in the local
    // err and is not shown.
    if (controller) {
        ErrResp err;
        for (const QJsonValue &discipline : controller->getCourseDisciplines(err))
            box->addItem(discipline.toString());
    }
    // Index 0 is the placeholder, so the form opens with no discipline chosen.
    box->setCurrentIndex(0);
}

bool AccountDialog::searchInstitutions(const QString &trimmed, bool &empty)
{
    // Institution names are the user's words: the length only.
    BXDEBUG << "institution field: text length" << trimmed.size();
    // Also left true when no search runs, so the caller must look at the return value before
    // trusting this one.
    empty = true;
    // Case is ignored: after a search for "York", typing "york" starts none. Only the latest
    // search is compared, so going from "york" to "yor" and back searches each time.
    if (trimmed.size() < minimumSearchLength || trimmed.compare(m_lastSearch, Qt::CaseInsensitive) == 0)
        return false;
    // Stored before the search, so the same text is not sent again even when nothing was found.
    m_lastSearch = trimmed;
    changeCompletions(institutionSearchMode, trimmed, m_fields->institutionLineEdit, empty);
    return true;
}

bool AccountDialog::acceptInstitutionTerms(bool customPolicy, const QUuid &institutionId,
                                           const QString &action)
{
    if (!customPolicy)
        return true;
    ErrResp policyErr;
    CanadianPrivacyPolicy policy(m_manager, institutionId, action, policyErr, this);
    // The dialog is opened only if its construction reported no error; there would be no terms to
    // accept otherwise.
    if (!policyErr.bErr) {
        policy.exec();
        if (policy.isAccepted())
            return true;
    } else {
        // The service's own description is preferred, and the general connection message stands in
        // when it is empty. The method then returns false, as it does when the terms are declined.
        showWarning(policyErr.appErrDesc.isEmpty() ? CloudForm::connectionMessage() : policyErr.appErrDesc);
    }
    return false;
}

void AccountDialog::clearRefusals(std::initializer_list<QLineEdit *> fields,
                                  std::initializer_list<QLabel *> icons)
{
    for (QLineEdit *field : fields)
        CloudForm::clearMark(field);
    for (QLabel *icon : icons)
        icon->hide();
    m_fields->warningLabel->clear();
    m_fields->warningLabel->hide();
}

bool AccountDialog::refusesEmail()
{
    // validate takes both arguments by reference and may change them, so it works on a copy of the
    // text.
    QString checked = m_fields->emailLineEdit->text();
    int position = 0;
    // Anything short of Acceptable is refused, including text the validator considers merely
    // unfinished.
    if (m_emailValidator->validate(checked, position) == QValidator::Acceptable)
        return false;
    refuse(m_fields->emailLineEdit, m_fields->emailWarningLabel, tr("Please enter a valid e-mail address."));
    return true;
}

bool AccountDialog::refusesNewPassword(const QString &password)
{
    // Length is tested first and ends the check, so a 7-character password that also differs from
    // its confirmation gets only the length message.
    if (password.size() < 8) {
        refuse(m_fields->passwordLineEdit, m_fields->passwordWarningLabel,
               tr("Password must be at least 8 characters."));
        return true;
    }
    if (m_fields->confirmPasswordLineEdit->text() != password) {
        refuse(m_fields->confirmPasswordLineEdit, m_fields->confirmPasswordWarningLabel,
               tr("Passwords do not match."));
        return true;
    }
    return false;
}

void AccountDialog::showWarning(const QString &message)
{
    CloudForm::showWarning(this, m_fields->warningLabel, message, m_fixedSize);
}

void AccountDialog::refuse(QLineEdit *field, QLabel *icon, const QString &message)
{
    // Earlier marks are not removed here, so clearRefusals should run before a new round of
    // checks.
    CloudForm::markRefused(field);
    if (icon)
        icon->show();
    showWarning(message);
}
