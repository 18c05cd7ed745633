/*
 * Makes the export's options form serve the upload by giving the base class the upload's action ID
 * and replacing four of the form's texts.
 */
#include "lmssync/uploadcustomization.h"

#include "lmssync/uploadsessiondata.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

UploadCustomization::UploadCustomization(UploadSessionData *owner, ActionList *actions, int sessionMode,
                                         int pointsMode, QWidget *parent)
    : ExportCustomization(owner, actions, sessionMode, pointsMode, parent, uploadActionId)
{
    setObjectName(QStringLiteral("UploadCustomization"));
    UploadCustomization::retranslate();
    fitTexts();
}

void UploadCustomization::retranslate()
{
    // The base class goes first, so that the upload's texts below have the last word.
    ExportCustomization::retranslate();
    setWindowTitle(tr("Upload Scores to LMS"));
    label->setText(tr("Customize your uploaded data."));
    PointsGroupBox->setTitle(tr("Points Uploaded"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Upload"));
}
