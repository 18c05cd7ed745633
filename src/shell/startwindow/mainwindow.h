#pragma once

#include "core/ballotixoptions.h"
#include "polling/states/stateservices.h"
#include "shell/startwindow/icourserenamer.h"

#include <QDir>
#include <QMainWindow>
#include <QMap>
#include <QStringList>

#include <functional>

class IEventBeaconStarter;
class QAbstractButton;
class ActionList;
class AboutApp;
class BallotixSettings;
class BallotixVariables;
class Controller;
class CourseModel;
class CreateCourseDialog;
class ICourseServiceManager;
class IDesignStyle;
class IInstructorRegistration;
class IPreviousRegistrations;
class ISelfPacedDialogs;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMessageBox;
class QSettings;
class QSplashScreen;
class QToolButton;
class ResumeSessionParser;

// The start window: lists the courses of the "Classes" folder, holds the
// selection of the current course (which the rest of the program reads
// through the settings model), creates, renames, deletes and resumes
// courses, and follows the base station's state. GUI thread only.
class MainWindow : public QMainWindow, public IStartWindow, public ICourseRenamer
{
    Q_OBJECT
    Q_PROPERTY(unsigned scanStatus READ getScanStatus WRITE setScanStatus)
    Q_PROPERTY(bool settingsEnabled READ isSettingsEnabled WRITE setSettingsEnabled)
public:
    // The actions the state machine and start-up reach through getAction.
    enum ActionMenu { StartSession = 0, CheckForUpdate = 1, OpenGradebook = 2, StartSelfPacedSession = 3 };

    // Converts one old session log (folder ending in "/", file name); false
    // on failure.
    using CsvConverter = std::function<bool(const QString &folder, const QString &fileName)>;
    // The pause after a course selection, in ms.
    using Pause = std::function<void(int milliseconds)>;
    // Renames a folder (absolute paths); false on failure.
    using FolderRename = std::function<bool(const QString &from, const QString &to)>;

    static constexpr int courseChangePause = 2000;
    static inline const QString lastCourseKey = QStringLiteral("lastCourseUsed");
    // The companion gradebook program, in the application folder.
    static inline const QString companionProgram = QStringLiteral("tabulon.exe");
    // Where a case-only rename parks the folder in between.
    static inline const QString caseRenameFolder = QStringLiteral("temp_(1)");

    MainWindow(CourseModel *courseModel, Controller *controller, ICourseServiceManager *zuManager,
               ICourseServiceManager *nimbManager, BallotixSettings *settings, ILoanedRemotes *loanedRemotes,
               QSettings *appSettings, ResumeSessionParser *resumeParser, ActionList *actions,
               IDesignStyle *design, BallotixVariables *variables, QSplashScreen *splash,
               ISppProgressWindow *sppProgress, bool webAndCloudSwitch = false, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Hooks for tests; the converter defaults to the session-file
    // conversion, the pause to a sleep of the GUI thread.
    void setCsvConverter(CsvConverter converter);
    void setPause(Pause pause);
    void setFolderRename(FolderRename rename);
    void setPreviousRegistrations(IPreviousRegistrations *registrations);
    // The self-paced settings dialog and the answer-key editor, built above
    // the shell; without them the self-paced entries start nothing.
    void setSelfPacedDialogs(ISelfPacedDialogs *dialogs);
    // The instructor registration registers itself here when it is built.
    void setInstructorRegistration(IInstructorRegistration *registration);
    // The updates switch, handed down by start-up: action 1 ("Check for
    // Update") and its run at the first show exist only when it is on.
    void setUpdatesSwitch(bool on) { updatesSwitch = on; }
    // The registration-dialog switch, handed down by start-up: the first
    // show asks the registration whether to show its dialog only when on.
    void setRegistrationDialogSwitch(bool on) { registrationDialogSwitch = on; }
    // Starts the course-created beacon; none while unset.
    void setBeaconStarter(IEventBeaconStarter *starter) { beaconStarter = starter; }
    // Set from construction until the first update description arrives:
    // the first check of a run shows nothing unless it offers an update.
    bool isSilentCheck() const { return silentCheck; }
    void clearSilentCheck() { silentCheck = false; }

    unsigned getScanStatus() const { return scanStatus; }
    void setScanStatus(unsigned status);
    bool isSettingsEnabled() const { return settingsEnabled; }
    void setSettingsEnabled(bool enabled) { settingsEnabled = enabled; }
    bool isCourseSelected() const { return courseSelected; }
    bool isBlankList() const { return blankList; }

    QAction *getAction(int index) override;
    void disableShowChartAction() override;
    bool isZuCourseEnabled() override;
    bool isNimbCourseEnabled() override;
    void updateNimbEnabledIndicator(bool enabled) override { updateNimbEnabledIndicator(enabled, 0); }
    QWidget *window() override { return this; }

    void courseChanged(const QString &name);
    void setCourseSelected(bool selected);
    void setCourseSelectedForCourseChangedPhase1(bool selected);
    int safeRename(const QString &oldName, const QString &newName) override;
    int renameCourseInCourseList(const QString &oldName, const QString &newName) override;
    bool getCoursesInfo(QStringList &courses, QStringList &cmsList, QStringList &instructorRemotes);

    void updateBaseConnectedIndicator(bool connected);
    void updateZuEnabledIndicator(bool enabled, unsigned unused = 0);
    void updateNimbEnabledIndicator(bool enabled, unsigned unused);
    void refreshNimbCourseState(bool connected);
    void retranslateStatusTexts();
    void setInstructorInfo(const QString &email, const QString &firstName, const QString &lastName,
                           const QString &institutionName, const QString &institutionId);

    // The window's parts, for the layout and for tests.
    QListWidget *courseList() const { return courseListWidget; }
    QAction *deleteCourseAction() const { return actionDelete_Course; }
    QAction *startSessionAction() const { return actionStart_Session; }
    QAction *resumeSessionAction() const { return actionResume_Session; }
    QAction *startSelfPacedAction() const { return actionStart_Self_Paced_Session; }
    QAction *openGradebookAction() const { return actionOpen_Tabulon; }
    QAction *statisticsAction() const { return actionStatistics; }
    QMenu *selfPacedMenu() const { return menuSelf_Paced; }
    QToolButton *createCourseButton() const { return createCourse; }
    QToolButton *deleteCourseButton() const { return deleteCourseButtonWidget; }
    QToolButton *courseSettingsButton() const { return courseSettings; }
    QToolButton *startSessionButton() const { return sessionButton; }
    // Made when first asked for, as the about box.
    CreateCourseDialog *createCourseDialog();
    QMessageBox *frequencyConflictBox();
    AboutApp *aboutBox();
    // The seven rows shown while there is no course.
    static QStringList blankListRows();

public slots:
    void courseChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void createNewCourse();
    void deleteCourse();
    void resumeSession();
    void usbBaseStatusChanged();
    void nimbBaseStatusChanged();
    void settingsChanged(bool bUpdateWebEnabled, bool bSaveButtonClicked);
    void settingsChanged(bool bUpdateWebEnabled);
    void settingsChanged();
    void setVisible(bool visible) override;
    void aboutApplication();
    void actionStartSelfPacedSessionRequest();
    void actionNewAnswerKeyRequest();
    void actionOpenAnswerKeyRequest();
    void actionVideo_TutorialsRequest();
    void actionCustomer_SupportRequest();
    void actionDownloadsRequest();
    void actionBallotix_HelpRequest();
    void openTabulon();

signals:
    void riskAccepted();
    void riskRefused();
    void clearChartRequest();
    void showInstructorRegistration();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    // The window at its design size, or, on a screen that leaves it less
    // room, at the share of it that fits: every widget of the form moved and
    // sized by that share, so none lies past the window's edge.
    void fitToScreen();
    void retranslateUi();
    void buildMenus();
    void selectInitialCourse();
    QString coursePath(const QString &name) const;
    void rememberSelectedCourse(const QString &name);
    void applyCourseSelected(bool selected, bool touchCourseSettings);
    void offerConversion();
    void webRefresh();
    void cloudRefresh();
    void askFrequencyConflict();
    bool hasCloudSource() const;
    void openHelpPage(const QString &path);
    QString windowTitleText() const;

    CourseModel *courseModel;
    Controller *controller;
    ICourseServiceManager *zuManager;
    ICourseServiceManager *nimbManager;
    BallotixSettings *settings;
    ILoanedRemotes *loanedRemotes;
    QSettings *appSettings;
    ResumeSessionParser *resumeParser;
    ActionList *actions;
    IDesignStyle *design;
    BallotixVariables *variables;
    QSplashScreen *splash;
    ISppProgressWindow *sppProgress;
    // The web-and-cloud sources switch, handed down by start-up: the web and
    // cloud indicators and the services' course data only when on.
    bool webAndCloudSwitch;
    IPreviousRegistrations *previousRegistrations = nullptr;
    ISelfPacedDialogs *selfPacedDialogs = nullptr;
    IInstructorRegistration *instructorRegistration = nullptr;
    CsvConverter csvConverter;
    Pause pause;
    FolderRename folderRename;

    BallotixOptions options;
    QDir classesDir;
    QStringList courseNames;
    const QStringList blankRows = blankListRows();
    CreateCourseDialog *createDialog = nullptr;
    QMessageBox *conflictBox = nullptr;
    QAbstractButton *conflictChange = nullptr;
    AboutApp *about = nullptr;

    unsigned scanStatus = 0;
    bool courseSelected = false;
    bool suppressCourseChange = false;
    bool blankList = false;
    QListWidgetItem *currentItem = nullptr;
    bool remotesEnabled = false;
    bool webCourse = false;
    bool cloudCourse = false;
    bool cloudReady = false;
    bool settingsEnabled = false;
    bool firstShow = true;
    bool updatesSwitch = false;
    bool registrationDialogSwitch = false;
    IEventBeaconStarter *beaconStarter = nullptr;
    bool silentCheck = true;
    QString instructorEmail;
    QString instructorFirstName;
    QString instructorLastName;
    QString institutionName;
    QString institutionId;
    QString displayName;
    int nameLabelWidth = 0;

    // Widgets, by the names the style sheet uses.
    QLabel *BallotixLogoLabel = nullptr;
    QToolButton *sessionButton = nullptr;
    QToolButton *resumeSessionButton = nullptr;
    QToolButton *openGradebook = nullptr;
    QLabel *label = nullptr;
    QListWidget *courseListWidget = nullptr;
    QToolButton *createCourse = nullptr;
    QToolButton *deleteCourseButtonWidget = nullptr;
    QToolButton *courseSettings = nullptr;
    QToolButton *courseBlank = nullptr;
    QToolButton *zuEnabledToolButton = nullptr;
    QToolButton *baseConnectedToolButton = nullptr;
    QLabel *zuEnabledLabel = nullptr;
    QLabel *baseConnectedLabel = nullptr;
    QToolButton *sessionStatistics = nullptr;
    QLabel *nameLabel = nullptr;

    QAction *actionOpen_Tabulon = nullptr;
    QAction *actionDelete_Course = nullptr;
    QAction *actionStart_Session = nullptr;
    QAction *actionResume_Session = nullptr;
    QAction *actionStatistics = nullptr;
    QAction *actionStart_Self_Paced_Session = nullptr;
    QAction *actionNew_Answer_Key = nullptr;
    QAction *actionOpen_Answer_Key = nullptr;
    QAction *actionBallotix_Help = nullptr;
    QAction *actionDownloads = nullptr;
    QAction *actionVideo_Tutorials = nullptr;
    QAction *actionCustomer_Support = nullptr;
    QAction *actionCheck_for_Updates = nullptr;
    QAction *actionAbout_Ballotix = nullptr;
    QAction *actionUser_Guide = nullptr;
    QAction *actionSettings = nullptr;

    QMenu *menuFile = nullptr;
    QMenu *menuCourse = nullptr;
    QMenu *menuSession = nullptr;
    QMenu *menuSelf_Paced = nullptr;
    QMenu *menuHelp = nullptr;
    bool placedOnce = false;
    QSize designSize;
    QList<QPair<QWidget *, QRect>> designGeometry;
};
