/*
 * Asks the user to confirm archiving or deleting a cloud course and sends the request while the
 * dialog is still open. The constructor picks the texts by mode and wires the buttons. OK goes
 * through okButtonClicked, which accepts the dialog when the request succeeds and shows an error
 * line when it fails. m_buttonClicked carries the outcome to the opener: it starts at 0 and
 * becomes 1 after a request that came back without an error.
 */
#include "cloudui/disablenimbpolling.h"

#include "cloudui/cloudform.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {
const QSize builtSize(556, 197);
const QSize fixedSize(496, 97);
} // namespace

// Creates the widgets without texts, which the constructor adds by mode. Of the button box's
// signals, rejected is connected here and accepted is not, so pressing OK cannot close the dialog
// before the request has been answered.
void Ui_DisableNimbPolling::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("DisableNimbPolling"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);
    lblTitle = new QLabel(dialog);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setWeight(75);
    lblTitle->setFont(bold);
    lblDescription = new QLabel(dialog);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setWordWrap(true);
    auto *bottom = new QHBoxLayout;
    lblError = new QLabel(dialog);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(lblError, 1);
    bottom->addWidget(buttonBox);
    layout->addWidget(lblTitle);
    layout->addWidget(lblDescription);
    layout->addStretch();
    layout->addLayout(bottom);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

DisableNimbPolling::DisableNimbPolling(Controller *controller, bool deleteMode, QWidget *parent)
    : QDialog(parent), ui(new Ui_DisableNimbPolling), m_controller(controller), m_deleteMode(deleteMode)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    ui->lblError->hide();
    // The title label stays hidden, yet its text is still set below because the window title is
    // taken from it.
    ui->lblTitle->hide();
    QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    if (deleteMode) {
        ui->lblTitle->setText(tr("Are you sure you want to delete this course from Ballotix?"));
        ui->lblDescription->setText(
            tr("This course will be permanently deleted from Ballotix. Neither you nor "
               "your students will be able to access this course once it is deleted."));
        ok->setText(tr("Delete"));
    } else {
        ui->lblTitle->setText(tr("Are you sure you want to archive this Ballotix course?"));
        ui->lblDescription->setText(tr("Students already in the course will continue to have access to any "
                                       "available content in the Ballotix Student app, but will no longer be "
                                       "able to participate in a session."));
        ok->setText(tr("Archive"));
    }
    setWindowTitle(ui->lblTitle->text().trimmed());
    connect(ok, &QPushButton::clicked, this, &DisableNimbPolling::okButtonClicked);
    connect(ui->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &DisableNimbPolling::cancelButtonClicked);
    CloudForm::fixSize(this, fixedSize);
}

DisableNimbPolling::~DisableNimbPolling()
{
    delete ui;
}

void DisableNimbPolling::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

int DisableNimbPolling::getButtonClicked()
{
    BXDEBUG << "DisableNimbPolling::getButtonClicked" << m_buttonClicked;
    return m_buttonClicked;
}

void DisableNimbPolling::showError(const QString &message)
{
    ui->lblError->setTextFormat(Qt::RichText);
    ui->lblError->setText(CloudForm::errorLineHtml(message));
    ui->lblError->show();
    CloudForm::fixSize(this, fixedSize);
}

// The replies are gathered but not read: err.bErr decides between closing and the error line.
// After a failure the dialog stays open, and pressing OK again sends a new request.
void DisableNimbPolling::okButtonClicked()
{
    QStringList replies;
    ErrResp err;
    if (m_controller) {
        if (m_deleteMode)
            m_controller->askRequestDeleteNimbCourse(replies, err, false);
        else
            m_controller->askRequestArchiveNimbCourse(replies, err, false);
    }
    BXDEBUG << "DisableNimbPolling: delete" << m_deleteMode << "failed" << err.bErr << "status"
            << err.httpStatus;
    if (!err.bErr) {
        // Confirmed only now: a failed request must leave the course linked
        // whichever way the dialog is closed afterwards.
        m_buttonClicked = 1;
        // accept() has to come before close(). It hides the dialog with the result Accepted, while
        // QDialog's close handling rejects a dialog that is still visible.
        accept();
        close();
        return;
    }
    showError(CloudForm::connectionMessage());
}

void DisableNimbPolling::cancelButtonClicked()
{
    // The dialog itself closes through the button box's rejected signal, connected in setupUi;
    // this slot just records the answer.
    m_buttonClicked = 0;
}
