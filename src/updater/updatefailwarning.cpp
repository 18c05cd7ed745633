/*
 * Builds the modal dialog shown when an update failed and turns the user's choice into a dialog
 * result. Only "Try Again" accepts; cancelling and the manual download both reject, the latter
 * after a click that also opens the product's web site. The address is read once, in the
 * constructor, so siteUrl() and the button agree for as long as the dialog lives.
 */
#include "updater/updatefailwarning.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UpdateFailWarning::UpdateFailWarning(BallotixVariables *variables, QWidget *parent)
    : QDialog(parent), variables(variables), site(variables ? QUrl(variables->webSiteUrl) : QUrl())
{
    const QString product = variables ? variables->productName : QString();
    setObjectName(QStringLiteral("UpdateFailWarning"));
    setWindowTitle(tr("Update error"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(400, 200);

    label_warnBold = new QLabel(tr("An error occurred during the update process."), this);
    label_warnBold->setObjectName(QStringLiteral("label_warnBold"));
    // Wrapped as well: in a fixed 400 pixels a wide font would cut it off.
    label_warnBold->setWordWrap(true);
    QFont bold = label_warnBold->font();
    bold.setBold(true);
    label_warnBold->setFont(bold);
    label_warn = new QLabel(
        tr("You can choose to try again to update, cancel updating, or quit and download %1 manually.")
            .arg(product),
        this);
    label_warn->setObjectName(QStringLiteral("label_warn"));
    label_warn->setWordWrap(true);

    buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->addButton(tr("Try Again"), QDialogButtonBox::AcceptRole);
    // The standard Cancel button has the reject role too, so the result alone doesn't tell it from
    // "Download Manually".
    buttonBox->addButton(QDialogButtonBox::Cancel);
    QPushButton *manual = buttonBox->addButton(tr("Download Manually"), QDialogButtonBox::RejectRole);
    // This slot doesn't close the dialog: that comes from the button's role, by way of the
    // rejected connection below.
    connect(manual, &QPushButton::clicked, this, &UpdateFailWarning::openBallotixSlot);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_warnBold);
    layout->addWidget(label_warn);
    layout->addWidget(buttonBox);
}

void UpdateFailWarning::openBallotixSlot()
{
    BXDEBUG << "open Ballotix help page";
    QDesktopServices::openUrl(site);
}
