#pragma once

#include "core/lmstype.h"

#include <QString>

#include <optional>

// One LMS set-up: a typed CMS element of "LMS_Wizard.xml", fields named after
// its attributes. Flags are true when the attribute, trimmed and upper-cased,
// is "TRUE". A set-up is known by its position among the typed CMS elements.
struct AdminWizardConfig
{
    // The attribute as read (trimmed, upper case); credentials are keyed by it.
    QString Type;
    // The LMSType of Type when this build has a client of it; none for any
    // other code.
    std::optional<LMSType> clientType() const
    {
        const LMSTypeName *entry = lmsTypeName(lmsTypeOfCode(Type));
        if (entry && entry->client)
            return entry->type;
        return std::nullopt;
    }
    QString ssoKey;
    // Trimmed, ending in exactly one "/".
    QString URL;
    QString Desc;
    QString UserName;
    QString Pwd;
    QString instSSOKey;
    QString D2L_Userid;
    QString D2L_Userkey;
    bool UseCustomKeys_Canvas = false;
    QString DeveloperKey_Canvas;
    QString DeveloperSecret_Canvas;
    QString enKeyId;
    bool UploadUnAvailableScoresAsZero = false;
    bool Canvas_SaveStudentUsername = false;
    bool D2L_SaveStudentUsername = false;
    bool ShowSetupWarning = true;
    bool D2LUseCustomKeys = false;
    bool Canvas_UploadScoreToSection = false;
    QString D2LApplicationKey;
    QString D2LApplicationID;
    QString D2LDisplayNameFirstIndex = QStringLiteral("0");
    QString D2LDisplayNameLastIndex = QStringLiteral("1");
    QString D2LForceAPIVersion;
    QString Canvas_LoginPropertyName = QStringLiteral("login_id");
    bool Canvas_UploadScoreInBulk = false;
    QString Canvas_AltCourseRoles;
    bool UploadUnRegisteredStudentsAsZero = false;
    bool Canvas_DownloadActiveStudentsOnly = false;
    bool Canvas_DownloadTermForCourseInfo = false;
    bool BB_UseCustomFolderName = false;
    QString BB_CustomFolderName = QStringLiteral("zor-ballotix-bblearn");
};
