#pragma once

#include "reports/exportcustomization.h"

class UploadSessionData;

// The upload's options step: the export's form with the upload's texts.
// Back shows the upload's session list again (action 33).
class UploadCustomization : public ExportCustomization
{
    Q_OBJECT
public:
    static const int uploadActionId = 33;

    UploadCustomization(UploadSessionData *owner, ActionList *actions, int sessionMode, int pointsMode,
                        QWidget *parent);

protected:
    void retranslate() override;
};
