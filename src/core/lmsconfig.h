#pragma once

#include "core/adminwizardconfig.h"
#include "core/filestamp.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class BallotixSettings;

// Reader and writer of the LMS set-up files in the "Resources" folder of an
// application folder: "Config.xml" (display options of the LMS dialogs) and
// "LMS_Wizard.xml" (the institution's set-ups, one CMS element each).
//
// A set-up's index is its position among the CMS elements with a Type; the
// list and every setter count the same way. Each operation on the wizard
// file reads it afresh, so changes saved through another object are kept;
// "Config.xml" is parsed once and again only when the file on disk changed. Both files are
// written in UTF-8 through a save file; "Config.xml" with CR LF. Saved
// credentials go to the credential store, never into the file; older files
// that hold them Base64-encoded are still read.
class LMSConfig : public QObject
{
    Q_OBJECT
public:
    // The settings model's reader: only the wizard file's presence and type.
    LMSConfig(QString folder, BallotixSettings *settings, QObject *parent = nullptr);
    // Rewrites ShowSavePasswordOption in "Config.xml" when the wizard file
    // exists.
    explicit LMSConfig(QString folder, QObject *parent = nullptr);

    // The "Type" attribute of the wizard file's first CMS element; the code
    // of a type with a client (lmsTypeNames) in any case and with blanks
    // comes back as that code, anything else unchanged.
    QString getLMSType();
    // Checked once; later calls give the first answer.
    bool wizardFileExists();
    QString wizardFilePath() const { return wizardPath; }

    // withCredentials false leaves the six saved credentials empty: each is
    // a credential-store read (a tenth of a second each without a keyring),
    // so callers read them for the one set-up a log-in needs.
    void getAdminWizardConfig(QList<AdminWizardConfig> &list, bool withCredentials = true);
    // One saved credential (UserName, Pwd, ssoKey, instSSOKey, D2L_Userid,
    // D2L_Userkey) of the set-up at index: the store's entry, else the
    // attribute Base64-decoded; empty for an index outside the list.
    QString savedCredential(int index, const QString &attribute);
    // All six of them into setup, the set-up at index.
    void readCredentials(AdminWizardConfig &setup, int index);
    QStringList getDescList();
    QStringList getCMSAttributeList(const QString &name);
    QString getCMSAttribute(const QString &name);
    QString getCanvasAltCourseRoles();
    bool isAutoLogin();

    // False when nothing was saved: no wizard file, no set-up at index, or a
    // failed write (reported as a Warning).
    bool setAutoLogin(bool value);
    bool setShowSetupWarning(bool value, int index);
    bool setCMSAttribute(const QString &name, const QString &value, int index);
    // Saved credentials: the value goes to the credential store (an empty one
    // removes the entry) and the attribute is emptied in the file.
    bool setUserName(const QString &value, int index);
    bool setPwd(const QString &value, int index);
    bool setSsoKey(const QString &value, int index);
    bool setInstSSOKey(const QString &value, int index);
    bool setD2LUserId(const QString &value, int index);
    bool setD2LUserKey(const QString &value, int index);

    bool isShowCourseID();
    QString getCourseIDSeparator();
    bool isShowPublishedCoursesOnly();
    bool isShowSavePasswordOption();
    QString getCourseOfferingCaption();
    bool setShowSavePasswordOption(const QString &value);
    QString getConfigValue(const QString &name);

    static QString encodeBase64(const QString &text);
    static QString decodeBase64(const QString &text);

    // The credential store's key of a set-up's saved attribute.
    static QString credentialKey(int index, const AdminWizardConfig &setup, const QString &attribute);

private:
    bool loadWizardDocument();
    bool saveWizardDocument();
    // The typed CMS elements below the document element, in document order.
    QList<QDomElement> typedCmsElements() const;
    bool setCredential(const QString &attribute, const QString &value, int index);
    AdminWizardConfig readSetup(const QDomElement &cms) const;
    // The parsed "Config.xml"; null when the file is missing or unreadable.
    QDomElement configRoot();

    QString resourcesPath;
    QString wizardPath;
    QString configPath;
    BallotixSettings *settings = nullptr;
    QDomDocument wizardDocument;
    QDomElement wizardRoot;
    bool wizardLineEndsCrLf = false;
    int wizardExists = -1;
    QDomDocument configDocument;
    FileStamp configStamp;
    bool configRead = false;
    bool configRacy = false;
};
