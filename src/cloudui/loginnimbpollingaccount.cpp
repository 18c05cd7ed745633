/*
 * Signs an instructor in and leaves the outcome in members the opener reads after the dialog
 * closes. Ui_LoginNimbPollingAccount creates the widgets, and the dialog's constructor sets the
 * button texts and connects the slots. loginClicked() does the work in a fixed order: check the
 * input, ask the controller, test the reply, store the account, fetch the courses, close. Any
 * failure on the way shows an error line and keeps the dialog open for another try. Create and
 * GoOn both end in accept(), so the opener has to tell them apart by nextAction().
 */
#include "cloudui/loginnimbpollingaccount.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloud/credentials.h"
#include "cloud/nimbconfigmanager.h"
#include "cloudui/cloudform.h"
#include "cloudui/forgotpassword.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <memory>

namespace {
const QSize builtSize(553, 203);
const QSize fixedSize(493, 163);
} // namespace

// The widgets are children of the dialog, which deletes them; this struct only points at them. Of
// the button box only rejected is connected, so Cancel closes the dialog by itself while Ok does
// not: loginClicked() decides whether a sign-in may close it.
void Ui_LoginNimbPollingAccount::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("LoginNimbPollingAccount"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);

    lblMessage = new QLabel(dialog);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    QFont bold = lblMessage->font();
    bold.setWeight(75);
    lblMessage->setFont(bold);

    auto *fields = new QGridLayout;
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtEmail = new QLineEdit(dialog);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPassword = new QLineEdit(dialog);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    fields->addWidget(label_2, 0, 0);
    fields->addWidget(txtEmail, 0, 1);
    fields->addWidget(label_3, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *linkRow = new QHBoxLayout;
    lblForgotPassword = new QLabel(dialog);
    lblForgotPassword->setObjectName(QStringLiteral("lblForgotPassword"));
    lblForgotPassword->setCursor(Qt::PointingHandCursor);
    lblForgotPassword->setTextFormat(Qt::RichText);
    // With external links off the label emits linkActivated instead of opening a browser, and the
    // constructor connects that to forgotPasswordClicked(). The interaction flags let both mouse
    // and keyboard follow the link.
    lblForgotPassword->setOpenExternalLinks(false);
    lblForgotPassword->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    linkRow->addStretch();
    linkRow->addWidget(lblForgotPassword);

    lblError = new QLabel(dialog);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);

    buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    layout->addWidget(lblMessage);
    layout->addLayout(fields);
    layout->addLayout(linkRow);
    layout->addWidget(lblError);
    layout->addStretch();
    layout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

// Looks the texts up in the translation context of LoginNimbPollingAccount, not of this struct.
// The button captions and the link text are set in the dialog's constructor and are not renewed
// here.
void Ui_LoginNimbPollingAccount::retranslateUi(QDialog *)
{
    lblMessage->setText(
        LoginNimbPollingAccount::tr("Sign in to your Ballotix account to enable the Ballotix Student app"));
    label_2->setText(LoginNimbPollingAccount::tr("      Email:"));
    label_3->setText(LoginNimbPollingAccount::tr("Password:"));
}

LoginNimbPollingAccount::LoginNimbPollingAccount(Controller *controller, BallotixSettings *settings,
                                                 BallotixNimbManager *manager, QWidget *parent)
    : QDialog(parent), ui(new Ui_LoginNimbPollingAccount), m_settings(settings), m_manager(manager),
      m_controller(controller)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    // The label is never shown; its text, set in setupUi(), serves as the window title, so this
    // has to follow that call.
    ui->lblMessage->hide();
    setWindowTitle(ui->lblMessage->text());

    m_signIn = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_signIn->setText(tr("Sign In"));
    QPushButton *createAccount = ui->buttonBox->button(QDialogButtonBox::Apply);
    createAccount->setText(tr("Create Account"));
    ui->lblForgotPassword->setText(QStringLiteral("<a href=\"forgot\">") +
                                   tr("Forgot Password?").toHtmlEscaped() + QStringLiteral("</a>"));
    ui->txtEmail->setValidator(CloudForm::emailValidator(this));

    connect(m_signIn, &QPushButton::clicked, this, &LoginNimbPollingAccount::loginClicked);
    connect(createAccount, &QPushButton::clicked, this, &LoginNimbPollingAccount::createAccountClicked);
    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &LoginNimbPollingAccount::cancelClicked);
    connect(ui->lblForgotPassword, &QLabel::linkActivated, this,
            &LoginNimbPollingAccount::forgotPasswordClicked);
    // Both fields share one slot, which reads the two texts itself and ignores its argument. That
    // also lets the constructor call it below with an empty string to set the button's first
    // state.
    connect(ui->txtEmail, &QLineEdit::textChanged, this, &LoginNimbPollingAccount::textChanged);
    connect(ui->txtPassword, &QLineEdit::textChanged, this, &LoginNimbPollingAccount::textChanged);

    // setWindowFlags() hides a window that is already visible, so it belongs here, before the
    // dialog is first shown.
    setWindowFlags(windowFlags() | Qt::Sheet);
    ui->lblError->hide();
    textChanged(QString());
    CloudForm::fixSize(this, fixedSize);
}

LoginNimbPollingAccount::~LoginNimbPollingAccount()
{
    delete ui;
}

void LoginNimbPollingAccount::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

// The label takes rich text, so the message goes through errorLineHtml(). The size is fixed again
// because the label has just joined the layout.
void LoginNimbPollingAccount::showError(const QString &message)
{
    ui->lblError->setTextFormat(Qt::RichText);
    ui->lblError->setText(CloudForm::errorLineHtml(message));
    ui->lblError->show();
    CloudForm::fixSize(this, fixedSize);
}

void LoginNimbPollingAccount::createAccountClicked()
{
    m_nextAction = Create;
    accept();
}

// Only records the choice. The closing comes from the button box's rejected signal, connected in
// setupUi().
void LoginNimbPollingAccount::cancelClicked()
{
    m_nextAction = Nothing;
}

// Blanks alone do not count as input: a password of three spaces leaves the button off. Trimming
// is for this test only.
void LoginNimbPollingAccount::textChanged(const QString &)
{
    m_signIn->setEnabled(!ui->txtEmail->text().trimmed().isEmpty() &&
                         !ui->txtPassword->text().trimmed().isEmpty());
}

// exec() returns when the second dialog closes; this one stays open behind it with its fields
// unchanged.
void LoginNimbPollingAccount::forgotPasswordClicked(const QString &)
{
    ForgotPassword dialog(m_manager, this);
    dialog.exec();
}

bool LoginNimbPollingAccount::isConnectedToNetwork()
{
    return CloudForm::isConnectedToNetwork();
}

// The e-mail is trimmed before use. The checks for blank input repeat the rule in textChanged(),
// so the slot keeps it when called by other means than the button.
void LoginNimbPollingAccount::loginClicked()
{
    const QString email = ui->txtEmail->text().trimmed();
    if (email.isEmpty()) {
        showError(tr("Email id field cannot be blank."));
        ui->txtEmail->setFocus();
        return;
    }
    // The password goes as typed: blanks may be part of it.
    const QString password = ui->txtPassword->text();
    if (password.trimmed().isEmpty()) {
        showError(tr("Password field cannot be blank."));
        ui->txtPassword->setFocus();
        return;
    }
    ui->lblError->hide();
    // Keeps a second click from starting another sign-in while login() is under way.
    m_signIn->setEnabled(false);

    ErrResp err;
    // Without a controller the reply is an empty string and the error parsing is skipped, so the
    // account check further down decides.
    const QString reply = m_controller ? m_controller->login(email, password, err) : QString();
    m_signIn->setEnabled(true);
    if (m_controller && !m_controller->parseErrorResponse(reply, err)) {
        // Flags only: the reply and the account stay out of the log.
        BXDEBUG << "cloud sign-in failed, status" << err.httpStatus << "code" << m_controller->lastErrorCode;
        // The controller's own description is preferred; if it is empty or only blanks, the
        // general connection message stands in for it.
        const QString description = m_controller->lastErrorDescription.trimmed();
        showError(description.isEmpty() ? CloudForm::connectionMessage() : description);
        return;
    }

    // Off again until the account is stored; both ways out from here turn it back on.
    m_signIn->setEnabled(false);
    // Ids of another shape sign nobody in: the account kept none of them.
    if (!Credentials::isAccountReply(reply)) {
        BXDEBUG << "cloud sign-in answered without an account";
        showError(CloudForm::accountNotFoundMessage());
        m_signIn->setEnabled(true);
        return;
    }

    // Uses the manager's store if there is one. Otherwise a temporary store is created, and
    // ownStore deletes it when the function ends; store itself never owns anything.
    std::unique_ptr<NimbConfigManager> ownStore;
    NimbConfigManager *store = m_manager ? m_manager->accountStore() : nullptr;
    if (!store) {
        ownStore = std::make_unique<NimbConfigManager>();
        store = ownStore.get();
    }
    store->storeUserInfo(store->getConvertInfoToMAP(reply.trimmed(), password));

    // Emptied first so that courses of an earlier sign-in cannot linger. Without a controller both
    // lists stay empty, and the dialog still closes with GoOn.
    m_courses.clear();
    m_courseNames.clear();
    if (m_controller)
        m_controller->askListNimbCourses(m_courses, m_courseNames, false);
    BXDEBUG << "cloud sign-in done, courses" << m_courses.size();

    // Set before accept(), so the value is in place when exec() returns. accept() hides the
    // dialog, and QDialog turns a close into a reject only while visible, so the close() that
    // follows does not undo the accepted result.
    m_nextAction = GoOn;
    m_signIn->setEnabled(true);
    accept();
    close();
}
