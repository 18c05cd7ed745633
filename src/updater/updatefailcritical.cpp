/*
 * Builds the modal dialog shown when a restore failed and turns its buttons into a dialog result.
 * The constructor puts a bold headline, an explanation with a clickable link and a button box into
 * a fixed-size window; with a null variables pointer the product name and site are simply empty.
 * Of the two buttons, one accepts, and the other opens the web site and also rejects, so the
 * caller only has to look at accepted or rejected.
 */
#include "updater/updatefailcritical.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

UpdateFailCritical::UpdateFailCritical(BallotixVariables *variables, QWidget *parent)
    : QDialog(parent), variables(variables)
{
    const QString product = variables ? variables->productName : QString();
    const QString siteUrl = variables ? variables->webSiteUrl : QString();
    const QString siteName = variables ? variables->webSiteHost : QString();
    setObjectName(QStringLiteral("UpdateFailCritical"));
    setWindowTitle(tr("Restore error"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(400, 200);

    label_failBold =
        new QLabel(tr("An error occurred while restoring %1 to a previous version.").arg(product), this);
    label_failBold->setObjectName(QStringLiteral("label_failBold"));
    label_failBold->setWordWrap(true);
    QFont bold = label_failBold->font();
    bold.setBold(true);
    label_failBold->setFont(bold);
    // The label below renders rich text, so an ampersand or angle bracket in either value must be
    // escaped or it would be read as markup.
    const QString link =
        QStringLiteral("<a href='%1'>%2</a>").arg(siteUrl.toHtmlEscaped(), siteName.toHtmlEscaped());
    label_fail =
        new QLabel(tr("You can choose to try restore again or quit and manually download %1 from %2.")
                       .arg(product, link),
                   this);
    label_fail->setObjectName(QStringLiteral("label_fail"));
    label_fail->setWordWrap(true);
    label_fail->setTextFormat(Qt::RichText);
    // Without this a click would only emit linkActivated, to which nothing here is connected.
    label_fail->setOpenExternalLinks(true);

    buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->addButton(tr("Try restore again"), QDialogButtonBox::AcceptRole);
    // The reject role closes the dialog through the rejected signal; the clicked connection below
    // only adds the opening of the site.
    QPushButton *manual = buttonBox->addButton(tr("Download Manually"), QDialogButtonBox::RejectRole);
    connect(manual, &QPushButton::clicked, this, &UpdateFailCritical::openBallotixSlot);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_failBold);
    layout->addWidget(label_fail);
    layout->addWidget(buttonBox);
}

void UpdateFailCritical::openBallotixSlot()
{
    BXDEBUG << "open Ballotix help page";
    QDesktopServices::openUrl(QUrl(variables ? variables->webSiteUrl : QString()));
}
