/*
 * Builds and runs the dialog that asks for the account password before a course is edited.
 * setupUi() creates the widgets and layouts; the constructor then hides the warnings, reads the
 * stored account and connects the signals. Typing enables the Continue button, and a click
 * compares the text with the stored password: a match sets m_confirmed and accepts the dialog,
 * while a mismatch shows a warning and leaves it open. The link opens ForgotPassword on top of
 * this dialog.
 */
#include "cloudui/validatepassword.h"

#include "cloudui/cloudform.h"
#include "cloudui/forgotpassword.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSize builtSize(513, 222);
const QSize fixedSize(473, 142);

// The label belongs to the dialog through its parent. Rich text is set before the picture so that
// the markup is rendered and not shown as characters.
QLabel *warningPicture(QDialog *dialog, const char *name)
{
    auto *label = new QLabel(dialog);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setText(CloudForm::warningImage());
    return label;
}
} // namespace

void Ui_ValidatePassword::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("ValidatePassword"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);

    headingLabel = CloudForm::headingLabel(dialog);

    auto *grid = new QGridLayout;
    emailLabel = new QLabel(dialog);
    emailLabel->setObjectName(QStringLiteral("emailLabel"));
    emailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    emailAddressLabel = new QLabel(dialog);
    emailAddressLabel->setObjectName(QStringLiteral("emailAddressLabel"));
    // Plain text keeps an address that contains markup characters from being rendered as HTML.
    emailAddressLabel->setTextFormat(Qt::PlainText);
    emailWarningLabel = warningPicture(dialog, "emailWarningLabel");
    passwordLabel = new QLabel(dialog);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    passwordLineEdit = new QLineEdit(dialog);
    passwordLineEdit->setObjectName(QStringLiteral("passwordLineEdit"));
    passwordLineEdit->setEchoMode(QLineEdit::Password);
    passwordWarningLabel = warningPicture(dialog, "passwordWarningLabel");
    hyperLinkLabel = new QLabel(dialog);
    hyperLinkLabel->setObjectName(QStringLiteral("hyperLinkLabel"));
    hyperLinkLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hyperLinkLabel->setWordWrap(false);
    hyperLinkLabel->setTextFormat(Qt::RichText);
    // With external links off, a click emits linkActivated, which leads to
    // forgotPasswordClicked(); the link target itself is never opened.
    hyperLinkLabel->setOpenExternalLinks(false);
    hyperLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    hyperLinkLabel->setCursor(Qt::PointingHandCursor);
    grid->addWidget(emailLabel, 0, 0);
    grid->addWidget(emailAddressLabel, 0, 1, 1, 2);
    grid->addWidget(emailWarningLabel, 0, 3);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(passwordLineEdit, 1, 1, 1, 2);
    grid->addWidget(passwordWarningLabel, 1, 3);
    grid->addWidget(hyperLinkLabel, 2, 0, 1, 3);
    // Column 1 takes the spare width, so the address and the password field grow while captions
    // and warning pictures keep their size.
    grid->setColumnStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    warningLabel = new QLabel(dialog);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setStyleSheet(QStringLiteral("color: red"));
    warningLabel->setTextFormat(Qt::RichText);
    warningLabel->setWordWrap(true);
    warningLabel->setFixedWidth(310);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(warningLabel);
    bottom->addStretch();
    bottom->addWidget(buttonBox);

    layout->addWidget(headingLabel);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);
    retranslateUi(dialog);
    // Only the rejected signal is wired here. The Ok button must not accept by itself, because
    // continueButtonClicked() has to compare the password first.
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_ValidatePassword::retranslateUi(QDialog *)
{
    emailLabel->setText(ValidatePassword::tr("Email:"));
    passwordLabel->setText(ValidatePassword::tr("Password:"));
    hyperLinkLabel->setText(QStringLiteral("<a href=\"forgot\">") +
                            ValidatePassword::tr("Forgot Password?").toHtmlEscaped() +
                            QStringLiteral("</a>"));
}

ValidatePassword::ValidatePassword(BallotixNimbManager *manager, QWidget *parent)
    : QDialog(parent), ui(new Ui_ValidatePassword), m_manager(manager)
{
    ui->setupUi(this);
    // Qt applies a changed modality only when a window is shown, so it is set here, before exec()
    // or show().
    setWindowModality(Qt::WindowModal);
    ui->headingLabel->hide();
    ui->emailWarningLabel->hide();
    ui->passwordWarningLabel->hide();
    ui->warningLabel->hide();
    setWindowTitle(tr("Please Enter Your Password to Edit This Course"));
    m_continue = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_continue->setText(tr("Continue"));
    m_continue->setEnabled(false);
    // The fixed width holds unless the button texts need more.
    ui->buttonBox->setFixedWidth(qMax(164, ui->buttonBox->sizeHint().width()));

    // The account is read once; later comparisons use this copy for as long as the dialog lives.
    const CloudForm::StoredAccount account = CloudForm::storedAccount(manager);
    m_email = account.email;
    m_password = account.password;
    ui->emailAddressLabel->setText(m_email);

    connect(ui->passwordLineEdit, &QLineEdit::textChanged, this, &ValidatePassword::passwordTextChanged);
    connect(m_continue, &QPushButton::clicked, this, &ValidatePassword::continueButtonClicked);
    connect(ui->hyperLinkLabel, &QLabel::linkActivated, this, &ValidatePassword::forgotPasswordClicked);
    CloudForm::fixSize(this, fixedSize);
}

ValidatePassword::~ValidatePassword()
{
    // This frees only the struct of pointers. The widgets are children of the dialog and go with
    // the QDialog base.
    delete ui;
}

void ValidatePassword::passwordTextChanged(const QString &)
{
    // Any earlier warning refers to the previous text, so each edit hides it, and an emptied field
    // disables Continue again.
    m_continue->setEnabled(!ui->passwordLineEdit->text().isEmpty());
    ui->warningLabel->hide();
}

QString ValidatePassword::continueButtonClicked()
{
    // An empty stored password (no account) never matches: the button needs
    // a typed character.
    const QString typed = ui->passwordLineEdit->text();
    // The slot is public and can be called without the button, so the empty case is tested here as
    // well.
    if (typed.isEmpty() || m_password.isEmpty() || typed != m_password) {
        CloudForm::showWarning(this, ui->warningLabel, tr("Passwords do not match."), fixedSize);
        return QString();
    }
    // The flag is set before accept(), so whoever reacts to the dialog closing already finds
    // isConfirmed() true. The returned text is empty on both paths and tells nothing.
    m_confirmed = true;
    accept();
    return QString();
}

void ValidatePassword::forgotPasswordClicked()
{
    // exec() runs its own event loop and its result is not used; afterwards this dialog is still
    // open with the text typed so far.
    ForgotPassword dialog(m_manager, this);
    dialog.exec();
}
