/*
 * Asks for a remote ID and passes it on once it is proved usable. The field's validator limits
 * what can be typed, and accept() makes the full check of length, check digit and prior use. A
 * refused ID leaves the dialog open with a red message, so the user can correct it.
 */
#include "remotes/dialogs/addclickerid.h"

#include "remotes/ballotixid/ballotixremoteidvalidator.h"
#include "remotes/dialogs/istudentremoteids.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

IStudentRemoteIDs::~IStudentRemoteIDs() = default;

// studentDetails is used in accept() without a null test, so it must be valid and outlive the
// dialog.
AddClickerID::AddClickerID(IStudentRemoteIDs *studentDetails, QWidget *parent)
    : QDialog(parent), studentDetails(studentDetails)
{
    setWindowTitle(tr("Add Clicker ID"));
    resize(285, 124);
    label = new QLabel(tr("<html><head/><body><p>Add new remote ID:</p></body></html>"), this);
    label->setObjectName(QStringLiteral("label"));
    clickerID = new QLineEdit(this);
    clickerID->setObjectName(QStringLiteral("clickerID"));
    // Stops other characters and a ninth digit, but a shorter text can still stand in the field,
    // which is why accept() tests the length again.
    clickerID->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{8,8}")), clickerID));
    errorText = new QLabel(tr("Invalid entry. Please try again."), this);
    errorText->setObjectName(QStringLiteral("errorText"));
    errorText->setTextFormat(Qt::RichText);
    errorText->setStyleSheet(QStringLiteral("color: red"));
    errorText->hide();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &AddClickerID::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(clickerID);
    layout->addWidget(errorText);
    layout->addWidget(buttonBox);
}

void AddClickerID::accept()
{
    // Upper case gives the lookup and the list one spelling, so 1a2b3c0d and 1A2B3C0D count as the
    // same ID.
    const QString id = clickerID->text().toUpper();
    QString error = tr("Invalid entry. Please try again.");
    // The length is tested first, so a partial entry never reaches the check digit test.
    if (id.size() == 8 && ballotixRemoteIDValidator::checkSum(id)) {
        if (!studentDetails->isRemoteIDAssigned(id)) {
            studentDetails->addRemoteIDToList(id);
            // The base version closes the dialog; it is called only after the ID has been handed
            // over.
            QDialog::accept();
            return;
        }
        // Reached only by a well-formed ID that is already assigned; other refusals keep the
        // general message.
        error = tr("Duplicate entry. Please try again.");
    }
    errorText->setText(error);
    errorText->show();
}
