#pragma once

#include <QDir>
#include <QObject>
#include <QString>

class BallotixSettings;
class BallotixVariables;

// "./Resources/global_config.xml": the installation-wide settings. Every
// operation is static. The first read of a run creates the file, or takes over
// an older "poll_config.xml", or rewrites a file of another build in the
// current layout keeping its values. Getters are safe on any thread: the parsed
// file is kept in memory and parsed again whenever the file on disk changes.
class clsGlobalSettingsXml : public QObject
{
    Q_OBJECT
public:
    explicit clsGlobalSettingsXml(QObject *parent = nullptr);

    // The product and edition name shown by the demographic question dialogs.
    static QString displayName();

    // Reading. "-1" when the file, the section or the section's children are
    // missing; "" when the section has children but no element key.
    static QString getNodeValue(QString section, QString key);
    // The same without the first-read step; "-1" also for a missing element.
    static QString getNodeValueOnly(QString section, QString key);
    static QString getBuild();

    // Element getters.
    static bool getNimbEnabled();
    // https unless the file says false explicitly.
    static bool getWsSecure();
    static bool getSearchSecure();
    static bool getRegistrationSecure();
    static bool getInstructorRegistrationSecure();
    static bool getEventBeaconSecure();
    static QString getWsHost();
    static QString getSearchHost();
    static QString getRegistrationHost();
    static QString getInstructorRegistrationHost();
    static QString getEventBeaconHost();
    static int getVotePollingCycle();
    static bool getShowBlockedStudent();
    static bool getHeartbeat();
    static bool getCheckFreqInUse();
    static bool getMcOnly();
    static bool getMobileTab();
    static bool getSppOneMcQuestion();
    static bool getUseSeedData();
    static unsigned getSeedCms();
    static unsigned getSeedFrequencyAlert();
    static QString getSeedWebCode();
    static bool getDisableAllMessageAlerts();
    static bool getShowLMSSyncWarningAlert();
    static bool getShowGBRosterNotFoundAlert();
    static bool getShowGBSettingAlert();
    static bool getShowSettingsRosterNotFoundAlert();
    static bool getGradeUploadUseSessionNameOnly();
    static bool getGradeUploadTails();
    static bool getFillSISID();
    // The installation's own OAuth2 client at Canvas; empty unless set.
    static QString getCanvasClientId();
    static QString getCanvasClientSecret();
    // The installation's own identity at Brightspace by D2L; empty unless set.
    static QString getD2LApplicationId();
    static QString getD2LApplicationKey();
    static QString getLearnMoreHyperlink();
    // The instructor registration's two access tokens, set for the
    // installation; empty unless set.
    static QString getRegistrationAccessToken();
    static QString getLaunchAccessToken();
    // The update server, and the key its descriptions are signed with (empty
    // by default: no update is accepted until an administrator sets it).
    static QString getUpdateHost();
    // The host of the cloud service's page for asking for a missing
    // institution ("/institution-request").
    static QString getInstitutionRequestHost();
    static QString getUpdatePublicKey();

    // Texts of the written elements for the rewriters: the element's text, or
    // its default when the element is missing.
    static QString getNimbEnabledText();
    static QString getWsSecureText();
    static QString getWsHostText();
    static QString getVotePollingCycleText();
    static QString getSearchSecureText();
    static QString getSearchHostText();
    static QString getRegistrationSecureText();
    static QString getRegistrationHostText();
    static QString getInstructorRegistrationSecureText();
    static QString getInstructorRegistrationHostText();
    static QString getEventBeaconSecureText();
    static QString getEventBeaconHostText();
    static QString getCheckFreqInUseText();
    static QString getMcOnlyText();
    static QString getSppOneMcQuestionText();
    static QString getMobileTabText();
    static QString getUseSeedDataText();
    static QString getSeedCmsText();
    static QString getSeedFrequencyAlertText();
    static QString getSeedWebCodeText();
    static QString getDisableAllMessageAlertsText();
    static QString getShowLMSSyncWarningAlertText();
    static QString getShowGBRosterNotFoundAlertText();
    static QString getShowGBSettingAlertText();
    static QString getShowSettingsRosterNotFoundAlertText();
    static QString getGradeUploadUseSessionNameOnlyText();
    static QString getGradeUploadTailsText();
    static QString getFillSISIDText();

    // Built-in defaults, without reading the file.
    static bool getDefaultCheckFreqInUse() { return true; }
    static bool getDefaultMcOnly() { return false; }
    static bool getDefaultMobileTab() { return true; }
    static bool getDefaultSppOneMcQuestion() { return false; }

    // Default service hosts and the instructor-registration page.
    static QString defaultWsHost();
    static QString defaultSearchHost();
    static QString defaultRegistrationHost();
    // The registration lookup's token: a setting beside its host, whose
    // default is the value the program was built with.
    static QString defaultRegistrationToken();
    static QString defaultEventBeaconHost();
    static QString defaultLearnMoreHyperlink();
    static QString defaultUpdateHost();
    static QString defaultInstitutionRequestHost();

    // Writing and set-up.
    static bool createDefaultGlobalSettingsXmlFile();
    static void upgradeFromPollConfig();
    static bool upgradeGlobalSettingsXmlFile();
    static void retirePollConfigFile(QString path);
    static bool createResourcesFolderStructure(QDir parent, QDir resources);
    static void setSettings(BallotixSettings *settings);
    static void setVariables(BallotixVariables *variables);
    static BallotixSettings *registeredSettings();

    // First read of the run: done once, by the first getNodeValue.
    static bool isFirstReadDone();
    // Forgets the first read, for a new application folder (tests).
    static void resetFirstRead();
};
