#pragma once

#include <QChar>
#include <QDialog>

class IPollingToolbar;
class IWebVotingSettingsPage;
class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class BaseDisplayPage;
class DemographicsPageBase;
class GeneralPage;
class ICourseRenamer;
class IDemographicsSettings;
class IInstructorRegistration;
class InstructorRegistrationPageBase;
class LMSRegistrationPageBase;
class NimbPollingPageBase;
class PollingPage;
class QDialogButtonBox;
class QMessageBox;
class QPushButton;
class QTabWidget;
class ResultsPage;
class RollCallRegistrationPage;
class ScoringPage;
class SelectLanguage;

// The modal "Course Settings" dialog: one page per area of the course
// settings, refreshed together on open and written back together on Save,
// which rewrites the course's "config.csv" and announces the change. Created
// once at start-up and shown and hidden for the whole run. While a class runs,
// a frequency click asks the state machine to check the chosen pair
// (scanNeededSignal), which reports back through scanStatus.
class SettingsWidget : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(unsigned int mode READ getMode WRITE setMode)
    Q_PROPERTY(unsigned int scanStatus READ getScanStatus WRITE setScanStatus)
public:
    enum Tab {
        GeneralTab,
        RegistrationTab,
        MobileTab,
        GradebookTab,
        RollCallTab,
        ToolbarTab,
        ScoringTab,
        ResultsTab,
        BaseDisplayTab,
        DemographicsTab
    };

    // The position of a tab given which optional tabs exist; -1 for an absent
    // tab. Callers that open the dialog on a given tab use this.
    static int tabPosition(Tab tab, bool mobileTab, bool registrationTab);

    SettingsWidget(BallotixSettings *settings, IDemographicsSettings *demographics,
                   BallotixVariables *variables, ICourseRenamer *mainWindow, BallotixNimbManager *nimbManager,
                   SelectLanguage *selectLanguage, IInstructorRegistration *instructorRegistration,
                   IPollingToolbar *neighbourWindow, QWidget *parent = nullptr);
    ~SettingsWidget() override;

    unsigned int getMode() const { return m_mode; }
    void setMode(unsigned int mode);
    unsigned int getScanStatus() const { return m_scanStatus; }
    void setScanStatus(unsigned int status);

    // The selected frequency letter for n = 1 or 2, a null character otherwise.
    QChar getSelectedFrequency(int n) const;
    void setSelectedFrequency(int n, QChar letter);
    void setCourseNameError(bool raised) { m_courseNameError = raised; }
    bool courseNameError() const { return m_courseNameError; }

    void updateLMSModel();
    void requestFrequencyScan();
    void updateSaveButton();
    // Puts the full Gradebook page in place of the built-in one (start-up,
    // once the LMS sync dialogs exist); the dialog takes ownership.
    void setGradebookPage(LMSRegistrationPageBase *page);
    // The same for the Demographics page, still the last tab.
    // The cloud UI's Mobile page in place of the least one; ignored (and
    // deleted) when the dialog made no Mobile tab.
    void setMobilePage(NimbPollingPageBase *page);
    void setDemographicsPage(DemographicsPageBase *page);
    // The cloud UI's Registration page, inserted right after General; the
    // dialog takes ownership. Only the start-up assembly, under its switch,
    // hands one over: without it there is no Registration tab.
    void setRegistrationPage(InstructorRegistrationPageBase *page);
    // The web-voting page the polling status is passed to; none unless
    // set, and the program sets none. Not owned.
    void setWebVotingPage(IWebVotingSettingsPage *page) { m_webVotingPage = page; }

    int position(Tab tab) const;
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    QMessageBox *warningBox() const { return m_warningBox; }
    GeneralPage *generalPage() const { return m_generalPage; }
    InstructorRegistrationPageBase *registrationPage() const { return m_registrationPage; }
    NimbPollingPageBase *mobilePage() const { return m_mobilePage; }
    LMSRegistrationPageBase *gradebookPage() const { return m_gradebookPage; }
    RollCallRegistrationPage *rollCallPage() const { return m_rollCallPage; }
    PollingPage *toolbarPage() const { return m_pollingPage; }
    ScoringPage *scoringPage() const { return m_scoringPage; }
    ResultsPage *resultsPage() const { return m_resultsPage; }
    BaseDisplayPage *baseDisplayPage() const { return m_baseDisplayPage; }
    DemographicsPageBase *demographicsPage() const { return m_demographicsPage; }

    static inline const QString diskErrorTitle = QStringLiteral("Error writing to disk");

signals:
    void scanNeededSignal();

public slots:
    void displaySettingsWindow(bool bSetTabIndex, int index);
    void displaySettingsWindow(bool bSetTabIndex) { displaySettingsWindow(bSetTabIndex, 1); }
    void displaySettingsWindow() { displaySettingsWindow(false, 1); }
    void saveClicked();
    void cancelClicked();
    void updateCurrentTab(int tabIndex);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setDefaultSizeAndPosition();
    void goToTab(int step);

    BallotixSettings *m_settings;
    IDemographicsSettings *m_demographics;
    BallotixVariables *m_variables;
    ICourseRenamer *m_mainWindow;
    BallotixNimbManager *m_nimbManager;
    SelectLanguage *m_selectLanguage;
    IInstructorRegistration *m_instructorRegistration;
    IPollingToolbar *m_neighbourWindow;

    QTabWidget *m_tabWidget;
    QDialogButtonBox *m_buttonBox;
    QPushButton *m_saveButton;
    QPushButton *m_cancelButton;
    QMessageBox *m_warningBox;

    GeneralPage *m_generalPage = nullptr;
    InstructorRegistrationPageBase *m_registrationPage = nullptr;
    NimbPollingPageBase *m_mobilePage = nullptr;
    LMSRegistrationPageBase *m_gradebookPage = nullptr;
    RollCallRegistrationPage *m_rollCallPage = nullptr;
    PollingPage *m_pollingPage = nullptr;
    ScoringPage *m_scoringPage = nullptr;
    ResultsPage *m_resultsPage = nullptr;
    BaseDisplayPage *m_baseDisplayPage = nullptr;
    DemographicsPageBase *m_demographicsPage = nullptr;
    IWebVotingSettingsPage *m_webVotingPage = nullptr;

    QChar m_frequency1 = QLatin1Char('A');
    QChar m_frequency2 = QLatin1Char('A');
    bool m_courseNameError = false;
    unsigned int m_mode = 0;
    unsigned int m_scanStatus = 0;
    bool m_mobileTab = false;
    int m_demographicsTab = -1;
    bool m_demographicsShown = false;
};
