/*
 * Shows the stored registration in a form and turns the user's choice on Save into one of three
 * outcomes: nothing to do, a send without e-mail, or a checked send of the fields.
 * retrieveSettings() fills the form from the registration object, the two radio buttons clear or
 * unlock the fields, and save() compares the form with the record before it sends. The institution
 * field also drives a lookup inherited from InstitutionId, whose result the form check needs.
 * Failures come back as false, with the reason in the warning label under the group.
 */
#include "cloudui/instructorregistrationpage.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/cloudform.h"
#include "cloudui/instructorregistration.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

// buildForm() has to come first, because everything after it uses the widgets it creates. No radio
// button is checked and no field is filled here; that waits for retrieveSettings(). The
// registration may be null: the page then shows the anonymous choice and save() has nothing to do.
InstructorRegistrationPage::InstructorRegistrationPage(BallotixNimbManager *nimbManager, QObject *,
                                                       BallotixSettings *settings,
                                                       BallotixVariables *variables,
                                                       InstructorRegistration *registration,
                                                       MainWindow *mainWindow, QWidget *parent)
    : InstructorRegistrationPageBase(parent), InstitutionId(nimbManager), m_cloudManager(nimbManager),
      m_settings(settings), m_variables(variables), m_registration(registration), m_mainWindow(mainWindow)
{
    buildForm();
    warningLabel->hide();
    CloudForm::limitNames(firstNameLineEdit, lastNameLineEdit, this);
    m_emailValidator = CloudForm::emailValidator(this);
    emailLineEdit->setValidator(m_emailValidator);
    // clicked, not toggled: setChecked() in retrieveSettings() does not emit it, so loading the
    // record cannot run these slots and wipe or unlock the fields.
    connect(anonymousRadioButton, &QRadioButton::clicked, this,
            &InstructorRegistrationPage::anonymousRadioButtonClicked);
    connect(registrationRadioButton, &QRadioButton::clicked, this,
            &InstructorRegistrationPage::registrationRadioButtonClicked);
    // textChanged fires for setText() and clear() too, not just for typing. That is why
    // retrieveSettings() blocks this field's signals while it fills the form.
    connect(institutionLineEdit, &QLineEdit::textChanged, this,
            &InstructorRegistrationPage::handleInstitutionTextChanged);
}

// Every widget but the warning label is a child of the group box; the warning belongs to the page
// and sits below the group. The inner layouts start without a parent and get their owner when they
// are added to an outer one. The texts come last, through retranslate(), which needs all the
// widgets to exist.
void InstructorRegistrationPage::buildForm()
{
    setObjectName(QStringLiteral("InstructorRegistrationPage"));
    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    // The dialog draws its group titles bold; this one stays plain.
    groupBox->setStyleSheet(QStringLiteral("QGroupBox { font-weight: normal; }"));
    // Both radio buttons have the group box as parent, which makes them exclude each other without
    // a QButtonGroup.
    anonymousRadioButton = new QRadioButton(groupBox);
    anonymousRadioButton->setObjectName(QStringLiteral("anonymousRadioButton"));
    label = new QLabel(groupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    registrationRadioButton = new QRadioButton(groupBox);
    registrationRadioButton->setObjectName(QStringLiteral("registrationRadioButton"));

    const auto field = [this](const char *name) {
        auto *edit = new QLineEdit(groupBox);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    firstNameLineEdit = field("firstNameLineEdit");
    lastNameLineEdit = field("lastNameLineEdit");
    emailLineEdit = field("emailLineEdit");
    emailLineEdit->setMinimumWidth(500);
    institutionLineEdit = field("institutionLineEdit");
    label_2 = new QLabel(groupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    // Disabled only to draw the "*Required" note greyed; setFieldsEnabled() leaves it alone.
    label_2->setEnabled(false);
    institutionHyperlinkLabel = new QLabel(groupBox);
    institutionHyperlinkLabel->setObjectName(QStringLiteral("institutionHyperlinkLabel"));
    institutionHyperlinkLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    institutionHyperlinkLabel->setTextFormat(Qt::RichText);
    institutionHyperlinkLabel->setOpenExternalLinks(true);
    label_4 = new QLabel(groupBox);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label_5 = new QLabel(groupBox);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    warningLabel = new QLabel(this);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setTextFormat(Qt::RichText);
    warningLabel->setWordWrap(true);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(0);
    horizontalLayout->addSpacing(20);
    horizontalLayout->addWidget(label);

    auto *gridLayout = new QGridLayout;
    gridLayout->setHorizontalSpacing(0);
    // The 20 pixel column indents the fields under their radio button, as the 20 pixel gaps before
    // label and label_4 do. E-mail and institution span columns 1 to 3, so they are as wide as
    // first name, the 10 pixel gap and last name together.
    gridLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    gridLayout->addWidget(firstNameLineEdit, 0, 1);
    gridLayout->addItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    gridLayout->addWidget(lastNameLineEdit, 0, 3);
    gridLayout->addWidget(emailLineEdit, 1, 1, 1, 3);
    gridLayout->addWidget(institutionLineEdit, 2, 1, 1, 3);
    gridLayout->addWidget(label_2, 3, 1);
    gridLayout->addWidget(institutionHyperlinkLabel, 3, 3);
    auto *horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->addLayout(gridLayout);
    horizontalLayout_3->addStretch();

    auto *gridLayout_2 = new QGridLayout;
    gridLayout_2->setSpacing(0);
    gridLayout_2->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    gridLayout_2->addWidget(label_4, 0, 1);
    gridLayout_2->addWidget(label_5, 1, 1);

    auto *verticalLayout = new QVBoxLayout(groupBox);
    verticalLayout->addWidget(anonymousRadioButton);
    verticalLayout->addSpacing(6);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addSpacing(25);
    verticalLayout->addWidget(registrationRadioButton);
    verticalLayout->addSpacing(10);
    verticalLayout->addLayout(horizontalLayout_3);
    verticalLayout->addSpacing(10);
    verticalLayout->addLayout(gridLayout_2);

    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->addWidget(groupBox);
    verticalLayout_2->addWidget(warningLabel);
    verticalLayout_2->addStretch();
    retranslate();
}

// Runs once at the end of buildForm() and again on each language change. It sets captions and
// placeholders only, so what the user has typed survives a switch of language.
void InstructorRegistrationPage::retranslate()
{
    setWindowTitle(tr("Form"));
    groupBox->setTitle(tr("Registration"));
    anonymousRadioButton->setText(tr("Send Anonymous Diagnostic Information"));
    label->setText(
        tr("<html><head/><body><p>Each install of Ballotix Vintaro has a specific ID, which is "
           "connected to the diagnostic data sent back to the Ballotix support team.</p></body></html>"));
    registrationRadioButton->setText(tr("Send Diagnostic Information with Registration Info"));
    firstNameLineEdit->setPlaceholderText(tr("First Name"));
    lastNameLineEdit->setPlaceholderText(tr("Last Name"));
    emailLineEdit->setPlaceholderText(tr("Email*"));
    institutionLineEdit->setPlaceholderText(tr("Primary Institution*"));
    label_2->setText(tr("*Required"));
    institutionHyperlinkLabel->setText(
        CloudForm::link(CloudForm::institutionRequestPage(), tr("Can't find your institution?")));
    label_4->setText(tr("<html><head/><body><p>When you register Ballotix Vintaro using the fields above, we "
                        "can associate diagnostic information to you, as a single user.</p></body></html>"));
    label_5->setText(tr("<html><head/><body><p>By registering, you are helping us to improve the Ballotix "
                        "Vintaro product and experience.</p></body></html>"));
}

void InstructorRegistrationPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// All three values must be present. sendAnonymousInfo() sends an empty e-mail, so a record that
// has taken it over counts as not registered, although its names and institution are still there.
bool InstructorRegistrationPage::isRegistered() const
{
    return m_registration && !m_registration->getEmail().isEmpty() &&
           !m_registration->getInstitutionName().isEmpty() && !m_registration->getInstitutionId().isEmpty();
}

void InstructorRegistrationPage::setFieldsEnabled(bool enabled)
{
    for (QLineEdit *edit : {firstNameLineEdit, lastNameLineEdit, emailLineEdit, institutionLineEdit})
        edit->setEnabled(enabled);
}

// Clearing a filled institution field emits textChanged, and with it
// handleInstitutionTextChanged(), unless the caller has blocked the signals.
void InstructorRegistrationPage::clearFields()
{
    for (QLineEdit *edit : {firstNameLineEdit, lastNameLineEdit, emailLineEdit, institutionLineEdit})
        edit->clear();
}

// The empty rule replaces the field's whole style sheet and so removes a mark set by
// showWarning(). Names are never marked there, so only these two fields are reset.
void InstructorRegistrationPage::clearWarning()
{
    emailLineEdit->setStyleSheet(QStringLiteral("QLineEdit {}"));
    institutionLineEdit->setStyleSheet(QStringLiteral("QLineEdit {}"));
    warningLabel->clear();
    warningLabel->hide();
}

// A null field means the trouble is not tied to an input, such as a failed connection; only the
// text is shown then. The label holds rich text, so the message is escaped before it joins the
// image: "a < b" becomes "a &lt; b" and is shown as written. Earlier marks stay, so callers run
// clearWarning() first.
void InstructorRegistrationPage::showWarning(QLineEdit *field, const QString &message)
{
    if (field)
        CloudForm::markRefused(field);
    warningLabel->setText(CloudForm::warningImage() + QLatin1Char(' ') + message.toHtmlEscaped());
    warningLabel->show();
}

// Drops unsaved input, the old warning and the last lookup error, then shows the record as it
// stands. A registered user gets filled, enabled fields; otherwise they are blank and disabled.
void InstructorRegistrationPage::retrieveSettings()
{
    // Without the block, clear() and setText() below would mark the institution as edited and
    // start a lookup for text nobody typed. The former state is kept and put back at the end, in
    // case a caller had already blocked the signals.
    const bool wasBlocked = institutionLineEdit->blockSignals(true);
    m_errResp.bErr = false;
    m_errResp.appErrCode = 0;
    m_errResp.appErrDesc.clear();
    clearWarning();
    clearFields();
    if (isRegistered()) {
        registrationRadioButton->setChecked(true);
        firstNameLineEdit->setText(m_registration->getFirstName());
        lastNameLineEdit->setText(m_registration->getLastName());
        emailLineEdit->setText(m_registration->getEmail());
        institutionLineEdit->setText(m_registration->getInstitutionName());
        setFieldsEnabled(true);
    } else {
        anonymousRadioButton->setChecked(true);
        setFieldsEnabled(false);
    }
    institutionLineEdit->blockSignals(wasBlocked);
}

// Wipes the form only; the stored record stays as it is until save(). Clicking the button when it
// is already checked runs this again, with the same result.
void InstructorRegistrationPage::anonymousRadioButtonClicked(bool checked)
{
    if (!checked)
        return;
    clearFields();
    clearWarning();
    setFieldsEnabled(false);
}

// Unlocks the fields but does not refill them: after a detour through the anonymous choice they
// are blank, and only retrieveSettings() brings the stored values back.
void InstructorRegistrationPage::registrationRadioButtonClicked(bool checked)
{
    if (checked)
        setFieldsEnabled(true);
}

// The flag tells save() that a search for the current text has already been started, so it need
// not start one itself.
void InstructorRegistrationPage::handleInstitutionTextChanged(QString src)
{
    m_institutionEdited = true;
    institutionTextChanged(institutionLineEdit, src);
}

// True means nothing is left to do, either because nothing changed or because the send went
// through; false means a warning is on show. sent may be null and is only ever raised to true, so
// the caller must set it to false beforehand.
bool InstructorRegistrationPage::save(bool *sent)
{
    clearWarning();
    if (!m_registration)
        return true;
    if (anonymousRadioButton->isChecked()) {
        // Someone who was not registered has nothing to withdraw, so no send is made.
        if (!isRegistered())
            return true;
        m_institutionEdited = false;
        return sendAnonymousInfo(sent);
    }
    // An unchanged form is not sent again. The institution is compared trimmed because it is sent
    // trimmed: " State College " equals a stored "State College". The other fields are compared as
    // typed, so a trailing blank in the first name counts as a change.
    if (firstNameLineEdit->text() == m_registration->getFirstName() &&
        lastNameLineEdit->text() == m_registration->getLastName() &&
        emailLineEdit->text() == m_registration->getEmail() &&
        institutionLineEdit->text().trimmed() == m_registration->getInstitutionName())
        return true;
    // The lookup below works on a search for the text shown.
    if (!m_institutionEdited)
        handleInstitutionTextChanged(institutionLineEdit->text());
    // Cleared after the call above, which sets it. A later save of changed names with the
    // institution untouched then starts its own search.
    m_institutionEdited = false;
    QUuid id;
    return validateAndSend(id, sent);
}

// Takes every value from the record, not from the form, because choosing the anonymous button has
// already cleared the fields. The third argument, the e-mail, is the one left empty.
bool InstructorRegistrationPage::sendAnonymousInfo(bool *sent)
{
    clearWarning();
    bool made = false;
    const bool ok = m_registration->sendAndSave(
        QUuid(m_registration->getInstitutionId()), m_registration->getInstitutionName(), QString(),
        m_registration->getFirstName(), m_registration->getLastName(), made);
    // Looked at before ok, so sent is raised whenever sendAndSave() reports made, even if the call
    // as a whole failed.
    if (sent && made)
        *sent = true;
    if (!ok) {
        showWarning(nullptr, InstructorRegistration::connectionMessage());
        return false;
    }
    return true;
}

// id receives the institution id from the check even when the form is refused, so it means
// something to the caller only together with a true result. The page passes itself to checkForm()
// as the source of the institution lookup.
bool InstructorRegistrationPage::validateAndSend(QUuid &id, bool *sent)
{
    const InstructorRegistration::FormCheck check = InstructorRegistration::checkForm(
        *this, m_emailValidator, emailLineEdit, institutionLineEdit, m_errResp);
    id = check.id;
    clearWarning();
    // refused points at the field to mark and is null when the form holds. Nothing is sent while a
    // field is refused, so the record keeps its former values.
    if (check.refused) {
        showWarning(check.refused, check.message);
        return false;
    }
    bool made = false;
    const bool ok =
        m_registration->sendAndSave(id, institutionLineEdit->text().trimmed(), emailLineEdit->text(),
                                    firstNameLineEdit->text(), lastNameLineEdit->text(), made);
    if (sent && made)
        *sent = true;
    if (!ok) {
        showWarning(nullptr, InstructorRegistration::connectionMessage());
        return false;
    }
    return true;
}
