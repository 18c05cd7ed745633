/*
 * Shows an institution's extra privacy terms in a window-modal dialog and records whether the user
 * accepted them. The constructor builds the form, asks the manager's controller for the policy and
 * puts the text in the browser, so a failed request is already noted in the caller's ErrResp
 * before the dialog is run. From then on the tick box alone switches Accept on and off, and the
 * two button slots set the flag behind isAccepted before they close the dialog.
 */
#include "cloudui/canadianprivacypolicy.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/cloudform.h"
#include "core/logs.h"
#include "engine/qt/errresp.h"
#include "polling/controller/controller.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QSize builtSize(668, 603);
const QSize fixedSize(628, 543);
} // namespace

// Creates the widgets as children of the dialog, so Qt deletes them with it and this struct only
// keeps pointers. The texts are set at the end by retranslateUi, which needs the labels to exist.
void Ui_CanadianPrivacyPolicy::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("CanadianPrivacyPolicy"));
    dialog->resize(builtSize);
    auto *layout = new QVBoxLayout(dialog);
    headingLabel = new QLabel(dialog);
    headingLabel->setObjectName(QStringLiteral("headingLabel"));
    headingLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    introLabel = new QLabel(dialog);
    introLabel->setObjectName(QStringLiteral("introLabel"));
    introLabel->setWordWrap(true);

    auto *agreeRow = new QHBoxLayout;
    agreeCheckBox = new QCheckBox(dialog);
    agreeCheckBox->setObjectName(QStringLiteral("agreeCheckBox"));
    agreeLabel = new QLabel(dialog);
    agreeLabel->setObjectName(QStringLiteral("agreeLabel"));
    agreeLabel->setWordWrap(true);
    agreeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    agreeRow->addWidget(agreeCheckBox, 0, Qt::AlignTop);
    agreeRow->addWidget(agreeLabel, 1);

    textBrowser = new QTextBrowser(dialog);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setReadOnly(true);
    // The text is the service's: its links lead nowhere from here.
    textBrowser->setOpenLinks(false);
    textBrowser->setOpenExternalLinks(false);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    layout->addWidget(headingLabel);
    layout->addWidget(introLabel);
    layout->addLayout(agreeRow);
    // The browser is the one item with a stretch factor, so it takes the height the other rows
    // leave and a long policy scrolls inside it.
    layout->addWidget(textBrowser, 1);
    layout->addWidget(buttonBox, 0, Qt::AlignRight);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui_CanadianPrivacyPolicy::retranslateUi(QDialog *)
{
    headingLabel->setText(CanadianPrivacyPolicy::tr("Create Account"));
    introLabel->setText(
        CanadianPrivacyPolicy::tr("The institution you selected requires acceptance of additional terms."));
    agreeLabel->setText(CanadianPrivacyPolicy::tr("I agree to the treatment of my personal information as "
                                                  "set out below, including access and use of my "
                                                  "personal information outside Canada."));
}

// The order matters here: setupUi must come first because the ui pointers are null until then, and
// the signals are connected last, once m_acceptButton is set. Without a manager the controller is
// null and the dialog shows an empty policy.
CanadianPrivacyPolicy::CanadianPrivacyPolicy(BallotixNimbManager *manager, const QUuid &institutionId,
                                             const QString &action, ErrResp &err, QWidget *parent)
    : QDialog(parent), ui(new Ui_CanadianPrivacyPolicy), m_manager(manager),
      m_controller(manager ? manager->getController() : nullptr), m_institutionId(institutionId)
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Accept additional terms to %1 your Ballotix account")
                       .arg(action.isEmpty() ? QStringLiteral("create") : action));
    ui->headingLabel->hide();
    CloudForm::fixSize(this, fixedSize);

    m_acceptButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    m_acceptButton->setText(tr("Accept"));
    // Matches the tick box, which starts unticked; agreeCheckBoxChanged enables the button later.
    m_acceptButton->setEnabled(false);
    m_cancelButton = ui->buttonBox->button(QDialogButtonBox::Cancel);

    // A null id goes as the 36 zero characters, as the service names it.
    const QString idText = institutionId.toString(QUuid::WithoutBraces);
    // The caller's err is filled during construction. Nothing here reacts to a failure, so the
    // caller has to look at err before running the dialog.
    const QString policy = getInstitutionPrivacyPolicy(idText, err);
    // The policy is the service's reply: its length only.
    BXDEBUG << QStringLiteral("institutionPrivacyPolicy for %1=%2 characters").arg(idText).arg(policy.size());
    // Markup is shown as rich text, anything else as typed.
    ui->textBrowser->setText(policy);

    connect(ui->agreeCheckBox, &QCheckBox::stateChanged, this, &CanadianPrivacyPolicy::agreeCheckBoxChanged);
    connect(m_acceptButton, &QPushButton::clicked, this, &CanadianPrivacyPolicy::acceptButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &CanadianPrivacyPolicy::cancelButtonClicked);
}

CanadianPrivacyPolicy::~CanadianPrivacyPolicy()
{
    delete ui;
}

// Without a controller the result is empty and err stays as it was, so an empty text alone does
// not tell a failed request from a missing controller.
QString CanadianPrivacyPolicy::getInstitutionPrivacyPolicy(const QString &institutionId, ErrResp &err)
{
    QStringList unused;
    return m_controller ? m_controller->askOneNimbInstitutionPrivacyInfo(institutionId, unused, false, err)
                        : QString();
}

void CanadianPrivacyPolicy::agreeCheckBoxChanged(int state)
{
    // Unticking the box disables Accept again, so the button can be clicked only while the
    // agreement stands.
    m_acceptButton->setEnabled(state == Qt::Checked);
}

void CanadianPrivacyPolicy::acceptButtonClicked()
{
    BXDEBUG << "CanadianPrivacyPolicy::acceptButtonClicked() ";
    // Set before accept(), which emits signals whose handlers may already read isAccepted. Closing
    // the dialog by other means leaves the initial false.
    m_accepted = true;
    accept();
}

void CanadianPrivacyPolicy::cancelButtonClicked()
{
    BXDEBUG << "CanadianPrivacyPolicy::cancelButtonClicked() ";
    m_accepted = false;
    reject();
}
