/*
 * Lets an instructor change the profile and password of a cloud account, then signs in again with
 * the result. The constructor fills the form from two sources: the service's profile gives
 * institution and discipline, the stored account gives names, e-mail and password. Edits go
 * through isFormComplete, which decides whether Save is enabled. saveButtonClicked checks the
 * entries, copies them to m_formdata and has helperSaveInstructorAccountDetails change the
 * password first and the profile second. m_currentPassword follows each successful password
 * change, since both the check of the typed password and the new log-in depend on it.
 */
#include "cloudui/editinstructoraccount.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloud/credentials.h"
#include "cloud/nimbconfigmanager.h"
#include "cloudui/cloudform.h"
#include "cloudui/forgotpassword.h"
#include "core/credentialstore.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// builtSize is what setupUi gives the dialog at first; fixedSize goes to the base class and to
// CloudForm::fixSize at the end of the constructor.
const QSize builtSize(615, 578);
const QSize fixedSize(515, 478);

// Falls back to otherwise when the member is absent or null. A member of another type does not
// fall back: for {"email": 5} the result is an empty string, because QJsonValue::toString converts
// strings and nothing else.
QString memberText(const QJsonObject &object, const char *key, const QString &otherwise)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() ? otherwise : value.toString();
}

} // namespace

void Ui_EditInstructorAccount::setupUi(QDialog *dialog)
{
    using CloudForm::fieldLabel;
    using CloudForm::lineEdit;
    dialog->setObjectName(QStringLiteral("EditInstructorAccount"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);
    headingLabel = CloudForm::headingLabel(dialog);

    // The texts go through EditInstructorAccount::tr so that their translations are looked up
    // under the dialog's class.
    institutionLabel = fieldLabel(dialog, EditInstructorAccount::tr("Primary Institution*:"));
    institutionLineEdit = lineEdit(dialog, "institutionLineEdit");
    canNotFindInstLabel = new QLabel(dialog);
    canNotFindInstLabel->setObjectName(QStringLiteral("canNotFindInstLabel"));
    canNotFindInstLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    canNotFindInstLabel->setTextFormat(Qt::RichText);
    canNotFindInstLabel->setOpenExternalLinks(true);
    disciplineComboBox = new QComboBox(dialog);
    disciplineComboBox->setObjectName(QStringLiteral("disciplineComboBox"));
    // Sizes the list for 16 characters and an icon, whatever it holds, so a long discipline name
    // cannot widen the form.
    disciplineComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    disciplineComboBox->setMinimumContentsLength(16);
    firstNameLineEdit = lineEdit(dialog, "firstNameLineEdit");
    lastNameLineEdit = lineEdit(dialog, "lastNameLineEdit");
    emailLineEdit = lineEdit(dialog, "emailLineEdit");
    emailWarningLabel = CloudForm::warningIcon(dialog, "emailWarningLabel");
    oldPasswordLineEdit = lineEdit(dialog, "oldPasswordLineEdit", true);
    oldPasswordWarningLabel = CloudForm::warningIcon(dialog, "oldPasswordWarningLabel");
    forgotPasswordLabel = new QLabel(dialog);
    forgotPasswordLabel->setObjectName(QStringLiteral("forgotPasswordLabel"));
    forgotPasswordLabel->setTextFormat(Qt::RichText);
    // With external links off, a click emits linkActivated instead of opening a browser; the
    // constructor connects that signal to forgotPasswordClicked.
    forgotPasswordLabel->setOpenExternalLinks(false);
    forgotPasswordLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    passwordLineEdit = lineEdit(dialog, "passwordLineEdit", true);
    passwordWarningLabel = CloudForm::warningIcon(dialog, "passwordWarningLabel");
    makeRuleIcons(dialog);
    confirmPasswordLineEdit = lineEdit(dialog, "confirmPasswordLineEdit", true);
    confirmPasswordWarningLabel = CloudForm::warningIcon(dialog, "confirmPasswordWarningLabel");
    requiredLabel = new QLabel(dialog);
    requiredLabel->setObjectName(QStringLiteral("requiredLabel"));
    warningLabel = new QLabel(dialog);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setTextFormat(Qt::RichText);
    warningLabel->setStyleSheet(QStringLiteral("color: red"));
    warningLabel->setWordWrap(true);
    warningLabel->setMaximumWidth(360);
    // The accepted signal stays unconnected. The OK button, renamed Save by the constructor, runs
    // saveButtonClicked, which accepts the dialog itself once the account is saved.
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    // Column 0 holds the labels, columns 1 and 2 the fields, and column 3 the warning icon of the
    // current password. The two field columns share spare width equally.
    auto *grid = new QGridLayout;
    grid->addWidget(institutionLabel, 0, 0);
    grid->addWidget(institutionLineEdit, 0, 1, 1, 2);
    grid->addWidget(canNotFindInstLabel, 1, 1, 1, 2);
    grid->addWidget(fieldLabel(dialog, EditInstructorAccount::tr("Primary Discipline:")), 2, 0);
    grid->addWidget(disciplineComboBox, 2, 1, 1, 2);
    // Rows 3 to 5 are left free for the rows that placeNameRows adds from row 3 on; the current
    // password follows in row 6.
    placeNameRows(dialog, grid, 3);
    grid->addWidget(fieldLabel(dialog, EditInstructorAccount::tr("Current Password*:")), 6, 0);
    grid->addWidget(oldPasswordLineEdit, 6, 1, 1, 2);
    grid->addWidget(oldPasswordWarningLabel, 6, 3);
    grid->addWidget(forgotPasswordLabel, 7, 1, 1, 2);
    placePasswordRows(dialog, grid, EditInstructorAccount::tr("New Password*:"),
                      EditInstructorAccount::tr("Confirm New Password*:"));
    grid->addWidget(requiredLabel, 13, 2);
    // The warning shares its row with the buttons, which is why its width is capped and its text
    // wraps.
    grid->addWidget(warningLabel, 15, 0, 1, 2);
    grid->addWidget(buttonBox, 15, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowMinimumHeight(11, 6);
    grid->setRowMinimumHeight(14, 6);
    layout->addWidget(headingLabel);
    layout->addLayout(grid);
    layout->addStretch();
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    // Each call puts its second widget right after its first, so the calls must run in the order
    // of the chain. The rule buttons at the end must exist by now, so makeRuleIcons has to come
    // earlier.
    QWidget::setTabOrder(institutionLineEdit, disciplineComboBox);
    QWidget::setTabOrder(disciplineComboBox, firstNameLineEdit);
    QWidget::setTabOrder(firstNameLineEdit, lastNameLineEdit);
    QWidget::setTabOrder(lastNameLineEdit, emailLineEdit);
    QWidget::setTabOrder(emailLineEdit, oldPasswordLineEdit);
    QWidget::setTabOrder(oldPasswordLineEdit, passwordLineEdit);
    QWidget::setTabOrder(passwordLineEdit, confirmPasswordLineEdit);
    QWidget::setTabOrder(confirmPasswordLineEdit, upperToolButton);
    QWidget::setTabOrder(upperToolButton, specialToolButton);
    QWidget::setTabOrder(specialToolButton, characterToolButton);
    QWidget::setTabOrder(characterToolButton, lowerToolButton);
}

void Ui_EditInstructorAccount::retranslateUi(QDialog *)
{
    headingLabel->setText(EditInstructorAccount::tr("Edit your Ballotix account"));
    retranslateRules();
}

EditInstructorAccount::EditInstructorAccount(BallotixSettings *settings, BallotixNimbManager *manager,
                                             QWidget *parent)
    : AccountDialog(manager, fixedSize, parent), ui(new Ui_EditInstructorAccount), m_settings(settings),
      m_controller(manager ? manager->getController() : nullptr)
{
    ui->setupUi(this);
    takeFields(ui);
    // The stored password is what saveButtonClicked compares the typed current password with. The
    // field is filled with the same stored value below, so a user who leaves it alone passes the
    // check.
    m_currentPassword = CloudForm::storedAccount(manager).password;

    setWindowModality(Qt::WindowModal);
    ui->headingLabel->hide();
    QFont smaller = ui->institutionLabel->font();
    // Makes the hint one point smaller than the institution label, for example 9 becomes 8. The
    // floor of 1 keeps the size above zero, as setPointSizeF requires.
    smaller.setPointSizeF(qMax(1.0, smaller.pointSizeF() - 1));
    ui->canNotFindInstLabel->setFont(smaller);
    setWindowTitle(tr("Edit your Ballotix account"));

    fillDisciplines(m_controller);
    ui->forgotPasswordLabel->setText(CloudForm::link(CloudForm::webSite(), tr("Forgot Password?")));

    m_saveButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_saveButton->setText(tr("Save"));
    m_saveButton->setEnabled(false);
    // The fixed width holds unless the button texts need more.
    ui->buttonBox->setFixedWidth(qMax(164, ui->buttonBox->sizeHint().width()));

    // The icons appear next to fields that a save attempt refuses, so none is shown at the start.
    for (QLabel *icon : {ui->emailWarningLabel, ui->oldPasswordWarningLabel, ui->passwordWarningLabel,
                         ui->confirmPasswordWarningLabel})
        icon->hide();
    // The label shows rich text and the warning image is markup, so the translated sentence is
    // escaped before it is joined on.
    ui->warningLabel->setText(CloudForm::warningImage() + QStringLiteral("   ") +
                              tr("Email address required...").toHtmlEscaped());
    ui->warningLabel->hide();

    m_institutions.clear();
    // True means that the institution from the profile still stands, which lets saveButtonClicked
    // use its id without a lookup.
    m_profileInstitution = true;
    ErrResp profileErr;
    // A failed read does not stop the dialog from opening. Name and id are then empty, and
    // isFormComplete keeps Save disabled until an institution is typed.
    helperGetInstructorAccountDetails(m_formdata, profileErr);
    m_profileInstitutionName = m_formdata.institutionName;
    m_profileInstitutionId = m_formdata.institutionId;
    m_profileDiscipline = m_formdata.discipline;

    const CloudForm::StoredAccount account = CloudForm::storedAccount(manager);
    m_email = account.email;
    m_password = account.password;
    m_firstName = account.firstName;
    m_middleName = account.middleName;
    m_lastName = account.lastName;
    ui->institutionLineEdit->setText(m_profileInstitutionName);
    // findText gives -1 for a discipline the list does not have; the list then keeps its present
    // entry.
    const int discipline = ui->disciplineComboBox->findText(m_profileDiscipline);
    if (discipline >= 0)
        ui->disciplineComboBox->setCurrentIndex(discipline);
    ui->firstNameLineEdit->setText(m_firstName);
    ui->lastNameLineEdit->setText(m_lastName);
    ui->emailLineEdit->setText(m_email);
    ui->oldPasswordLineEdit->setText(m_password);

    // The signals are connected after the fields are filled, so loading the account leaves Save
    // disabled until the user changes something. The institution uses textEdited, which setText
    // does not emit, so a name set by code starts no search.
    connect(ui->institutionLineEdit, &QLineEdit::textEdited, this,
            &EditInstructorAccount::institutionTextChanged);
    connect(ui->disciplineComboBox, &QComboBox::currentTextChanged, this,
            &EditInstructorAccount::updateSaveButton);
    for (QLineEdit *field :
         {ui->firstNameLineEdit, ui->lastNameLineEdit, ui->emailLineEdit, ui->oldPasswordLineEdit})
        connect(field, &QLineEdit::textChanged, this, &EditInstructorAccount::updateSaveButton);
    connect(ui->passwordLineEdit, &QLineEdit::textChanged, this, &EditInstructorAccount::passwordTextChanged);
    connect(ui->confirmPasswordLineEdit, &QLineEdit::textChanged, this,
            &EditInstructorAccount::updateSaveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &EditInstructorAccount::saveButtonClicked);
    connect(ui->forgotPasswordLabel, &QLabel::linkActivated, this,
            &EditInstructorAccount::forgotPasswordClicked);
    CloudForm::fixSize(this, fixedSize);
}

EditInstructorAccount::~EditInstructorAccount()
{
    delete ui;
}

// The institution is cleared before the request, so a failure cannot leave an old one behind; the
// discipline keeps its previous value. A missing or unreadable id ends up as a null QUuid, which
// saveButtonClicked refuses. The raw reply is returned either way.
QString EditInstructorAccount::helperGetInstructorAccountDetails(helperFormData &form, ErrResp &err)
{
    form.institutionName.clear();
    form.institutionId = QUuid();
    QJsonObject request;
    const QString reply = m_controller ? m_controller->getInstructorProfile(request, err) : QString();
    if (!err.bErr) {
        const QJsonObject profile = QJsonDocument::fromJson(reply.toUtf8()).object();
        form.institutionId = QUuid(memberText(profile, "institutionId", form.institutionId.toString()));
        form.institutionName = memberText(profile, "institutionName", form.institutionName);
        form.discipline = memberText(profile, "discipline", form.discipline);
    }
    BXDEBUG << "profile read: failed" << err.bErr << "institution known" << !form.institutionId.isNull();
    return reply;
}

// The new password is optional: it may be empty, but once typed it must meet the rules. A
// confirmation without a new password blocks saving, so empty plus "x" gives false. Whether the
// two match is not checked here. Names, institution and e-mail are trimmed first, so blanks alone
// do not count, while passwords are taken as typed.
bool EditInstructorAccount::isFormComplete()
{
    const QString password = ui->passwordLineEdit->text();
    return !ui->institutionLineEdit->text().trimmed().isEmpty() &&
           !ui->disciplineComboBox->currentText().isEmpty() &&
           !ui->firstNameLineEdit->text().trimmed().isEmpty() &&
           !ui->lastNameLineEdit->text().trimmed().isEmpty() &&
           !ui->emailLineEdit->text().trimmed().isEmpty() && !ui->oldPasswordLineEdit->text().isEmpty() &&
           (password.isEmpty() || isPasswordValid(password)) &&
           (ui->confirmPasswordLineEdit->text().isEmpty() || !password.isEmpty());
}

bool EditInstructorAccount::updatePasswordRuleIcons(const QString &text)
{
    return CloudForm::showPasswordRules(text, ui->characterToolButton, ui->upperToolButton,
                                        ui->lowerToolButton, ui->specialToolButton);
}

void EditInstructorAccount::updateSaveButton()
{
    m_saveButton->setEnabled(isFormComplete());
}

// The rule icons are display alone; the Save button gets its state from isFormComplete, which
// tests the password itself.
void EditInstructorAccount::passwordTextChanged(const QString &text)
{
    updatePasswordRuleIcons(text);
    updateSaveButton();
}

void EditInstructorAccount::forgotPasswordClicked()
{
    ForgotPassword dialog(m_manager, this);
    dialog.exec();
}

// Runs a search for each edit of the institution. Save is disabled meanwhile, but updateSaveButton
// does not look at m_searchBusy and could enable it again when another field changes, so
// saveButtonClicked tests the flag too.
void EditInstructorAccount::institutionTextChanged(const QString &src)
{
    m_saveButton->setEnabled(false);
    m_searchBusy = true;
    // The former state is kept and put back, so a field that was already blocked by a caller stays
    // blocked afterwards.
    const bool wasBlocked = ui->institutionLineEdit->blockSignals(true);
    const bool complete = isFormComplete();
    bool empty = true;
    // When the search returns false, m_profileInstitution keeps its earlier value, so the last
    // usable answer still decides where the id comes from.
    if (searchInstitutions(src.trimmed(), empty))
        m_profileInstitution = !empty;
    ui->institutionLineEdit->blockSignals(wasBlocked);
    m_searchBusy = false;
    m_saveButton->setEnabled(complete);
}

// Returns true when m_appErrDesc holds a text to show as it is. A reply of {"new": "Too short"}
// gives true and that text; {"error": {"code": 7, "desc": "x"}} stores 7 and "x" but gives false.
// A reply that is not a JSON object counts as an empty one, and err then decides.
bool EditInstructorAccount::parseResponse(const QString &reply, const ErrResp &err)
{
    m_appErrCode = 0;
    m_appErrDesc.clear();
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (object.contains(QStringLiteral("new"))) {
        m_appErrDesc = object.value(QStringLiteral("new")).toString();
        return true;
    }
    if (object.contains(QStringLiteral("error"))) {
        const QJsonObject error = object.value(QStringLiteral("error")).toObject();
        if (error.contains(QStringLiteral("code")))
            m_appErrCode = error.value(QStringLiteral("code")).toInt();
        if (error.contains(QStringLiteral("desc")))
            m_appErrDesc = error.value(QStringLiteral("desc")).toString();
        return false;
    }
    return !err.bErr;
}

// Makes up to two requests: the password change, when a new one was typed, and then the profile
// update. If the first fails, the second is not sent, so err and the returned reply belong to the
// last request made.
QString EditInstructorAccount::helperSaveInstructorAccountDetails(const helperFormData &form, ErrResp &err)
{
    QJsonObject request{{QStringLiteral("old"), form.oldPassword},
                        {QStringLiteral("new"), form.newPassword},
                        {QStringLiteral("confirm"), form.confirmPassword}};
    if (!form.newPassword.isEmpty()) {
        const QString reply = m_controller ? m_controller->updatePassword(request, err) : QString();
        if (err.bErr)
            return reply;
        // The service has the new password now: so has the store, and it is
        // the current one, whatever happens to the profile update. (form may
        // be m_formdata itself.)
        const QString changed = form.newPassword;
        // A failed write is logged and the save goes on, because the service has already switched
        // to the new password.
        if (ICredentialStore *store = credentialStore())
            if (!store->write(NimbConfigManager::credentialKey(), changed))
                BXWARNING << "the credential store did not keep the new cloud password";
        m_currentPassword = changed;
        // From here the form looks as if the new password had been the current one all along. If
        // the profile update fails, the next press of Save finds no new password and sends the
        // profile alone, without repeating the change.
        m_formdata.oldPassword = changed;
        m_formdata.newPassword.clear();
        m_formdata.confirmPassword.clear();
        const bool wasBlocked = ui->oldPasswordLineEdit->blockSignals(true);
        ui->oldPasswordLineEdit->setText(changed);
        ui->oldPasswordLineEdit->blockSignals(wasBlocked);
        // Clearing these fields emits textChanged, so the rule icons are redrawn for an empty
        // password.
        ui->passwordLineEdit->clear();
        ui->confirmPasswordLineEdit->clear();
        // The request built at the top still holds the old password, which the service no longer
        // accepts, so it is rebuilt around the new one with nothing left to change.
        request = QJsonObject{{QStringLiteral("old"), m_currentPassword},
                              {QStringLiteral("new"), QString()},
                              {QStringLiteral("confirm"), QString()}};
    }
    request.insert(QStringLiteral("institutionId"), form.institutionId.toString(QUuid::WithoutBraces));
    // The entry that stands for no discipline is a display text, so an empty string is sent in its
    // place.
    request.insert(QStringLiteral("discipline"),
                   form.discipline == noDisciplineText() ? QString() : form.discipline);
    request.insert(QStringLiteral("firstName"), form.firstName);
    request.insert(QStringLiteral("lastName"), form.lastName);
    request.insert(QStringLiteral("email"), form.email);
    return m_controller ? m_controller->setInstructorProfile(request, err) : QString();
}

// Checks run in the order institution, e-mail, current password, new password. The first refusal
// ends the save with an empty string before m_formdata is touched or a save request is sent.
// Otherwise the reply of the last request is returned, which is the log-in reply when the profile
// was saved.
QString EditInstructorAccount::saveButtonClicked()
{
    if (m_searchBusy)
        return QString();
    BXDEBUG << "EditInstructorAccount::saveButtonClicked() started...";
    m_saved = false;
    clearRefusals(
        {ui->emailLineEdit, ui->oldPasswordLineEdit, ui->passwordLineEdit, ui->confirmPasswordLineEdit},
        {ui->emailWarningLabel, ui->oldPasswordWarningLabel, ui->passwordWarningLabel,
         ui->confirmPasswordWarningLabel});

    QString institutionName;
    QUuid institutionId;
    // With no search results and the profile's institution still standing, its known id is used,
    // with no lookup and no question about terms. Otherwise the typed name is looked up.
    if (m_institutions.isEmpty() && m_profileInstitution) {
        institutionName = m_profileInstitutionName;
        institutionId = m_profileInstitutionId;
    } else {
        institutionName = ui->institutionLineEdit->text().trimmed();
        // Starts as true so that, unless the lookup says otherwise, the institution is treated as
        // having its own terms.
        bool customPolicy = true;
        institutionId = helperLookupInstitutionId(institutionName, customPolicy);
        if (!acceptInstitutionTerms(customPolicy, institutionId, tr("edit")))
            return QString();
    }

    const QString newPassword = ui->passwordLineEdit->text();
    // A null id means that no institution of the service is known for the name, and the profile
    // update has to name one by id.
    if (institutionId.isNull()) {
        refuse(
            ui->institutionLineEdit, nullptr,
            tr("New institutions are not supported at this time. Please use an existing institution provided "
               "in the \"Institution\" field."));
        return QString();
    }
    if (refusesEmail())
        return QString();
    // Compared with the stored password on this side, so a mistyped one is refused without a
    // request.
    if (ui->oldPasswordLineEdit->text() != m_currentPassword) {
        refuse(ui->oldPasswordLineEdit, ui->oldPasswordWarningLabel, tr("Password not recognized."));
        return QString();
    }
    if (!newPassword.isEmpty() && refusesNewPassword(newPassword))
        return QString();

    // The wait cursor and the disabled button last until the end of the method. There is no return
    // in between; one added there would have to restore both, since override cursors stack up.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_saveButton->setEnabled(false);
    m_formdata.institutionName = institutionName;
    m_formdata.institutionId = institutionId;
    m_formdata.discipline = ui->disciplineComboBox->currentText().trimmed();
    m_formdata.firstName = ui->firstNameLineEdit->text().trimmed();
    m_formdata.lastName = ui->lastNameLineEdit->text().trimmed();
    m_formdata.email = ui->emailLineEdit->text().trimmed();
    m_formdata.oldPassword = ui->oldPasswordLineEdit->text();
    m_formdata.newPassword = newPassword;
    m_formdata.confirmPassword = ui->confirmPasswordLineEdit->text();

    ErrResp err;
    QString reply = helperSaveInstructorAccountDetails(m_formdata, err);
    // Logging in again tests the new details and brings a fresh account reply to store. The e-mail
    // is the one just saved. The password comes from m_currentPassword because the helper has
    // emptied m_formdata.newPassword if it was changed.
    if (!err.bErr) {
        // A changed password is the current one by now.
        const QString password = m_currentPassword;
        reply = m_controller ? m_controller->login(m_formdata.email, password, err) : QString();
        if (!err.bErr) {
            // A log-in without an error may still carry no account, so the reply is checked before
            // anything is stored or m_saved is set.
            if (Credentials::isAccountReply(reply)) {
                NimbConfigManager *store = m_manager ? m_manager->accountStore() : nullptr;
                if (store)
                    store->storeUserInfo(store->getConvertInfoToMAP(reply.trimmed(), password));
                m_saved = true;
                accept();
            } else {
                // Signed nobody in: nothing is stored and the dialog stays open.
                BXDEBUG << "account save: the log-in reply holds no account";
                showWarning(CloudForm::accountNotFoundMessage());
            }
        }
    }
    // Reached by a failed password change, profile update or log-in alike; reply is the one from
    // the request that failed. After a failed log-in the profile has already been changed at the
    // service, though the dialog stays open.
    if (err.bErr) {
        QString message = CloudForm::connectionMessage();
        if (parseResponse(reply, err)) {
            message = m_appErrDesc;
        } else {
            const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
            // Each member found replaces the message so far, so the last one present wins:
            // {"email": "A", "old": "B"} shows "B". With none of them, the connection message
            // remains.
            for (const char *member : {"institutionId", "email", "old"})
                message = memberText(object, member, message);
        }
        // The message may quote the service's reply: its length only.
        BXDEBUG << "msg= of" << message.size() << "characters";
        showWarning(message);
    }
    // Also runs after accept(), which hides the dialog but does not leave this method.
    m_saveButton->setEnabled(true);
    QApplication::restoreOverrideCursor();
    BXDEBUG << "EditInstructorAccount::saveButtonClicked() done...";
    return reply;
}
