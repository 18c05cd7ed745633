#pragma once

#include "core/adminwizardconfig.h"
#include "core/lmstype.h"
#include "lmssync/institutionid.h"
#include "shell/settings/lmsregistrationpagebase.h"

#include <QList>
#include <QString>
#include <QStringList>

class BallotixSettings;
class BallotixVariables;
class IInstitutionSearch;
class IInstructorRegistration;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Gradebook page's form, built in code, top to bottom in one column.
struct Ui_LMSRegistrationPage
{
    QGroupBox *lmsNoConfigFileBox = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *LMS = nullptr;
    QLabel *label_7 = nullptr;
    QLineEdit *institutionLineEdit = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *institutionHyperlinkLabel = nullptr;
    QGroupBox *lmsConfigFileBox = nullptr;
    QLabel *label_10 = nullptr;
    QLineEdit *institutionLineEdit2 = nullptr;
    QLabel *label_11 = nullptr;
    QLabel *institutionHyperlinkLabel2 = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *selectCourse = nullptr;
    QLabel *labelLmsName = nullptr;
    QComboBox *lmsAdminWizardDescription = nullptr;
    QLabel *lmsAdminWizardDescLabel = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *lblCourseSelected = nullptr;
    QCheckBox *syncLms = nullptr;
    QLabel *label1SyncLms = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QLabel *serverLabel = nullptr;
    QLineEdit *webAddress = nullptr;
    QLabel *infoWeb = nullptr;
    QGroupBox *exportUploadOptions = nullptr;
    QLabel *label_5 = nullptr;
    QRadioButton *exportAbsentScoresAsZero = nullptr;
    QRadioButton *exportAbsentScoresAsBlank = nullptr;
    QGroupBox *unregisteredOptions = nullptr;
    QLabel *label_4 = nullptr;
    QRadioButton *topOfGradebook = nullptr;
    QRadioButton *bottomOfGradebook = nullptr;
    QGroupBox *syncingRegisteredRemotesBox = nullptr;
    QCheckBox *clearPreviousRegistrationsOnSync = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *warningLabel = nullptr;

    QHBoxLayout *columns = nullptr;
    QVBoxLayout *firstColumn = nullptr;
    QVBoxLayout *secondColumn = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
    // Moves the registration server, export, unregistered-remote and
    // registration options into the second column.
    void useSecondColumn();
};

// The settings dialog's Gradebook tab: where the course's roster comes from
// ("CMS"), how absent scores are exported and where unregistered remotes
// show. With the course-selection switch on it also logs in to the LMS of
// the set-up file and keeps the chosen course and the instructor's
// institution; with the registration-options switch on, the locally hosted
// registration server and the clearing of earlier registrations. The
// program's one live roster (LMSManagement) follows the roster-source list
// at once. The institution field's search goes up to the cloud manager
// through IInstitutionSearch.
class LMSRegistrationPage : public LMSRegistrationPageBase, public InstitutionId
{
    Q_OBJECT
public:
    // search and registration are not owned and may be null. The two
    // switches are the build's (BuildSwitches::lmsSettingsExtras and
    // BuildSwitches::toolbarGradebookSync), handed down so tests can turn
    // them on.
    LMSRegistrationPage(IInstitutionSearch *search, BallotixSettings *settings, BallotixVariables *variables,
                        IInstructorRegistration *registration, bool courseSelection, bool registrationOptions,
                        QWidget *parent = nullptr);
    ~LMSRegistrationPage() override;

    void loadSettings() override;
    // False when the institution check failed; nothing is stored then.
    bool saveSettings(bool skipInstitutionCheck) override;
    void updateLMSModel() override;
    // Shows the names of the course map's entries; the section map is not
    // used.
    void setCourseNameOnUI(QString courseMap, QString sectionMap);

    // The course map of no choice; stored as an empty text.
    static const QString noCourseSelected;

public slots:
    void cleanPointersType(int id);
    void selectCourseButtonClicked();
    void lmsAdminWizardDescriptionChanged(QString description);
    void handleInstitutionTextChanged(QString src);
    void handleInstitution2TextChanged(QString src);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The roster source the list shows: its index, 0 standing for General.
    // The roster-source list's entry after Sakai: a stored source it has no
    // entry of its own for.
    static constexpr int storedSourceIndex = 7;
    unsigned listType() const;
    void selectType(unsigned type);
    void replaceRoster(unsigned type);
    // Asks for a missing roster file or replaces the live roster.
    void rosterFileStep(unsigned type, unsigned oldType);
    bool descriptionLabelShows() const;
    bool autoLogin();
    bool autoLoginTo(LMSType lmsType);
    bool checkInstitution(QLineEdit *field);
    void showWarning(const QString &message);
    void clearWarning();
    QString institutionName() const;
    QString institutionRequestLink() const;

    Ui_LMSRegistrationPage *ui;
    BallotixVariables *m_variables;
    IInstructorRegistration *m_registration;
    const bool m_courseSelection;
    const bool m_registrationOptions;
    unsigned m_lmsType = LMSGeneral;
    QList<AdminWizardConfig> m_setups;
    AdminWizardConfig m_setup;
    unsigned m_setupIndex = 0;
    QStringList m_descriptions;
    QString m_courseMap;
    QString m_sectionMap;
    bool m_loggedOut = false;
    bool m_cancelled = false;
};
