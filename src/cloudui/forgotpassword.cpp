/*
 * Builds the password-reset dialog and runs its one request. Typing enables Send; a click checks
 * the address, passes it to the manager's Controller and waits for the result, then either warns
 * inside the dialog or shows a confirmation and accepts. Failures are told apart by HTTP status,
 * where a positive one means that the service did answer.
 */
#include "cloudui/forgotpassword.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/cloudform.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {
const QSize builtSize(521, 219);
const QSize fixedSize(481, 159);
} // namespace

void Ui_ForgotPassword::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("ForgotPassword"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);

    headingLabel = CloudForm::headingLabel(dialog);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setWordWrap(true);

    auto *emailRow = new QHBoxLayout;
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    emailLineEdit = new QLineEdit(dialog);
    emailLineEdit->setObjectName(QStringLiteral("emailLineEdit"));
    emailWarningLabel = new QLabel(dialog);
    emailWarningLabel->setObjectName(QStringLiteral("emailWarningLabel"));
    emailWarningLabel->setTextFormat(Qt::RichText);
    emailRow->addWidget(label_3);
    emailRow->addWidget(emailLineEdit, 1);
    emailRow->addWidget(emailWarningLabel);

    auto *buttonRow = new QHBoxLayout;
    warningLabel = new QLabel(dialog);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setTextFormat(Qt::RichText);
    warningLabel->setWordWrap(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonRow->addWidget(warningLabel, 1);
    buttonRow->addWidget(buttonBox);

    layout->addWidget(headingLabel);
    layout->addWidget(label_2);
    layout->addLayout(emailRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
    retranslateUi(dialog);
    // Cancel alone is wired here. The Ok button must not accept the dialog by itself, because the
    // address still has to be checked and sent; sendButtonClicked() calls accept() when that is
    // done.
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_ForgotPassword::retranslateUi(QDialog *)
{
    headingLabel->setText(ForgotPassword::tr("Forgot Password"));
    label_2->setText(
        ForgotPassword::tr("Enter the email associated with your Ballotix account and we will send "
                           "an email with instructions on how to reset your password."));
    label_3->setText(ForgotPassword::tr("Email:"));
}

ForgotPassword::ForgotPassword(BallotixNimbManager *manager, QWidget *parent)
    : QDialog(parent), ui(new Ui_ForgotPassword), m_manager(manager),
      m_controller(manager ? manager->getController() : nullptr)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    ui->headingLabel->hide();
    setWindowTitle(tr("Forgot Password"));
    // The box's Ok button serves as Send. It starts disabled because the field starts empty, and
    // emailTextChanged() takes over from there.
    m_send = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_send->setText(tr("Send"));
    m_send->setEnabled(false);
    ui->emailWarningLabel->hide();
    ui->warningLabel->setStyleSheet(QStringLiteral("color: red"));
    ui->warningLabel->hide();
    m_validator = CloudForm::emailValidator(this);
    ui->emailLineEdit->setValidator(m_validator);
    connect(ui->emailLineEdit, &QLineEdit::textChanged, this, &ForgotPassword::emailTextChanged);
    connect(m_send, &QPushButton::clicked, this, &ForgotPassword::sendButtonClicked);
    CloudForm::fixSize(this, fixedSize);
}

ForgotPassword::~ForgotPassword()
{
    delete ui;
}

void ForgotPassword::emailTextChanged(const QString &)
{
    // Non-empty text is enough here. An address that is still incomplete is refused later, when
    // Send is clicked.
    m_send->setEnabled(!ui->emailLineEdit->text().isEmpty());
}

void ForgotPassword::showWarning(const QString &message)
{
    CloudForm::showWarning(this, ui->warningLabel, message, fixedSize);
}

QString ForgotPassword::requestPasswordReset(const QString &email, ErrResp &err)
{
    QJsonObject request{{QStringLiteral("email"), email}};
    // With no Controller nothing is sent, the reply is empty and err stays as the caller passed
    // it.
    return m_controller ? m_controller->passwordReset(request, err) : QString();
}

// The returned text is empty on every path; the outcome shows in the warning label or in the
// dialog's result.
QString ForgotPassword::sendButtonClicked()
{
    CloudForm::clearMark(ui->emailLineEdit);
    ui->emailWarningLabel->hide();
    ui->warningLabel->clear();
    ui->warningLabel->hide();

    QString text = ui->emailLineEdit->text();
    int position = 0;
    // The field's own validator lets unfinished text stand while the user types, so the whole
    // address is tested again. validate() takes its arguments by reference, hence the local text
    // and position.
    if (m_validator->validate(text, position) != QValidator::Acceptable) {
        CloudForm::markRefused(ui->emailLineEdit);
        ui->emailWarningLabel->setText(CloudForm::warningImage() + QLatin1Char(' '));
        ui->emailWarningLabel->show();
        showWarning(tr("Please enter a valid email address."));
        return QString();
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Send stays disabled while the request runs, so a second click cannot start another one. The
    // button and the cursor are both restored before any message appears.
    m_send->setEnabled(false);
    m_email = text;
    ErrResp err;
    requestPasswordReset(m_email, err);
    if (err.bErr)
        // Never the address, nor the service's words, which may quote it.
        BXDEBUG << "password reset failed, status" << err.httpStatus << "code" << err.errCode
                << "service code" << err.appErrCode;
    QApplication::restoreOverrideCursor();
    m_send->setEnabled(true);

    // No answer at all (refused, timed out, untrusted): the mail cannot
    // have been sent, so the user may try again.
    if (err.bErr && err.httpStatus <= 0) {
        // A failure with status 0 ends here with the dialog still open, while one with status 404
        // goes on to the same confirmation as a success.
        showWarning(CloudForm::connectionMessage());
        return QString();
    }

    QMessageBox box(
        QMessageBox::Information, tr("Forgot Password"),
        tr("An email has been sent with instructions\non how to reset your password. If you\ndon't "
           "receive an email shortly, please\n check your Spam or Junk mail folders."),
        QMessageBox::Ok, this, Qt::Sheet);
    box.exec();
    // Runs after the message box is dismissed, so the dialog stays behind it until the user has
    // read the text.
    accept();
    return QString();
}
