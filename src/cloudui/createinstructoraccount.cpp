/*
 * Runs the form in which an instructor creates an account, from the first keystroke to the stored
 * log-in. Changes to the fields lead to updateCreateButton, which enables Create only while
 * isFormComplete holds. Create then settles the institution and its terms, checks the e-mail and
 * password, requests the account and logs in with it, and parseResponse judges both replies. The
 * dialog closes as accepted only after a log-in reply that holds an account; on a failure it stays
 * open with a warning so the user can try again. The helpers for fields shared with other account
 * forms come from AccountDialog.
 */
#include "cloudui/createinstructoraccount.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloud/credentials.h"
#include "cloud/nimbconfigmanager.h"
#include "cloudui/cloudform.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QSize builtSize(595, 603);
const QSize fixedSize(555, 563);

} // namespace

// Creates the widgets first, then places them and sets the tab order. Rows 0 to 4 of the grid are
// filled here, the shared helpers add the name and password rows, and the agreement and the
// buttons follow in rows 14 and 16.
void Ui_CreateInstructorAccount::setupUi(QDialog *dialog)
{
    using CloudForm::fieldLabel;
    using CloudForm::lineEdit;
    dialog->setObjectName(QStringLiteral("CreateInstructorAccount"));
    dialog->resize(builtSize);
    dialog->setStyleSheet(QStringLiteral("font: 11px;"));
    auto *layout = new QVBoxLayout(dialog);
    headingLabel = CloudForm::headingLabel(dialog);

    auto *grid = new QGridLayout;
    institutionLineEdit = lineEdit(dialog, "institutionLineEdit");
    canNotFindInstLabel = new QLabel(dialog);
    canNotFindInstLabel->setObjectName(QStringLiteral("canNotFindInstLabel"));
    roleComboBox = new QComboBox(dialog);
    roleComboBox->setObjectName(QStringLiteral("roleComboBox"));
    messageLabel = new QLabel(dialog);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("color: black"));
    disciplineComboBox = new QComboBox(dialog);
    disciplineComboBox->setObjectName(QStringLiteral("disciplineComboBox"));
    for (QComboBox *box : {roleComboBox, disciplineComboBox}) {
        // Sizes the boxes by a fixed 16 characters instead of their longest entry, so that a long
        // role or discipline does not widen the dialog, whose size is fixed.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
    }
    firstNameLineEdit = lineEdit(dialog, "firstNameLineEdit");
    lastNameLineEdit = lineEdit(dialog, "lastNameLineEdit");
    emailLineEdit = lineEdit(dialog, "emailLineEdit");
    emailWarningLabel = CloudForm::warningIcon(dialog, "emailWarningLabel");
    passwordLineEdit = lineEdit(dialog, "passwordLineEdit");
    passwordLineEdit->setEchoMode(QLineEdit::Password);
    passwordWarningLabel = CloudForm::warningIcon(dialog, "passwordWarningLabel");
    makeRuleIcons(dialog);
    confirmPasswordLineEdit = lineEdit(dialog, "confirmPasswordLineEdit");
    confirmPasswordLineEdit->setEchoMode(QLineEdit::Password);
    confirmPasswordWarningLabel = CloudForm::warningIcon(dialog, "confirmPasswordWarningLabel");
    agreeToPolicyTermsCheckBox = new QCheckBox(dialog);
    agreeToPolicyTermsCheckBox->setObjectName(QStringLiteral("agreeToPolicyTermsCheckBox"));
    hyperLinkLabel = new QLabel(dialog);
    hyperLinkLabel->setObjectName(QStringLiteral("hyperLinkLabel"));
    hyperLinkLabel->setWordWrap(true);
    requiredLabel = new QLabel(dialog);
    requiredLabel->setObjectName(QStringLiteral("requiredLabel"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    warningLabel = new QLabel(dialog);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setWordWrap(true);
    warningLabel->setTextFormat(Qt::RichText);
    warningLabel->setStyleSheet(QStringLiteral("color: red"));
    // These three labels carry links, which open outside the dialog and can be reached with the
    // keyboard as well as the mouse.
    for (QLabel *label : {canNotFindInstLabel, messageLabel, hyperLinkLabel}) {
        label->setTextFormat(Qt::RichText);
        label->setOpenExternalLinks(true);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }

    grid->addWidget(fieldLabel(dialog, CreateInstructorAccount::tr("Primary Institution*:")), 0, 0);
    grid->addWidget(institutionLineEdit, 0, 1, 1, 2);
    grid->addWidget(canNotFindInstLabel, 1, 1, 1, 2);
    grid->addWidget(fieldLabel(dialog, CreateInstructorAccount::tr("Primary Role*:")), 2, 0);
    grid->addWidget(roleComboBox, 2, 1, 1, 2);
    grid->addWidget(messageLabel, 3, 1, 1, 2);
    grid->addWidget(fieldLabel(dialog, CreateInstructorAccount::tr("Primary Discipline:")), 4, 0);
    grid->addWidget(disciplineComboBox, 4, 1, 1, 2);
    placeNameRows(dialog, grid, 5);
    placePasswordRows(dialog, grid, CreateInstructorAccount::tr("Password*:"),
                      CreateInstructorAccount::tr("Confirm Password*:"));
    auto *agreeRow = new QHBoxLayout;
    agreeRow->addWidget(agreeToPolicyTermsCheckBox, 0, Qt::AlignTop);
    agreeRow->addWidget(hyperLinkLabel, 1);
    grid->addLayout(agreeRow, 14, 1, 1, 2);
    grid->addWidget(requiredLabel, 14, 3);
    grid->addWidget(buttonBox, 16, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // Rows 11, 13 and 15 get a small minimum height, which keeps a gap between the groups even if
    // a row holds no widget.
    grid->setRowMinimumHeight(11, 6);
    grid->setRowMinimumHeight(13, 6);
    grid->setRowMinimumHeight(15, 6);

    layout->addWidget(headingLabel);
    layout->addLayout(grid);
    layout->addWidget(warningLabel);
    layout->addStretch();
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    // Each call puts the second widget right after the first, so the calls form a chain and must
    // stay in this order. The rule icons come last, which lets Tab go straight from the password
    // to its confirmation.
    QWidget::setTabOrder(institutionLineEdit, roleComboBox);
    QWidget::setTabOrder(roleComboBox, firstNameLineEdit);
    QWidget::setTabOrder(firstNameLineEdit, lastNameLineEdit);
    QWidget::setTabOrder(lastNameLineEdit, emailLineEdit);
    QWidget::setTabOrder(emailLineEdit, passwordLineEdit);
    QWidget::setTabOrder(passwordLineEdit, confirmPasswordLineEdit);
    QWidget::setTabOrder(confirmPasswordLineEdit, agreeToPolicyTermsCheckBox);
    QWidget::setTabOrder(agreeToPolicyTermsCheckBox, characterToolButton);
    QWidget::setTabOrder(characterToolButton, upperToolButton);
    QWidget::setTabOrder(upperToolButton, specialToolButton);
    QWidget::setTabOrder(specialToolButton, lowerToolButton);
}

void Ui_CreateInstructorAccount::retranslateUi(QDialog *)
{
    headingLabel->setText(
        CreateInstructorAccount::tr("Create your Ballotix account to enable the Ballotix Student app"));
    retranslateRules();
}

// Translated once and then kept, so the text compared in isFormComplete and createButtonClicked
// equals the entry that the constructor put into the box.
QString CreateInstructorAccount::noRoleText()
{
    static const QString text = tr("Select a Role");
    return text;
}

CreateInstructorAccount::CreateInstructorAccount(BallotixNimbManager *manager, Controller *controller,
                                                 QWidget *parent)
    : AccountDialog(manager, fixedSize, parent), ui(new Ui_CreateInstructorAccount), m_controller(controller)
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the widgets that ui points to.
    takeFields(ui);
    setWindowModality(Qt::WindowModal);
    ui->headingLabel->hide();
    setWindowTitle(ui->headingLabel->text());

    ErrResp listErr;
    // The prompt takes index 0, so the role at index i of the box has its id at i - 1 in
    // m_roleIdArray; the two arrays must therefore keep the same order. Without a controller the
    // prompt stays the only entry, and isFormComplete cannot become true.
    ui->roleComboBox->addItem(noRoleText());
    if (m_controller)
        m_roleNames = m_controller->getPrimaryRoles(m_roleIdArray, listErr);
    for (const QJsonValue &name : qAsConst(m_roleNames))
        ui->roleComboBox->addItem(name.toString());
    ui->roleComboBox->setCurrentIndex(0);
    BXDEBUG << "primary roles" << m_roleNames << m_roleIdArray;

    fillDisciplines(m_controller);

    const QString site = CloudForm::webSite();
    ui->hyperLinkLabel->setText(
        tr("I agree to the ").toHtmlEscaped() +
        CloudForm::link(site + QStringLiteral("/privacy-policy/"), tr("Privacy Policy")) +
        tr(" and ").toHtmlEscaped() +
        CloudForm::link(site + QStringLiteral("/terms-of-use/"), tr("Terms of Use")) + QStringLiteral("."));
    ui->messageLabel->setText(
        QStringLiteral("<img src=\":/resources/images/messagebox_info.png\"> ") +
        tr("Are you in the right spot? Students participating in Ballotix activities should sign up from our")
            .toHtmlEscaped() +
        CloudForm::link(CloudForm::studentWebSite(), tr(" student website.")));

    // The warnings and the student hint start hidden, before fixSize at the end, so that the
    // dialog is not sized for lines that do not show yet.
    ui->emailWarningLabel->hide();
    ui->passwordWarningLabel->hide();
    ui->confirmPasswordWarningLabel->hide();
    ui->warningLabel->hide();
    ui->messageLabel->hide();
    m_createButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_createButton->setText(tr("Create"));
    m_createButton->setEnabled(false);

    // textEdited reports the user's typing but not setText, so an institution name filled in by
    // code does not start another search.
    connect(ui->institutionLineEdit, &QLineEdit::textEdited, this,
            &CreateInstructorAccount::institutionTextChanged);
    // Connected after the box is filled, because adding the first entry already changes the
    // current text and the slot uses m_createButton.
    connect(ui->roleComboBox, &QComboBox::currentTextChanged, this,
            &CreateInstructorAccount::primaryRoleTextChanged);
    for (QLineEdit *field : {ui->firstNameLineEdit, ui->lastNameLineEdit, ui->emailLineEdit})
        connect(field, &QLineEdit::textChanged, this, &CreateInstructorAccount::updateCreateButton);
    connect(ui->passwordLineEdit, &QLineEdit::textChanged, this,
            &CreateInstructorAccount::passwordTextChanged);
    connect(ui->confirmPasswordLineEdit, &QLineEdit::textChanged, this,
            &CreateInstructorAccount::updateCreateButton);
    connect(ui->agreeToPolicyTermsCheckBox, &QCheckBox::clicked, this,
            &CreateInstructorAccount::agreeToPolicyTermsCheckBox);
    // Create has its own slot, and setupUi connects only the box's rejected signal, so a click
    // does not close the dialog by itself. createButtonClicked calls accept() once everything has
    // succeeded.
    connect(m_createButton, &QPushButton::clicked, this, &CreateInstructorAccount::createButtonClicked);
    CloudForm::fixSize(this, fixedSize);
}

CreateInstructorAccount::~CreateInstructorAccount()
{
    delete ui;
}

// Decides whether Create may be clicked, not whether the data will be accepted: the e-mail and the
// confirmation need only be filled in here, and the closer checks run on the click. Blanks alone
// do not count as an institution, a name or an e-mail.
bool CreateInstructorAccount::isFormComplete()
{
    return !ui->institutionLineEdit->text().trimmed().isEmpty() &&
           ui->agreeToPolicyTermsCheckBox->isChecked() &&
           !ui->firstNameLineEdit->text().trimmed().isEmpty() &&
           !ui->lastNameLineEdit->text().trimmed().isEmpty() &&
           !ui->emailLineEdit->text().trimmed().isEmpty() && isPasswordValid(ui->passwordLineEdit->text()) &&
           !ui->confirmPasswordLineEdit->text().isEmpty() && !ui->roleComboBox->currentText().isEmpty() &&
           ui->roleComboBox->currentText() != noRoleText();
}

void CreateInstructorAccount::updateCreateButton()
{
    m_createButton->setEnabled(isFormComplete());
}

void CreateInstructorAccount::passwordTextChanged(const QString &text)
{
    // The call only updates the icons; its result is not needed, since isFormComplete judges the
    // password itself.
    CloudForm::showPasswordRules(text, ui->characterToolButton, ui->upperToolButton, ui->lowerToolButton,
                                 ui->specialToolButton);
    updateCreateButton();
}

void CreateInstructorAccount::agreeToPolicyTermsCheckBox(bool checked)
{
    BXDEBUG << "agreeToPolicyTermsClicked" << checked;
    updateCreateButton();
}

void CreateInstructorAccount::primaryRoleTextChanged(const QString &)
{
    const int index = ui->roleComboBox->currentIndex();
    // Index 0 is the prompt and -1 means no selection, and both hide the hint. For index 2 the id
    // is read at position 1. The hint is advice only: a student role does not disable Create.
    ui->messageLabel->setVisible(index >= 1 &&
                                 m_roleIdArray.at(index - 1).toString() == QLatin1String("STUDENT"));
    updateCreateButton();
    // Showing or hiding the hint changes the height that the layout needs.
    CloudForm::fixSize(this, fixedSize);
}

void CreateInstructorAccount::institutionTextChanged(const QString &text)
{
    // Keeps changes made to the field during the search from calling this slot again. The former
    // state is put back rather than plain false, so a block set by a caller survives.
    const bool wasBlocked = ui->institutionLineEdit->blockSignals(true);
    updateCreateButton();
    bool empty = true;
    searchInstitutions(text.trimmed(), empty);
    ui->institutionLineEdit->blockSignals(wasBlocked);
}

// A reply is good when it has no "error" member, or a null one, and err reports no failure.
// {"error":{"code":7,"desc":"Taken"}} gives false, code 7 and "Taken"; an "error" that is not an
// object also gives false, with code 0 and no description. Text that is not a JSON object has no
// such member, so err alone decides.
bool CreateInstructorAccount::parseResponse(const QString &reply, const ErrResp &err)
{
    // Cleared on each call, so the details of an earlier failure cannot appear with a later reply.
    m_lastErrorCode = 0;
    m_lastErrorDesc.clear();
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    bool good = true;
    if (!error.isUndefined() && !error.isNull()) {
        good = false;
        const QJsonObject details = error.toObject();
        const QJsonValue code = details.value(QStringLiteral("code"));
        if (!code.isUndefined() && !code.isNull())
            m_lastErrorCode = code.toInt(0);
        const QJsonValue desc = details.value(QStringLiteral("desc"));
        if (!desc.isUndefined() && !desc.isNull())
            m_lastErrorDesc = desc.toString();
    }
    return good && !err.bErr;
}

// Returns the last reply received, or an empty string when it stops before the account is
// requested. The signal ignores this value; success shows in m_accountCreated and in the accepted
// dialog.
QString CreateInstructorAccount::createButtonClicked()
{
    QString institution = ui->institutionLineEdit->text().trimmed();
    bool customPolicy = true;
    const QUuid institutionId = helperLookupInstitutionId(institution, customPolicy);
    // The terms come before the request, so a user who declines them leaves no account behind.
    if (!acceptInstitutionTerms(customPolicy, institutionId, tr("create")))
        return QString();

    const QString firstName = ui->firstNameLineEdit->text();
    const QString lastName = ui->lastNameLineEdit->text();
    const QString email = ui->emailLineEdit->text();
    const QString password = ui->passwordLineEdit->text();
    const QString disciplineText = ui->disciplineComboBox->currentText();
    // The prompt is not a discipline, so leaving it selected sends an empty one.
    const QString discipline = disciplineText == noDisciplineText() ? QString() : disciplineText;
    const int roleIndex = ui->roleComboBox->currentIndex();
    // Uses the same shift as the box: index 3 takes the id at position 2, and the prompt gives an
    // empty role.
    const QString role = ui->roleComboBox->currentText() != noRoleText() && roleIndex >= 1
                             ? m_roleIdArray.at(roleIndex - 1).toString()
                             : QString();

    // Reset along with the old marks, so the outcome of an earlier attempt does not carry over to
    // this one.
    m_accountCreated = false;
    clearRefusals({ui->emailLineEdit, ui->passwordLineEdit, ui->confirmPasswordLineEdit},
                  {ui->emailWarningLabel, ui->passwordWarningLabel, ui->confirmPasswordWarningLabel});
    // A refused e-mail ends the test before the password is looked at, so the user deals with one
    // problem at a time.
    if (refusesEmail() || refusesNewPassword(password))
        return QString();

    // Override cursors are stacked, so every return from here on has to restore this one, as the
    // three exits below do; a new exit must do the same.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ErrResp err;
    const QString idText = institutionId.toString(QUuid::WithoutBraces);
    QString reply = m_controller ? m_controller->instructorAccountCreation(
                                       firstName, lastName, email, password, idText, discipline, role, err)
                                 : QString();
    bool good = parseResponse(reply, err);
    if (good) {
        // Logs in only after a good creation reply. The log-in reply replaces that one, and it is
        // what gets checked for an account, stored and returned.
        reply = m_controller ? m_controller->login(email, password, err) : QString();
        good = parseResponse(reply, err);
    }
    // Codes only: the account and the replies stay out of the log.
    BXDEBUG << "account creation: good" << good << "status" << err.httpStatus << "code" << m_lastErrorCode;
    if (!good) {
        // The service's own description is preferred. Without one, as when no reply came at all,
        // the general connection message is shown.
        showWarning(m_lastErrorDesc.isEmpty() ? CloudForm::connectionMessage() : m_lastErrorDesc);
        QApplication::restoreOverrideCursor();
        return reply;
    }
    // A log-in that answered without an account signed nobody in: the
    // account may exist, but the dialog stays open and nothing is stored.
    if (!Credentials::isAccountReply(reply)) {
        BXDEBUG << "account creation: the log-in reply holds no account";
        showWarning(CloudForm::accountNotFoundMessage());
        QApplication::restoreOverrideCursor();
        return reply;
    }

    // Set before accept(), so that the code that opened the dialog finds it when the dialog ends.
    m_accountCreated = true;
    NimbConfigManager store;
    // Empty unless the reply is an account: then nothing is stored.
    store.storeUserInfo(store.getConvertInfoToMAP(reply, password));
    QApplication::restoreOverrideCursor();
    // Comes last, when the account is stored and the cursor restored, so the opener continues in a
    // finished state.
    accept();
    return reply;
}
