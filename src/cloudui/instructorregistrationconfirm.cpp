/*
 * Builds a fixed-size modal dialog with a heading, a short text and one button, laid out in code
 * in the constructor. Nothing is read or stored beyond the product name for the title. The button
 * leads to accept(), so a caller that runs the dialog with exec() gets QDialog::Accepted from it.
 */
#include "cloudui/instructorregistrationconfirm.h"

#include "cloudui/cloudform.h"
#include "core/ballotixvariables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSize builtSize(671, 370);
} // namespace

// CustomizeWindowHint with only the title hint gives a title bar without a close button, which
// leaves the push button as the visible way out. A null variables is allowed and gives the fixed
// title.
InstructorRegistrationConfirm::InstructorRegistrationConfirm(BallotixVariables *variables, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("InstructorRegistrationConfirm"));
    setModal(true);
    setWindowTitle(variables ? tr(qPrintable(variables->productName)) : tr("Ballotix Vintaro"));

    headLabel = new QLabel(tr("<html><head/><body><p>Thank you for registering with Ballotix "
                              "Vintaro</p></body></html>"),
                           this);
    headLabel->setObjectName(QStringLiteral("headLabel"));
    headLabel->setAlignment(Qt::AlignCenter);
    headLabel->setWordWrap(true);
    descLabel = new QLabel(tr("<html><head/><body><p>You can review and update your registration "
                              "information at any point, by clicking on the registration tab within your "
                              "settings.</p></body></html>"),
                           this);
    descLabel->setObjectName(QStringLiteral("descLabel"));
    descLabel->setAlignment(Qt::AlignCenter);
    descLabel->setWordWrap(true);
    // The heading at twice the description's size, whatever the font.
    QFont head = descLabel->font();
    // pointSizeF() is -1 for a font set in pixels, and doubling that would be no size at all,
    // hence the second branch. A 9 point description gives an 18 point heading; one of 12 pixels
    // gives 24.
    if (head.pointSizeF() > 0)
        head.setPointSizeF(head.pointSizeF() * 2);
    else
        head.setPixelSize(head.pixelSize() * 2);
    head.setBold(true);
    headLabel->setFont(head);

    pushButton = new QPushButton(tr("Get Started"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    connect(pushButton, &QPushButton::clicked, this, &InstructorRegistrationConfirm::buttonClicked);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // The fixed gaps add up to 76 + 10 + 26 + 90 = 202 of the 370 pixels in builtSize, so margins,
    // labels and button share the other 168. Longer translations have to fit in that.
    verticalLayout->addSpacing(76);
    verticalLayout->addWidget(headLabel);
    verticalLayout->addSpacing(10);
    verticalLayout->addWidget(descLabel);
    verticalLayout->addSpacing(26);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addStretch();
    horizontalLayout->addWidget(pushButton);
    horizontalLayout->addStretch();
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addSpacing(90);
    CloudForm::fixSize(this, builtSize);
}

void InstructorRegistrationConfirm::buttonClicked()
{
    accept();
}
